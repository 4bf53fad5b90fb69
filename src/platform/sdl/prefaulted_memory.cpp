// SDL's first large pixel buffers taken from memory made ready on a thread of its own.
#include "platform/sdl/prefaulted_memory.h"

#if defined(__EMSCRIPTEN__)

namespace velmora::prefaulted {
// The page has one address space and no faults to spare a thread for.
void install() {}
void prepare(std::size_t) {}
void offer() {}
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
#include <thread>

namespace velmora::prefaulted {

namespace {

enum State : int { kNone, kFaulting, kTaken, kGone };

// The block is faulted in a chunk at a time by whoever claims the chunk: its own thread, and the
// allocation that wants the block before that thread is done, which helps rather than fault in
// fresh memory of its own (under load the thread may start late).
constexpr std::size_t kChunk = 64 * 1024;

struct Block {
  std::atomic<int> state{kNone};
  char* base = nullptr;  // set before the state becomes kFaulting
  std::size_t chunks = 0;
  std::atomic<std::size_t> nextChunk{0}, chunksDone{0};
  std::atomic<bool> offered{false};
};

Block block;
std::atomic<std::size_t> blockBytes{0};  // set before the block is faulting
std::future<void> making;
std::mutex makingMutex;

// SDL's functions before these (the C library's): everything the block does not serve goes there,
// so memory SDL took before the switch is freed as it always was.
SDL_malloc_func cMalloc;
SDL_calloc_func cCalloc;
SDL_realloc_func cRealloc;
SDL_free_func cFree;

// Faults in the chunks nobody has claimed yet.
void faultChunks() {
  for (std::size_t i; (i = block.nextChunk.fetch_add(1, std::memory_order_relaxed)) < block.chunks;) {
    char* const from = block.base + i * kChunk;
    const std::size_t bytes = std::min(kChunk, blockBytes.load(std::memory_order_relaxed) - i * kChunk);
    // A write a page faults each in under the mapping's own lock. MAP_POPULATE, or
    // MADV_POPULATE_WRITE chunk after chunk, hold the address space's lock instead, and the
    // window's threads and buffers waited for it (up to 4 ms a new thread).
    for (std::size_t at = 0; at < bytes; at += 4096) static_cast<volatile char*>(from)[at] = 0;
    block.chunksDone.fetch_add(1, std::memory_order_release);
  }
}

void* takeBlock(std::size_t size) {
  if (!block.offered.load(std::memory_order_acquire) || size < blockBytes / 2 || size > blockBytes) return nullptr;
  if (block.state.load(std::memory_order_acquire) != kFaulting) return nullptr;
  faultChunks();
  while (block.chunksDone.load(std::memory_order_acquire) < block.chunks) std::this_thread::yield();  // a chunk in hand
  int faulting = kFaulting;
  return block.state.compare_exchange_strong(faulting, kTaken, std::memory_order_acq_rel) ? block.base : nullptr;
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
  const std::size_t rounded = (bytes + 4095) / 4096 * 4096;
  void* m = ::mmap(nullptr, rounded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (m == MAP_FAILED) return;
  blockBytes = rounded;
  block.base = static_cast<char*>(m);
  block.chunks = (rounded + kChunk - 1) / kChunk;
  block.state.store(kFaulting, std::memory_order_release);
  try {
    making = std::async(std::launch::async, faultChunks);
  } catch (const std::system_error&) {
    // no thread to be had: the allocation that takes the block faults it in
  }
}

void offer() { block.offered.store(true, std::memory_order_release); }

void releaseUntaken() {
  std::lock_guard<std::mutex> hold(makingMutex);
  if (making.valid()) making.wait();
  int faulting = kFaulting;
  if (block.state.compare_exchange_strong(faulting, kTaken, std::memory_order_acq_rel)) giveBack();
}

bool fromBlock(const void* p) { return isBlock(p); }

}  // namespace velmora::prefaulted

#endif
