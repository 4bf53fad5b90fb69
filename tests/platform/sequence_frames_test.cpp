// Coroutine frames kept for reuse: a freed frame serves the next one of its size class, whole.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sequence_frames.h"

namespace velmora {
namespace {

TEST(SequenceFrames, AFreedFrameServesTheNextOfItsSizeClassAndEveryByteOfItIsUsable) {
  if (!sequence_frames::kept()) GTEST_SKIP() << "frames come from the allocator under the sanitizer";
  void* a = sequence_frames::take(100);
  sequence_frames::give(a, 100);
  void* b = sequence_frames::take(128);  // the same 64-byte class as 100
  EXPECT_EQ(a, b);
  std::memset(b, 0xab, 128);  // the class's whole size is there, whichever size asked first
  void* c = sequence_frames::take(100);  // none free now: a new one
  EXPECT_NE(c, b);
  void* d = sequence_frames::take(129);  // the next class
  EXPECT_NE(d, b);
  for (void* p : {b, c}) sequence_frames::give(p, 100);
  sequence_frames::give(d, 129);
}

TEST(SequenceFrames, LargeFramesAndManyFreedAtOnceGoBackToTheAllocator) {
  // Sizes past the kept classes, and more frames of a class than are kept: nothing leaks or
  // breaks (the sanitizer build checks the memory itself).
  void* big = sequence_frames::take(64 * 1024);
  std::memset(big, 1, 64 * 1024);
  sequence_frames::give(big, 64 * 1024);
  std::vector<void*> many;
  for (int i = 0; i < 200; ++i) many.push_back(sequence_frames::take(1500));
  for (void* p : many) sequence_frames::give(p, 1500);
  for (int i = 0; i < 200; ++i) many[i] = sequence_frames::take(1500);
  for (void* p : many) sequence_frames::give(p, 1500);
}

}  // namespace
}  // namespace velmora
