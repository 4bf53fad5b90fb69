// The text view: screens topmost first, reading order, button labels, and what is not shown.
#include "platform/text_view.h"

#include <gtest/gtest.h>

#include "platform/headless/script_runner.h"
#include "platform/scene.h"
#include "test_runtime.h"

namespace velmora {
namespace {

using Lines = std::vector<std::string>;

Object& box(Object& parent, const std::string& name, Vec3 at, Vec2 size) {
  Object& o = parent.addChild(name);
  o.setLocalPosition(at);
  o.setSize(size);
  return o;
}
Object& label(Object& parent, const std::string& name, const std::string& value, Vec3 at, float width = 200) {
  Object& o = box(parent, name, at, {width, 30});
  o.text().value = value;
  return o;
}
Object& button(Object& parent, const std::string& name, Vec3 at) {
  Object& o = box(parent, name, at, {160, 60});
  o.button().onClick.push_back([] {});
  return o;
}

struct TextViewTest : ::testing::Test {
  testing::TestRuntime t;
  Object* popup = nullptr;
  void SetUp() override {
    t.rt().registerScene("room", [this](Scene& s) {
      Object& root = s.root();
      box(root, "background", {0, 0, 0}, {1280, 720}).image().sprite = "wall";
      // Two side-by-side blocks: each is read whole before the next, left one first.
      Object& left = box(root, "left", {-300, 0, 0}, {0, 0});
      label(left, "a", "LEFT TOP", {0, 100, 0});
      label(left, "b", "LEFT BOTTOM", {0, -100, 0});
      Object& right = box(root, "right", {300, 0, 0}, {0, 0});
      label(right, "c", "RIGHT TOP", {0, 120, 0});
      label(right, "d", "RIGHT MIDDLE", {0, 0, 0});
      label(root, "title", "TITLE", {0, 300, 0});
      // A row of three, read left to right although built right to left.
      label(root, "r3", "THREE", {300, -250, 0}, 100);
      label(root, "r2", "TWO", {0, -250, 0}, 100);
      label(root, "r1", "ONE", {-300, -250, 0}, 100);
      label(button(root, "play", {0, -320, 0}), "label", "PLAY", {0, 0, 0});
      button(root, "settings", {560, 320, 0});  // an icon: no text of its own
      Object& dim = button(root, "dim", {-560, 320, 0});
      label(dim, "label", "BET", {0, 0, 0});
      dim.button().interactable = false;
      // Not shown: hidden, empty, transparent, clipped away.
      label(root, "hidden", "HIDDEN", {0, 200, 0}).setShown(false);
      label(root, "empty", "", {0, 200, 0});
      label(root, "clear", "CLEAR", {0, 200, 0}).text().color.a = 0;
      Object& clip = box(root, "clip", {0, 200, 0}, {10, 10});
      clip.setClipsChildren(true);
      label(clip, "outside", "OUTSIDE", {400, 0, 0});
      // A popup over everything, its shade covering the screen; its backdrop is no button.
      popup = &root.addChild("popup");
      Object& shade = box(*popup, "shade", {0, 0, 0}, {1280, 720});
      shade.image().color = {0, 0, 0, 0.6f};
      shade.button();
      label(*popup, "question", "LEAVE?\nREALLY?", {0, 50, 0});
      label(button(*popup, "yes", {-100, -50, 0}), "label", "YES", {0, 0, 0});
      label(button(*popup, "no", {100, -50, 0}), "label", "NO", {0, 0, 0});
    });
    t.rt().loadSceneNow("room");
    t.frame();
  }
  Lines view() { return screenTexts(t.scene().root(), ScreenGeometry{}); }
};

TEST_F(TextViewTest, ReadsTheTopmostScreenFirstThenEachScreenInReadingOrder) {
  const Lines want = {
      "screen popup",       "text LEAVE?\\nREALLY?", "button YES",      "button NO",
      "screen room",        "button BET (dimmed)",   "text TITLE",      "button (settings)",
      "text LEFT TOP",      "text LEFT BOTTOM",      "text RIGHT TOP",  "text RIGHT MIDDLE",
      "text ONE",           "text TWO",              "text THREE",      "button PLAY",
  };
  EXPECT_EQ(view(), want);
}

TEST_F(TextViewTest, AClosedPopupLeavesTheSceneAlone) {
  popup->setShown(false);
  const Lines lines = view();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), "screen room");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "screen popup"), 0);
}

// The script command writes the view to the log, one line each, and takes no frame.
TEST_F(TextViewTest, TheScriptCommandLogsItWithoutAFrame) {
  ScriptRunner runner(t.rt());
  const double before = t.rt().gameTime();
  t.rt().log().clear();
  runner.run(parseScript("texts\n"));
  EXPECT_EQ(t.rt().gameTime(), before);
  const auto& lines = t.rt().log().lines();
  ASSERT_EQ(lines.size(), view().size());
  EXPECT_EQ(lines.front().text, "texts: screen popup");
}

}  // namespace
}  // namespace velmora
