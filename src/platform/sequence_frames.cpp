// The per-thread lists of free coroutine frames.
#include "platform/sequence_frames.h"

#include <array>
#include <new>

namespace velmora::sequence_frames {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeep = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeep = false;
#else
constexpr bool kKeep = true;
#endif
#else
constexpr bool kKeep = true;
#endif

constexpr std::size_t kStep = 64;
constexpr std::size_t kClasses = 64;     // frames up to 4 KiB; larger ones are rare
constexpr std::size_t kKeptAClass = 32;  // more than a scene keeps running at once

struct Free {
  Free* next;
};

struct Lists {
  std::array<Free*, kClasses> head{};
  std::array<std::size_t, kClasses> count{};
  ~Lists() {
    for (Free* f : head)
      while (f) {
        Free* next = f->next;
        ::operator delete(f);
        f = next;
      }
  }
};

thread_local Lists t_lists;

// The class of a size, or kClasses when it is not kept.
std::size_t classOf(std::size_t bytes) { return bytes == 0 ? 0 : (bytes - 1) / kStep; }

}  // namespace

bool kept() { return kKeep; }

void* take(std::size_t bytes) {
  const std::size_t c = classOf(bytes);
  if (!kKeep || c >= kClasses) return ::operator new(bytes);
  Lists& l = t_lists;
  if (Free* f = l.head[c]) {
    l.head[c] = f->next;
    --l.count[c];
    return f;
  }
  return ::operator new((c + 1) * kStep);  // the whole class, so that any size of it fits later
}

void give(void* frame, std::size_t bytes) noexcept {
  const std::size_t c = classOf(bytes);
  if (!kKeep || c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  Lists& l = t_lists;
  if (l.count[c] >= kKeptAClass) {
    ::operator delete(frame);
    return;
  }
  Free* f = static_cast<Free*>(frame);
  f->next = l.head[c];
  l.head[c] = f;
  ++l.count[c];
}

}  // namespace velmora::sequence_frames
