// SDL's first large pixel buffers taken from memory made ready on a thread of its own.
#pragma once

#include <cstddef>

namespace velmora::prefaulted {

// Routes SDL's allocations through this file (to the C library unless a block serves them):
// once a process, before SDL starts, so that no other thread allocates through SDL meanwhile.
void install();

// A page of fresh memory costs its first writer a fault (several microseconds in a virtual
// machine), and a full-screen buffer has about a thousand of them: in software the window's
// frame buffer and the background's texture, on the start-up path. This maps `count` blocks of
// `bytes` and writes them in on a thread of its own; once a block is ready, SDL's next allocation
// of between half of `bytes` and `bytes` takes it whole (the rest go to the C library as
// before). At most once a process, after install(); nothing happens when no thread can be had.
void prepare(std::size_t bytes, int count);

// Gives back the blocks that nothing took, once their thread is done.
void releaseUntaken();

// Whether SDL's allocation `p` is one of the blocks (for the tests).
bool fromBlock(const void* p);

}  // namespace velmora::prefaulted
