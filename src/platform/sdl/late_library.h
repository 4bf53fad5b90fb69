// Shared libraries opened by name after start-up: a thread opens one ahead, the first call waits for it.
#pragma once

#include <string>

namespace velmora::late {

// SDL2_image, SDL2_ttf and SDL2_mixer bring some fifty codec and font libraries with them.
// Linked to the program they load, one by one, before main() runs; opened here, they load while
// the window starts (or, for sound, after the first frame). The browser build links them.

// Starts opening `file` on a thread of its own, once (nothing in the browser build).
void prefetch(const char* file);

// While one lives, the threads prefetch starts wait before they open their library. A thread
// cannot start while a library is being opened (both take the loader's lock: 2 to 5 ms of a
// start-up), so every thread a start-up wants is started under one, before any opening begins.
class HeldOpenings {
 public:
  HeldOpenings();
  ~HeldOpenings();  // the held threads go ahead
  HeldOpenings(const HeldOpenings&) = delete;
  HeldOpenings& operator=(const HeldOpenings&) = delete;
};
// The library's handle (kept for the process), opened now if no thread has; nullptr, and why
// in `why`, when it cannot be opened.
void* open(const char* file, std::string& why);
// Whether an opening of `file` has finished, so that open(file) answers at once (always in the
// browser build, which links them).
bool opened(const char* file);
// The path of the file a handle's library was loaded from (empty when unknown).
std::string fileOf(void* library);
// The function `name` of `library` into `function`; false, and why in `why` (the first missing
// one), when there is none.
bool findFunction(void* library, const char* name, void*& function, std::string& why);

template <typename F>
bool find(void* library, const char* name, F& function, std::string& why) {
  void* found = nullptr;
  const bool ok = findFunction(library, name, found, why);
  function = reinterpret_cast<F>(found);
  return ok;
}

// A table of functions filled once per process by `fill`; nullptr, and why, when it could not be.
template <typename Table>
const Table* loadOnce(bool (*fill)(Table&, std::string&), std::string& why) {
  static std::string error;
  static Table table;
  static const bool loaded = fill(table, error);
  why = error;
  return loaded ? &table : nullptr;
}

}  // namespace velmora::late
