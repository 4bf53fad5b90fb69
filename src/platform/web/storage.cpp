// Lasting browser storage for the profile's files: IDBFS mounted, read back and copied after writes.
#include <emscripten.h>

#include "platform/web/browser.h"

namespace {
std::function<void(bool)> onReady;
}

extern "C" EMSCRIPTEN_KEEPALIVE void velmora_storage_ready(int ok) {
  auto ready = std::move(onReady);
  if (ready) ready(ok != 0);
}

// The copy's state lives on the JavaScript side, where its completions arrive; the page calls
// Module.velmoraSyncNow too, when it is hidden or closed.
EM_JS(void, velmoraMountStorage, (const char* dir), {
  const path = UTF8ToString(dir);
  const tell = (name, detail) => { if (Module.velmoraEvent) Module.velmoraEvent(name, String(detail)); };
  const fail = (why) => {
    tell("storage-failed", why);
    Module._velmora_storage_ready(0);
  };
  const state = {running: false, again: false, failures: 0, stamp: 0};
  // IDBFS copies a file only when its time differs from the stored copy's, in milliseconds: two
  // writes within one millisecond, one of them after a copy began, would leave the second behind.
  // Each copy gives the files a time later than the last copy's.
  const stampFiles = () => {
    const t = Math.max(Date.now(), state.stamp + 1);
    state.stamp = t;
    for (const name of FS.readdir(path)) {
      const file = path + "/" + name;
      if (name !== "." && name !== ".." && FS.isFile(FS.stat(file).mode)) FS.utime(file, t, t);
    }
  };
  Module.velmoraSyncNow = function sync() {
    if (state.running) {
      state.again = true;
      return;
    }
    state.running = true;
    state.again = false;
    stampFiles();
    FS.syncfs(false, (error) => {
      state.running = false;
      if (error) {
        // Owed until stored: try again shortly, and let the page say progress is not being saved.
        if (++state.failures === 1) tell("storage-behind", error);
        setTimeout(sync, 1000);
        return;
      }
      if (state.failures) tell("storage-caught-up", "");
      state.failures = 0;
      if (state.again) sync();
    });
  };
  try {
    if (typeof indexedDB === "undefined" || !indexedDB) throw new Error("no IndexedDB");
    FS.mkdir(path);
    FS.mount(IDBFS, {}, path);
  } catch (e) {
    fail(e);
    return;
  }
  FS.syncfs(true, (error) => {
    if (error) fail(error);
    else Module._velmora_storage_ready(1);
  });
});

EM_JS(void, velmoraSyncStorage, (), {
  if (Module.velmoraSyncNow) Module.velmoraSyncNow();
});

namespace velmora::web {

void mountStorage(const std::string& dir, std::function<void(bool)> ready) {
  onReady = std::move(ready);
  velmoraMountStorage(dir.c_str());
}

void syncStorage() { velmoraSyncStorage(); }

}  // namespace velmora::web
