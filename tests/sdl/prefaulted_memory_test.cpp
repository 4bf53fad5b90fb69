// SDL's allocations through the block faulted in ahead: whole, zeroed where asked, moved out when
// it outgrows the block, and back with the C library once an untaken block is given back.
#include "platform/sdl/prefaulted_memory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window.h"
#include "sdl_test_support.h"

namespace velmora {
namespace {

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "failed: %s\n", what);
  std::exit(1);
}

bool all(const void* p, std::size_t n, unsigned char value) {
  const auto* bytes = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (bytes[i] != value) return false;
  return true;
}

// The block is made once a process: this runs in a process of its own.
void theBlockServesSdl() {
  constexpr std::size_t kBytes = 1 << 20;
  prefaulted::install();
  prefaulted::prepare(kBytes);
  void* early = SDL_malloc(kBytes);
  check(early && !prefaulted::fromBlock(early), "before the block is offered, the C library serves its size");
  SDL_free(early);
  prefaulted::offer();
  // At once, whether or not the block's thread is done: the taker faults in what is left.
  void* a = SDL_calloc(1, kBytes);
  check(prefaulted::fromBlock(a), "the offered block serves the next allocation of its size");
  check(all(a, kBytes, 0), "the block taken by calloc reads as zeros");
  std::memset(a, 0x5a, kBytes);
  void* small = SDL_malloc(kBytes / 4);
  check(small && !prefaulted::fromBlock(small), "an allocation far smaller than the block goes to the C library");
  SDL_free(small);
  check(SDL_realloc(a, kBytes - 64) == a, "the block shrunk stays where it is");
  void* moved = SDL_realloc(a, 2 * kBytes);
  check(moved && !prefaulted::fromBlock(moved), "the block grown past its size moves to the C library");
  check(all(moved, kBytes - 64, 0x5a), "what the block held moves with it");
  SDL_free(moved);
  prefaulted::releaseUntaken();
  void* after = SDL_malloc(kBytes);
  check(after && !prefaulted::fromBlock(after), "once the block is gone, the C library serves");
  SDL_free(after);
  std::exit(0);
}

TEST(PrefaultedMemory, TheBlockServesSdlsLargeAllocationSoundly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(theBlockServesSdl(), ::testing::ExitedWithCode(0), "");
}

// A software window prepares the block for its background at its own size, and leaves it to the
// first allocation of that size after the renderer's own frame buffer.
void theWindowLeavesTheBlockToItsBackground() {
  test::useOffscreenDrivers();
  WindowOptions options;
  options.softwareRenderer = true;
  std::string error;
  std::unique_ptr<Window> window = createWindow(options, error);
  check(window != nullptr, "the window opens");
  void* background = SDL_malloc(std::size_t{1280} * 720 * 4);
  check(prefaulted::fromBlock(background), "the first full-window buffer after the window is made is the block");
  SDL_free(background);
  window.reset();
  std::exit(0);
}

TEST(PrefaultedMemory, TheWindowLeavesTheBlockToItsBackground) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(theWindowLeavesTheBlockToItsBackground(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmora
