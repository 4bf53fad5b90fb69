// Synthetic input, posted to the window's event queue as the system would post it (tests, demos).
#pragma once

#include <string>

namespace velmora::inject {

// Mouse button (left) at a point in window coordinates.
void mouseButton(bool down, int x, int y);
void mouseMotion(int x, int y);
// A finger, at a point in window-relative fractions 0..1.
void finger(bool down, long long id, float x, float y);
// Keys by name: "space", "enter", "left", "right", "up", "down", "m", "escape", "back" (Android), or
// any single letter. False for other names.
bool key(const std::string& name, bool down, bool repeat = false);
void focus(bool gained);
void minimised(bool minimised);
void quit();

}  // namespace velmora::inject
