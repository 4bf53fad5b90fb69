// Small builders that scene content uses to lay out images, texts, buttons and sound sources.
#pragma once

#include <string>

#include "platform/object.h"

namespace velmora::content {

inline constexpr Vec2 kScreen{1280, 720};
// The label colour on light button art.
inline constexpr Color kDarkLabel{0.10f, 0.06f, 0.02f, 1};

Object& image(Object& parent, const std::string& name, const std::string& sprite, Vec3 at, Vec2 size);
// A text centred in a box of `width` by 1.4 times the font size.
Object& text(Object& parent, const std::string& name, const std::string& value, Vec3 at, float fontSize,
             float width = 320);
// An image with a button, and a centred label when one is given (dark on light art).
Object& button(Object& parent, const std::string& name, const std::string& sprite, Vec3 at, Vec2 size,
               const std::string& label);
Object& sound(Object& parent, const std::string& name, const std::string& clip, bool loop);
// A dark layer over the whole screen behind a popup.
void shade(Object& parent);

}  // namespace velmora::content
