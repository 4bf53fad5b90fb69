// The text view of a screen: every text and button a player can see, in reading order, as lines.
//
// For tests and for assistive technology: what the screen says, without pixels. The rules:
// - A screen is the scene itself, and every object drawn over the whole design area (a popup's
//   backdrop or shade, a covering page) once something has been drawn before it; everything
//   drawn after it belongs to it. Screens are listed topmost first, each as "screen PATH" (a
//   shade is named by its popup).
// - Within a screen, items read top to bottom in rows (items whose middles share a line), and
//   left to right within a row.
// - A shown text (placed, not empty, not transparent, not clipped away) is "text VALUE". A text
//   inside a button that does something is part of its label instead: "button LABEL", its texts
//   joined by spaces in reading order, "(NAME)" when it has none, " (dimmed)" after the label
//   of one that is not interactable. A button with no operation (a backdrop) is no button here.
// - Line breaks inside a text are written "\n": one item, one line.
#pragma once

#include <string>
#include <vector>

#include "platform/screen_geometry.h"

namespace velmora {

std::vector<std::string> screenTexts(const Object& root, const ScreenGeometry& geometry);

}  // namespace velmora
