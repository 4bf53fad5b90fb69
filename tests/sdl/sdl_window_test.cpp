// The window back end offscreen: what a frame shows, where presses land, and what input becomes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>

#include "platform/component.h"
#include "platform/sdl/event_injection.h"
#include "platform/sdl/mixer_audio.h"
#include "platform/sdl/synth.h"
#include "sdl/sdl_test_support.h"

namespace velmora::test {
namespace {

const Color kBackground{0.1f, 0.1f, 0.3f, 1};
const Color kGreen{0.1f, 0.8f, 0.2f, 1};
const Color kRed{0.9f, 0.1f, 0.1f, 1};
const Color kWhite{1, 1, 1, 1};

Object& background(Object& root) { return flatRect(root, "background", {}, {1280, 720}, kBackground); }

Object& button(Object& parent, std::string name, Vec3 pos, Vec2 size, Color c, int* clicks = nullptr) {
  Object& b = flatRect(parent, std::move(name), pos, size, c);
  b.button().onClick.push_back([clicks] {
    if (clicks) ++*clicks;
  });
  return b;
}

int brightness(Rgba p) { return p.r + p.g + p.b; }

class WindowTest : public WindowFixture {};

// ---- What a frame shows ----------------------------------------------------------------------

struct Probe {
  const char* what;
  Vec2 at;
  std::optional<Color> expect;  // nullopt: anything but the background
};

TEST_F(WindowTest, SavedFrameShowsTheShownTreeWithClipping) {
  open();
  load([](Scene& s) {
    Object& r = s.root();
    background(r);
    button(r, "spinBtn", {300, -200, 0}, {200, 100}, kGreen);
    Object& clip = r.addChild("reelWindow");
    clip.setLocalPosition({-300, 100, 0});
    clip.setSize({200, 200});
    clip.setClipsChildren(true);
    flatRect(clip, "strip", {}, {600, 50}, kRed);
    flatRect(r, "hidden", {0, -300, 0}, {100, 60}, kWhite).setShown(false);
    Object& missing = r.addChild("missing");
    missing.setLocalPosition({-500, -250, 0});
    missing.setSize({100, 100});
    missing.image().sprite = "no_such_sprite";
    flatRect(r, "faded", {500, 250, 0}, {80, 80}, kWhite).setAlpha(0);
  });
  step();
  PixelImage img = shot();
  ASSERT_EQ(img.width, window->outputWidth());
  ASSERT_EQ(img.height, window->outputHeight());
  EXPECT_EQ(img.width, 1280);
  EXPECT_EQ(img.height, 720);

  const std::vector<Probe> probes = {
      {"under the button", {300, -200}, kGreen},
      {"the clipped strip inside its window", {-300, 100}, kRed},
      {"the strip left of its window", {-450, 100}, kBackground},
      {"the strip right of its window", {-150, 100}, kBackground},
      {"inside the window, off the strip", {-300, 160}, kBackground},
      {"a hidden object", {0, -300}, kBackground},
      {"a missing sprite's box", {-530, -280}, std::nullopt},
      {"an image faded to alpha 0", {500, 250}, kBackground},
  };
  for (const Probe& p : probes) {
    Rgba px = at(img, *window, p.at);
    if (p.expect)
      EXPECT_TRUE(near(px, *p.expect)) << p.what << ": " << int(px.r) << "," << int(px.g) << "," << int(px.b);
    else
      EXPECT_FALSE(near(px, kBackground)) << p.what;
  }
}

TEST_F(WindowTest, NestedClipsIntersect) {
  open();
  load([](Scene& s) {
    background(s.root());
    Object& outer = s.root().addChild("outer");
    outer.setSize({400, 400});
    outer.setClipsChildren(true);
    Object& inner = outer.addChild("inner");
    inner.setLocalPosition({150, 0, 0});
    inner.setSize({200, 200});
    inner.setClipsChildren(true);
    flatRect(inner, "fill", {}, {1000, 1000}, kWhite);
  });
  step();
  PixelImage img = shot();
  EXPECT_TRUE(near(at(img, *window, {100, 0}), kWhite));         // in both
  EXPECT_TRUE(near(at(img, *window, {225, 0}), kBackground));    // in the inner only
  EXPECT_TRUE(near(at(img, *window, {0, 0}), kBackground));      // in the outer only
  EXPECT_TRUE(near(at(img, *window, {100, 150}), kBackground));  // above the inner
}

TEST_F(WindowTest, ChildTransformFollowsParentRotationAndScale) {
  open();
  load([](Scene& s) {
    background(s.root());
    Object& parent = s.root().addChild("parent");
    parent.setLocalPosition({100, 0, 0});
    parent.setRotation(90);  // counter-clockwise
    parent.setLocalScale({2, 2, 1});
    flatRect(parent, "child", {50, 0, 0}, {20, 20}, kRed);
  });
  step();
  PixelImage img = shot();
  // Local (50, 0) scaled by 2 and turned a quarter counter-clockwise lands 100 units above.
  EXPECT_TRUE(near(at(img, *window, {100, 100}), kRed));
  EXPECT_TRUE(near(at(img, *window, {115, 115}), kRed));  // 20 units scaled to 40
  EXPECT_TRUE(near(at(img, *window, {126, 100}), kBackground));
  EXPECT_TRUE(near(at(img, *window, {100, -100}), kBackground));  // where a clockwise turn would put it
}

// The dark layer behind popups is art of one colour stretched over the screen: it darkens what
// lies under it by its alpha, upright or turned, and covers no more than its own area.
TEST_F(WindowTest, AShadeOfOneColourDarkensWhatLiesUnderIt) {
  open();
  load([](Scene& s) {
    flatRect(s.root(), "background", {}, {1280, 720}, kWhite);
    Object& shade = s.root().addChild("shade");
    shade.setLocalPosition({-300, 0, 0});
    shade.setSize({400, 300});
    shade.image().sprite = "popupShade";
    shade.image().color = {0, 0, 0, 0.6f};
    Object& turned = s.root().addChild("turned");
    turned.setLocalPosition({300, 0, 0});
    turned.setRotation(30);
    turned.setSize({200, 200});
    turned.image().sprite = "popupShade";
    turned.image().color = {1, 1, 1, 0.5f};
  });
  step();
  PixelImage img = shot();
  const Color darkened{0.4f, 0.4f, 0.4f, 1};
  EXPECT_TRUE(near(at(img, *window, {-300, 0}), darkened));
  EXPECT_TRUE(near(at(img, *window, {-110, 140}), darkened));  // near its corner
  EXPECT_TRUE(near(at(img, *window, {-80, 0}), kWhite));       // beside it
  const Color half{0.5f, 0.5f, 0.5f, 1};                       // black art at half alpha
  EXPECT_TRUE(near(at(img, *window, {300, 0}), half));
  EXPECT_TRUE(near(at(img, *window, {334, 126}), half));   // inside the turned square, past its upright edge
  EXPECT_TRUE(near(at(img, *window, {390, 90}), kWhite));  // a corner the turn moved away
}

// Art at rest at an angle is drawn from a copy turned once (in software): the frames after the
// first look as the first did, faded and clipped alike.
TEST_F(WindowTest, TurnedArtAtRestLooksTheSameFrameAfterFrame) {
  open();
  load([](Scene& s) {
    background(s.root());
    Object& clip = s.root().addChild("window");
    clip.setLocalPosition({-100, 0, 0});
    clip.setSize({400, 600});
    clip.setClipsChildren(true);
    Object& art = clip.addChild("segment");
    art.setLocalPosition({150, 0, 0});  // its right part lies outside the clip
    art.setRotation(30);
    art.setSize({140, 250});
    art.image().sprite = "wheelSegmentA";
    art.setAlpha(0.8f);
    Object& label = s.root().addChild("label");
    label.setLocalPosition({300, 200, 0});
    label.setRotation(-20);
    label.setSize({300, 60});
    label.text().value = "1,000";
    label.text().fontSize = 40;
  });
  step();
  const PixelImage first = shot();
  step(2);  // the copy is made in the second frame and drawn from in the third
  const PixelImage later = shot();
  ASSERT_EQ(first.pixels.size(), later.pixels.size());
  int differing = 0;
  for (std::size_t i = 0; i < first.pixels.size(); ++i) {
    const Rgba a = first.pixels[i], b = later.pixels[i];
    if (std::abs(a.r - b.r) > 40 || std::abs(a.g - b.g) > 40 || std::abs(a.b - b.b) > 40) ++differing;
  }
  EXPECT_LT(differing, 600);  // at most a pixel's shift along the edges
  EXPECT_FALSE(near(at(later, *window, {50, 0}), kBackground));  // the art, inside the clip
  EXPECT_TRUE(near(at(later, *window, {110, 0}), kBackground));  // beyond the clip
  // The turned label: as much of it lit in both.
  auto lit = [](const PixelImage& img) {
    int n = 0;
    for (int x = 840; x < 1040; ++x)
      for (int y = 100; y < 220; ++y) n += brightness(img.at(x, y)) > 600 ? 1 : 0;
    return n;
  };
  EXPECT_GT(lit(first), 200);
  EXPECT_NEAR(lit(later), lit(first), lit(first) / 10);
}

TEST_F(WindowTest, LongTextShrinksToItsObjectsWidth) {
  open();
  load([](Scene& s) {
    background(s.root());
    Object& meter = s.root().addChild("creditText");
    meter.setSize({240, 60});
    meter.text().value = "2,147,483,647";
    meter.text().fontSize = 80;
  });
  step();
  PixelImage img = shot();
  int inside = 0, outside = 0;
  for (int x = 0; x < img.width; ++x)
    for (int y = 300; y < 420; ++y) {
      bool bright = brightness(img.at(x, y)) > 600;
      bool inBox = std::abs(x - 640) <= 121;
      (inBox ? inside : outside) += bright ? 1 : 0;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

// A text is drawn at its size, grown by a scale and back at its size again, frame after frame
// (in software a text at its size is copied from its surface, any other from a texture of it).
TEST_F(WindowTest, TextDrawsAtItsSizeAndScaled) {
  open();
  load([](Scene& s) {
    background(s.root());
    Object& label = s.root().addChild("label");
    label.text().value = "WWWW";
    label.text().fontSize = 40;
  });
  const auto bright = [this] {
    PixelImage img = shot();
    int n = 0;
    for (const Rgba& p : img.pixels) n += brightness(p) > 600;
    return n;
  };
  step();
  const int atSize = bright();
  ASSERT_GT(atSize, 200);
  Object* label = root().findChild("label");
  label->setLocalScale({1.51f, 1.51f, 1});  // set at 60 px and drawn a little larger than that
  step();
  const int grown = bright();
  EXPECT_GT(grown, atSize * 18 / 10);
  EXPECT_LT(grown, atSize * 28 / 10);
  label->setLocalScale({1, 1, 1});
  label->setRotation(30);
  step();
  EXPECT_GT(bright(), atSize * 7 / 10);
  label->setRotation(0);
  step();
  EXPECT_EQ(bright(), atSize);
}

TEST_F(WindowTest, ButtonsShowDisabledAndPressedStates) {
  open();
  load([](Scene& s) {
    background(s.root());
    button(s.root(), "enabled", {-300, 0, 0}, {160, 100}, kWhite);
    button(s.root(), "disabled", {0, 0, 0}, {160, 100}, kWhite).button().interactable = false;
    button(s.root(), "held", {300, 0, 0}, {160, 100}, kWhite);
  });
  step();
  Vec2 held = window->designToPixel({300, 0});
  inject::mouseButton(true, static_cast<int>(held.x), static_cast<int>(held.y));
  step();
  PixelImage img = shot();
  int enabled = brightness(at(img, *window, {-300, 0}));
  int disabled = brightness(at(img, *window, {0, 0}));
  int pressed = brightness(at(img, *window, {300, 0}));
  EXPECT_GT(enabled, 750);
  EXPECT_LT(disabled, enabled - 150);
  EXPECT_LT(pressed, enabled - 100);
  EXPECT_GT(pressed, disabled);

  inject::mouseMotion(10, 10);  // still held, but the pointer has left the button
  step();
  EXPECT_GT(brightness(at(shot(), *window, {300, 0})), 750);
}

// Content mistakes must never take the renderer down: each odd object is drawn (or skipped) and
// the button drawn after it still shows.
struct OddObject {
  const char* what;
  std::function<void(Object&)> make;
};

TEST_F(WindowTest, OddObjectsNeverStopTheFrame) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<OddObject> cases = {
      {"a scale that is not a number", [&](Object& o) { o.setLocalScale({nan, nan, 1}); }},
      {"an infinite position", [&](Object& o) { o.setLocalPosition({inf, 0, 0}); }},
      {"a runaway scale", [](Object& o) { o.setLocalScale({1e30f, 1e30f, 1}); }},
      {"a runaway scale, rotated", [](Object& o) {
         o.setLocalScale({1e6f, 1e6f, 1});
         o.setRotation(33);
       }},
      {"a zero scale", [](Object& o) { o.setLocalScale({0, 0, 1}); }},
      {"a mirrored scale", [](Object& o) { o.setLocalScale({-1, 1, 1}); }},
      {"a negative size", [](Object& o) { o.setSize({-50, -50}); }},
      {"a sprite name that is a path", [](Object& o) { o.image().sprite = "../../etc/passwd"; }},
      {"a huge font", [](Object& o) { o.text().fontSize = 1e9f; }},
      {"a negative font", [](Object& o) { o.text().fontSize = -12; }},
      {"bytes that are not UTF-8", [](Object& o) { o.text().value = "\xff\xfe\x80 bad"; }},
      {"only line breaks", [](Object& o) { o.text().value = "\n\n"; }},
      {"a clip window of no size", [](Object& o) {
         o.setSize({0, 0});
         o.setClipsChildren(true);
         o.addChild("inside").setSize({10, 10});
       }},
  };
  open();
  for (const OddObject& c : cases) {
    load([&](Scene& s) {
      background(s.root());
      Object& odd = s.root().addChild("odd");
      odd.setSize({100, 100});
      odd.image().sprite = "sym_seven";
      odd.text().value = "odd";
      c.make(odd);
      button(s.root(), "spinBtn", {300, -200, 0}, {200, 100}, kGreen);
    }, c.what);
    step();
    EXPECT_TRUE(near(at(shot(), *window, {300, -200}), kGreen)) << c.what;
  }
}

// ---- Where presses land ----------------------------------------------------------------------

struct HitCase {
  const char* what;
  Vec2 design;
  const char* expect;  // "" for no button
};

TEST_F(WindowTest, PressesFindTheTopmostButtonThroughTheLetterbox) {
  open(1000, 1000);  // square: bars above and below the 16:9 design area
  load([](Scene& s) {
    background(s.root());
    button(s.root(), "lower", {0, 0, 0}, {300, 200}, kGreen);
    button(s.root(), "upper", {100, 0, 0}, {200, 100}, kRed);
    Object& clip = s.root().addChild("window");
    clip.setLocalPosition({-400, 0, 0});
    clip.setSize({100, 100});
    clip.setClipsChildren(true);
    button(clip, "clipped", {0, 0, 0}, {300, 300}, kWhite);
    button(s.root(), "locked", {400, 0, 0}, {100, 100}, kWhite).button().interactable = false;
    Object& hidden = button(s.root(), "hidden", {400, 200, 0}, {100, 100}, kWhite);
    hidden.setShown(false);
  });
  step();
  const std::vector<HitCase> cases = {
      {"the lower button alone", {-100, 0}, "lower"},
      {"where the later sibling overlaps", {100, 0}, "upper"},
      {"the later sibling beyond the lower one", {190, 0}, "upper"},
      {"a button inside its clip window", {-400, 0}, "clipped"},
      {"the same button outside its clip window", {-400, 120}, ""},
      {"a disabled button still covers its place", {400, 0}, "locked"},
      {"a hidden button", {400, 200}, ""},
      {"the background", {-600, 300}, ""},
  };
  for (const HitCase& c : cases) {
    Object* hit = window->buttonAt(*runtime, window->designToPixel(c.design));
    EXPECT_EQ(hit ? hit->name() : std::string(), c.expect) << c.what;
  }
  // The bars lie outside the design area: nothing there, and they stay black.
  EXPECT_EQ(window->buttonAt(*runtime, {500, 50}), nullptr);
  Vec2 design;
  EXPECT_FALSE(window->pixelToDesign({500, 50}, design));
  ASSERT_TRUE(window->pixelToDesign({500, 500}, design));
  EXPECT_NEAR(design.x, 0, 1e-3);
  EXPECT_NEAR(design.y, 0, 1e-3);
  PixelImage img = shot();
  EXPECT_EQ(img.width, 1000);
  EXPECT_EQ(img.height, 1000);
  EXPECT_EQ(img.at(500, 50), (Rgba{0, 0, 0, 255}));
  PixelRect r;
  ASSERT_TRUE(window->pixelRect(*root().findChild("upper"), r));
  EXPECT_NEAR(r.w, 200 * 1000.0f / 1280, 0.5f);
  EXPECT_NEAR(r.x, 500 + 100 * 1000.0f / 1280 - r.w / 2, 0.5f);
}

TEST_F(WindowTest, AClickReachesOnlyTheButtonUnderIt) {
  open(1000, 1000);
  int lower = 0, upper = 0;
  load([&](Scene& s) {
    background(s.root());
    button(s.root(), "lower", {0, 0, 0}, {300, 200}, kGreen, &lower);
    button(s.root(), "upper", {100, 0, 0}, {200, 100}, kRed, &upper);
  });
  step();
  Vec2 p = window->designToPixel({150, 20});
  inject::mouseButton(true, static_cast<int>(p.x), static_cast<int>(p.y));
  inject::mouseButton(false, static_cast<int>(p.x), static_cast<int>(p.y));
  inject::mouseButton(true, 500, 40);  // in the bar: nothing
  inject::mouseButton(false, 500, 40);
  step();
  EXPECT_EQ(upper, 1);
  EXPECT_EQ(lower, 0);
}

struct PointerCounts {
  int down = 0, up = 0, click = 0;
};

Object& countingButton(Object& parent, PointerCounts& n) {
  Object& b = flatRect(parent, "spinBtn", {0, -200, 0}, {200, 100}, kGreen);
  b.button().onPointerDown.push_back([&n] { ++n.down; });
  b.button().onPointerUp.push_back([&n] { ++n.up; });
  b.button().onClick.push_back([&n] { ++n.click; });
  return b;
}

TEST_F(WindowTest, AHeldPressEndsOnTheButtonThatTookIt) {
  open();
  PointerCounts n;
  load([&](Scene& s) {
    background(s.root());
    countingButton(s.root(), n);
  });
  step();
  Vec2 p = window->designToPixel({0, -200});
  inject::mouseButton(true, static_cast<int>(p.x), static_cast<int>(p.y));
  step(90);  // held for 1.5 s
  EXPECT_EQ(n.down, 1);
  EXPECT_EQ(n.up, 0);
  inject::mouseMotion(20, 20);
  inject::mouseButton(false, 20, 20);  // released far away
  step();
  EXPECT_EQ(n.up, 1);
}

TEST_F(WindowTest, OneFingerPressesAtATime) {
  open();
  PointerCounts n;
  load([&](Scene& s) {
    background(s.root());
    countingButton(s.root(), n);
  });
  step();
  Vec2 p = window->designToPixel({0, -200});
  float fx = p.x / window->outputWidth(), fy = p.y / window->outputHeight();
  inject::finger(true, 1, fx, fy);
  inject::finger(true, 2, fx, fy);  // a second finger while the first is down: ignored
  inject::finger(false, 2, fx, fy);
  step();
  EXPECT_EQ(n.down, 1);
  EXPECT_EQ(n.up, 0);
  inject::finger(false, 1, fx, fy);
  step();
  EXPECT_EQ(n.up, 1);
  EXPECT_EQ(n.click, 1);
}

// ---- Keys, focus, quit -----------------------------------------------------------------------

class KeyProbe : public Component {
 public:
  std::vector<std::string>* heard = nullptr;
  bool onKey(const KeyEvent& k) override {
    heard->push_back(keyName(k));
    return true;
  }
};

struct KeyCase {
  const char* key;
  bool down;
  bool repeat;
  const char* expect;  // the key event the game hears, or nullptr
};

TEST_F(WindowTest, KeysReachTheGameAsKeyEvents) {
  open();
  std::vector<std::string> heard;
  load([&](Scene& s) {
    background(s.root());
    s.root().addChild("probe").addComponent<KeyProbe>().heard = &heard;
  });
  step();
  const std::vector<KeyCase> cases = {
      {"space", true, false, "space"},  {"space", false, false, "space-up"}, {"enter", true, false, "enter"},
      {"enter", false, false, "enter-up"}, {"left", true, false, "left"},   {"right", true, false, "right"},
      {"m", true, false, "m"},          {"m", false, false, "m-up"},         {"escape", true, false, "back"},
      {"back", true, false, "back"},    {"space", true, true, nullptr},      {"q", true, false, nullptr},
  };
  for (const KeyCase& c : cases) {
    heard.clear();
    ASSERT_TRUE(inject::key(c.key, c.down, c.repeat));
    step();
    std::string label = std::string(c.key) + (c.down ? " down" : " up") + (c.repeat ? " (repeat)" : "");
    if (c.expect)
      EXPECT_EQ(heard, std::vector<std::string>{c.expect}) << label;
    else
      EXPECT_TRUE(heard.empty()) << label << " gave " << (heard.empty() ? "" : heard[0]);
    EXPECT_EQ(runtime->backKeyDown(), c.expect && std::string(c.expect) == "back") << label;
  }
}

class FocusProbe : public Component {
 public:
  std::vector<bool>* seen = nullptr;
  void onFocus(bool f) override { seen->push_back(f); }
};

TEST_F(WindowTest, FocusChangesReachComponentsOnce) {
  open();
  std::vector<bool> seen;
  load([&](Scene& s) { s.root().addChild("probe").addComponent<FocusProbe>().seen = &seen; });
  step();
  inject::focus(false);
  inject::focus(false);  // no change: not repeated
  step();
  inject::focus(true);
  step();
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST_F(WindowTest, ClosingTheWindowEndsPumping) {
  open();
  load([](Scene& s) { background(s.root()); });
  EXPECT_TRUE(window->pumpEvents(*runtime));
  inject::quit();
  EXPECT_FALSE(window->pumpEvents(*runtime));
  EXPECT_FALSE(window->pumpEvents(*runtime));
}

TEST_F(WindowTest, RunWindowLoopStopsWhenTheGameQuits) {
  open();
  struct Quitter : Component {
    int frames = 0;
    void update() override {
      if (++frames == 3) runtime().quit();
    }
  };
  Quitter* q = nullptr;
  load([&](Scene& s) { q = &s.root().addChild("quitter").addComponent<Quitter>(); });
  EXPECT_EQ(runWindowLoop(*runtime, *window), 0);
  EXPECT_EQ(q->frames, 3);
}

// Hides the display from SDL for one test, and gives it back.
class NoDisplay {
 public:
  NoDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
      const char* v = std::getenv(name);
      saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
  }
  ~NoDisplay() {
    for (auto& [name, value] : saved_)
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(WindowOpen, WithoutADisplayItSaysHowToRunHeadless) {
  // Unset: SDL would fall back to its offscreen driver, which only counts when asked for.
  for (const char* driver : {"x11", ""}) {
    std::string error;
    {
      NoDisplay hidden;
      if (*driver) setenv("SDL_VIDEODRIVER", driver, 1);
      EXPECT_EQ(createWindow(WindowOptions{}, error), nullptr) << "driver '" << driver << "'";
    }
    EXPECT_NE(error.find("no display available (SDL: "), std::string::npos) << error;
    EXPECT_NE(error.find("run headless with: velmora --headless --script FILE"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

// ---- Sound -----------------------------------------------------------------------------------

TEST_F(WindowTest, EverySynthesisedClipIsLoaded) {
  open();
  auto audio = std::dynamic_pointer_cast<MixerAudio>(window->audio());
  ASSERT_TRUE(audio);
  ASSERT_TRUE(audio->hasDevice());
  for (std::string_view name : synth::clipNames()) EXPECT_TRUE(audio->hasClip(name)) << name;
  EXPECT_FALSE(audio->hasClip("noSuchClip"));
  int source = 0;
  audio->play("noSuchClip", false, 1, &source);  // the default blip
  EXPECT_EQ(audio->playingCount(), 1);
}

TEST_F(WindowTest, ASourcePlaysOneClipAndStops) {
  open();
  auto audio = std::dynamic_pointer_cast<MixerAudio>(window->audio());
  ASSERT_TRUE(audio && audio->hasDevice());
  int a = 0, b = 0;
  audio->play("winCount", true, 1, &a);
  audio->play("winCount", true, 1, &a);  // restarts, does not stack
  audio->play("wheelSpin", true, 0.5f, &b);
  EXPECT_EQ(audio->playingCount(), 2);
  audio->stop(&a);
  EXPECT_EQ(audio->playingCount(), 1);
  audio->stop(&a);  // already stopped: nothing
  audio->setListenerVolume(0.25f);
  EXPECT_EQ(audio->playingCount(), 1);
}

// The device opens after the window's first frame; a sound due before that opens it at once.
TEST_F(WindowTest, ASoundDueBeforeTheFirstFramePlays) {
  open();
  auto audio = std::dynamic_pointer_cast<MixerAudio>(window->audio());
  ASSERT_TRUE(audio);
  audio->setListenerVolume(0.5f);  // kept until the device opens
  int source = 0;
  audio->play("spin", false, 1, &source);
  EXPECT_TRUE(audio->hasDevice());
  EXPECT_EQ(audio->playingCount(), 1);
  step();  // the first frame: the device is open already
  EXPECT_EQ(audio->playingCount(), 1);
}

TEST_F(WindowTest, AScenesLoopingSoundsEndWithIt) {
  open();
  load([](Scene& s) {
    Object& tick = s.root().addChild("winCountSound");
    tick.sound().clip = "winCount";
    tick.sound().loop = true;
  });
  runtime->registerScene("next", [](Scene& s) { background(s.root()); });
  step();
  root().findChild("winCountSound")->playSound();
  auto audio = std::dynamic_pointer_cast<MixerAudio>(window->audio());
  ASSERT_TRUE(audio && audio->hasDevice());
  EXPECT_EQ(audio->playingCount(), 1);
  runtime->loadScene("next");
  step();  // the switch happens at the end of this frame
  step();
  EXPECT_EQ(audio->playingCount(), 0);
}

}  // namespace
}  // namespace velmora::test
