// Memory for step sequences' coroutine frames: kept per thread for the next sequence of a size.
//
// A spin starts a few sequences and a win's count one a step; frames of a kilobyte or more go
// past the allocator's per-thread cache to its slow path on every start and end. Frames are kept
// in lists by size class (64-byte steps) on the thread that freed them, a bounded number a
// class, and returned to the allocator when the thread ends. Under the address sanitizer every
// frame comes from the allocator, so that a use after the end is still caught.
#pragma once

#include <cstddef>

namespace velmora::sequence_frames {

void* take(std::size_t bytes);
void give(void* frame, std::size_t bytes) noexcept;
// Whether freed frames are kept (not under the address sanitizer).
bool kept();

}  // namespace velmora::sequence_frames
