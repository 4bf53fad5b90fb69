// The browser's side of the web build: lasting storage, the browser-driven frame loop, page events.
//
// Only the web build compiles this folder (with emscripten). The page (page/) loads the program,
// shows its progress and its messages; the program tells the page what happens through
// pageEvent, which calls the page's Module.velmoraEvent(name, detail) when it has one.
#pragma once

#include <functional>
#include <string>

namespace velmora {

class Runtime;
class Window;

namespace web {

// Mounts the browser's lasting storage (IndexedDB) at `dir` and reads back what it holds, then
// calls ready(true); ready(false) when the browser refuses it (some private windows), after
// the page has been told ("storage-failed").
void mountStorage(const std::string& dir, std::function<void(bool)> ready);

// Copies the mounted files to lasting storage. The browser writes asynchronously: a request
// while a copy is under way makes one more copy after it, and a copy that fails is tried again
// a second later, so a committed write stays owed until the browser has stored it. The page
// also asks for a copy when it is hidden or closed.
void syncStorage();

// Hands the game to the browser: from now on every animation frame pumps the window's events,
// runs one runtime frame and draws it. Returns at once; the runtime and window must live on.
void runBrowserLoop(Runtime& runtime, Window& window);

// Tells the page something happened: "first-frame", "scene" (detail: its name), "fatal"
// (detail: the message to show).
void pageEvent(const std::string& name, const std::string& detail = "");

}  // namespace web
}  // namespace velmora
