// SDL's first large pixel buffers taken from memory made ready on a thread of its own.
#include "platform/sdl/prefaulted_memory.h"

#if defined(__EMSCRIPTEN__)

namespace velmora::prefaulted {
// The page has one address space and no faults to spare a thread for.
void install() {}
void prepare(std::size_t) {}
void releaseUntaken() {}
bool fromBlock(const void*) { return false; }
}  // namespace velmora::prefaulted

#else

#include <SDL.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <future>
#include <mutex>
#include <system_error>

namespace velmora::prefaulted {

namespace {

enum State : int { kNone, kReady, kTaken, kGone };

struct Block {
  std::atomic<int> state{kNone};
  char* base = nullptr;  // set before the state becomes kReady
};

Block block;
std::atomic<std::size_t> blockBytes{0};  // set before the block is ready
std::future<void> making;
std::mutex makingMutex;

// SDL's functions before these (the C library's): everything the block does not serve goes there,
// so memory SDL took before the switch is freed as it always was.
SDL_malloc_func cMalloc;
SDL_calloc_func cCalloc;
SDL_realloc_func cRealloc;
SDL_free_func cFree;

void* takeBlock(std::size_t size) {
  if (size < blockBytes / 2 || size > blockBytes) return nullptr;
  int ready = kReady;
  if (block.state.load(std::memory_order_acquire) == kReady &&
      block.state.compare_exchange_strong(ready, kTaken, std::memory_order_acq_rel))
    return block.base;
  return nullptr;
}

bool isBlock(const void* p) {
  return p && block.state.load(std::memory_order_acquire) == kTaken && block.base == p;
}

void giveBack() {
  ::munmap(block.base, blockBytes);
  block.state.store(kGone, std::memory_order_release);
}

void* blockMalloc(std::size_t size) {
  if (void* p = takeBlock(size)) return p;
  return cMalloc(size);
}

// The block's pages were mapped fresh and only faulted in: they read as zeros.
void* blockCalloc(std::size_t count, std::size_t size) {
  if (size == 0 || count <= SIZE_MAX / size)
    if (void* p = takeBlock(count * size)) return p;
  return cCalloc(count, size);
}

void* blockRealloc(void* p, std::size_t size) {
  if (!isBlock(p)) return p ? cRealloc(p, size) : blockMalloc(size);
  if (size > 0 && size <= blockBytes) return p;
  void* moved = cMalloc(size);
  if (!moved) return nullptr;  // as realloc: the block stays the caller's
  std::memcpy(moved, p, std::min(size, blockBytes.load()));
  giveBack();
  return moved;
}

void blockFree(void* p) {
  if (isBlock(p))
    giveBack();
  else
    cFree(p);
}

void makeBlock() {
  void* m = ::mmap(nullptr, blockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return;
  // A write a page faults each in; MAP_POPULATE would hold the address space's lock all the
  // while, stalling the window's own mappings on the other thread.
  for (std::size_t at = 0; at < blockBytes; at += 4096) static_cast<volatile char*>(m)[at] = 0;
  block.base = static_cast<char*>(m);
  block.state.store(kReady, std::memory_order_release);
}

}  // namespace

void install() {
  static std::once_flag once;
  std::call_once(once, [] {
    SDL_GetMemoryFunctions(&cMalloc, &cCalloc, &cRealloc, &cFree);
    SDL_SetMemoryFunctions(blockMalloc, blockCalloc, blockRealloc, blockFree);
  });
}

void prepare(std::size_t bytes) {
  std::lock_guard<std::mutex> hold(makingMutex);
  if (!cMalloc || blockBytes != 0 || bytes == 0) return;
  blockBytes = (bytes + 4095) / 4096 * 4096;
  try {
    making = std::async(std::launch::async, makeBlock);
  } catch (const std::system_error&) {
    // no thread to be had: SDL allocates as it always did
  }
}

void releaseUntaken() {
  std::lock_guard<std::mutex> hold(makingMutex);
  if (!making.valid()) return;
  making.wait();
  int ready = kReady;
  if (block.state.compare_exchange_strong(ready, kTaken, std::memory_order_acq_rel)) giveBack();
}

bool fromBlock(const void* p) { return isBlock(p); }

}  // namespace velmora::prefaulted

#endif
