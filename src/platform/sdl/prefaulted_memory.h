// SDL's first large pixel buffer taken from memory made ready on a thread of its own.
#pragma once

#include <cstddef>

namespace velmora::prefaulted {

// Routes SDL's allocations through this file (to the C library unless the block serves them):
// once a process, before SDL starts, so that no other thread allocates through SDL meanwhile.
void install();

// A page of fresh memory costs its first writer a fault (several microseconds in a virtual
// machine), and a full-screen buffer has about a thousand of them: in software, the background's
// texture on the start-up path. This maps a block of `bytes` and faults it in on a thread of its
// own; once offered, SDL's next allocation of between half of `bytes` and `bytes` takes it whole
// (the rest go to the C library as before), faulting in beside the thread what it has not yet
// reached. At most once a process, after install(); without a thread the taker faults it all.
void prepare(std::size_t bytes);

// From now on the block may be taken: not before, so that what SDL allocates of its size while
// the window starts (the frame buffer) does not take it from the texture it is meant for.
void offer();

// Gives back the block if nothing took it, once its thread is done.
void releaseUntaken();

// Whether SDL's allocation `p` is the block (for the tests).
bool fromBlock(const void* p);

}  // namespace velmora::prefaulted
