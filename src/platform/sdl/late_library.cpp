// Opening shared libraries on a thread ahead of their first use, and finding their functions.
#include "platform/sdl/late_library.h"

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#include <link.h>

#include <chrono>

#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#endif

namespace velmora::late {

#if defined(__EMSCRIPTEN__)

void prefetch(const char*) {}
HeldOpenings::HeldOpenings() {}
HeldOpenings::~HeldOpenings() {}
void* open(const char* file, std::string& why) {
  why = std::string("no ") + file + " in the browser build";
  return nullptr;
}
bool opened(const char*) { return true; }
std::string fileOf(void*) { return {}; }
bool findFunction(void*, const char* name, void*& function, std::string& why) {
  function = nullptr;
  if (why.empty()) why = std::string("no ") + name;
  return false;
}

#else

namespace {

using Opened = std::pair<void*, std::string>;  // the handle, or why there is none

std::mutex heldMutex;
std::condition_variable heldEnded;
// Guarded by heldMutex; a count, not a flag, so that with two HeldOpenings alive the threads wait
// until both are gone.
int holds = 0;

void waitWhileHeld() {
  std::unique_lock<std::mutex> lock(heldMutex);
  heldEnded.wait(lock, [] { return holds == 0; });
}

Opened openNow(const std::string& file) {
  // Functions bound when first called, as in a library linked to the program: binding every
  // function of SDL2_image's thirty codec libraries up front made its opening 12.5 ms, not 8.5.
  void* library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (library) return {library, {}};
  // dlerror tells of this thread's last failure and then clears it, so it is read once, right
  // after dlopen.
  const char* error = dlerror();
  return {nullptr, error ? error : "cannot load " + file};
}

std::mutex openingMutex;
// One entry per file name, not removed again: a failed opening stays too, so later calls get the
// same error and do not try again.
std::map<std::string, std::shared_future<Opened>> opening;

// An entry already there wins, whoever made it. With `onThread` false the library is opened under
// openingMutex, so a second caller waits and does not open it twice. An invalid future comes back
// only when no thread could start; nothing is stored then, and a later open() does the work
// itself.
std::shared_future<Opened> start(const char* file, bool onThread) {
  std::lock_guard<std::mutex> hold(openingMutex);
  auto it = opening.find(file);
  if (it != opening.end()) return it->second;
  std::shared_future<Opened> result;
  if (onThread) {
    try {
      result = std::async(std::launch::async, [name = std::string(file)] {
                 waitWhileHeld();
                 return openNow(name);
               }).share();
    } catch (const std::system_error&) {
      // no thread to be had: opened when first needed
      return {};
    }
  } else {
    std::promise<Opened> now;
    now.set_value(openNow(file));
    result = now.get_future().share();
  }
  // The map's copy keeps the shared state alive: prefetch drops its own at once, and without this
  // one that would wait for the thread to end.
  opening.emplace(file, result);
  return result;
}

}  // namespace

void prefetch(const char* file) { start(file, true); }

HeldOpenings::HeldOpenings() {
  std::lock_guard<std::mutex> hold(heldMutex);
  ++holds;
}

HeldOpenings::~HeldOpenings() {
  {
    std::lock_guard<std::mutex> hold(heldMutex);
    --holds;
  }
  heldEnded.notify_all();
}

// Waits for the opening thread if there is one, so calling it for a prefetched file that is still
// held, from the thread whose HeldOpenings holds it, would never return. `why` is emptied on
// success.
void* open(const char* file, std::string& why) {
  const Opened& opened = start(file, false).get();
  why = opened.second;
  return opened.first;
}

bool opened(const char* file) {
  std::shared_future<Opened> result;
  {
    std::lock_guard<std::mutex> hold(openingMutex);
    auto it = opening.find(file);
    if (it == opening.end()) return false;
    result = it->second;
  }
  // A wait of zero only asks; a failed opening counts as finished too.
  return result.valid() && result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::string fileOf(void* library) {
  link_map* map = nullptr;
  if (!library || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  return map->l_name;
}

// `why` must come in empty for a failure to be told: text already there is kept.
bool findFunction(void* library, const char* name, void*& function, std::string& why) {
  function = dlsym(library, name);
  if (!function && why.empty()) why = std::string("no ") + name + " in its library";
  return function != nullptr;
}

#endif

}  // namespace velmora::late
