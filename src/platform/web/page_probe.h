// Read-only views of the running game for the page's scripts: the browser test and benchmark
// find a button's place on the page to click it as a player would, and read what a text shows.
#pragma once

namespace velmora {

class Runtime;
class Window;

namespace web {

// The game the probes read (set once the browser loop starts).
void watch(Runtime& runtime, Window& window);
// Counts the frames drawn, for the benchmark's frames per second.
void countFrame();

}  // namespace web
}  // namespace velmora

// Called from JavaScript (Module.ccall). A path is an object's name or a path of names from the
// scene root joined by "/", as the scripts name them.
extern "C" {
// "x y w h" of the object's rectangle in the canvas's output pixels, "" when not shown.
const char* velmora_locate(const char* path);
// The object's text, "" when it has none.
const char* velmora_text(const char* path);
// "1" when the object is a button that takes presses now (shown and interactable), else "0".
const char* velmora_pressable(const char* path);
// The name of the scene loaded now.
const char* velmora_scene();
// Frames drawn since the page started.
double velmora_frames();
}
