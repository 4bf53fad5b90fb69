// Content layout helpers: one place that decides how a text box or a labelled button is built.
#include "content/widgets.h"

namespace velmora::content {

Object& image(Object& parent, const std::string& name, const std::string& sprite, Vec3 at, Vec2 size) {
  Object& o = parent.addChild(name);
  o.setLocalPosition(at);
  o.setSize(size);
  o.image().sprite = sprite;
  return o;
}

Object& text(Object& parent, const std::string& name, const std::string& value, Vec3 at, float fontSize,
             float width) {
  Object& o = parent.addChild(name);
  o.setLocalPosition(at);
  o.setSize({width, fontSize * 1.4f});
  o.text().value = value;
  o.text().fontSize = fontSize;
  return o;
}

namespace {

// Button art light enough behind its label that white text reads below 3:1 there (the
// legibility test measures every label): these take a dark label instead.
bool lightButton(const std::string& sprite) {
  static const char* const kLight[] = {"button_collect", "button_spin", "button_max",  "button_bet",
                                       "button_paytable", "buttonVideo", "toggleOn",   "buttonRate",
                                       "buttonExit",      "buttonClose", "buttonLeaderboard"};
  for (const char* s : kLight)
    if (sprite == s) return true;
  return false;
}

}  // namespace

Object& button(Object& parent, const std::string& name, const std::string& sprite, Vec3 at, Vec2 size,
               const std::string& label) {
  Object& o = image(parent, name, sprite, at, size);
  o.button();
  if (!label.empty()) {
    Object& t = text(o, "label", label, {0, 0, 0}, 26, size.x);
    if (lightButton(sprite)) t.text().color = kDarkLabel;
  }
  return o;
}

Object& sound(Object& parent, const std::string& name, const std::string& clip, bool loop) {
  Object& o = parent.addChild(name);
  o.sound().clip = clip;
  o.sound().loop = loop;
  return o;
}

void shade(Object& parent) {
  Object& s = image(parent, "shade", "popupShade", {0, 0, 0}, kScreen);
  s.image().color = {0, 0, 0, 0.6f};
}

}  // namespace velmora::content
