// The scripted finger: it presses where a thing is drawn, and the topmost button there takes it.
#include <gtest/gtest.h>

#include "platform/finger.h"
#include "platform/scene.h"
#include "test_runtime.h"

namespace velmora {
namespace {

struct FingerTest : ::testing::Test {
  testing::TestRuntime t;
  // Built from the runtime above it, so t must stay declared first: members are initialised in
  // declaration order.
  Finger finger{t.rt()};
  std::vector<std::string> ops;
  Object* spin = nullptr;
  Object* popup = nullptr;

  Object& button(Object& parent, const std::string& name, Vec3 at, Vec2 size) {
    Object& b = parent.addChild(name);
    b.setLocalPosition(at);
    b.setSize(size);
    // The name is captured by value because the callbacks run long after this call has returned.
    // Down, up and click are logged apart so that tests can check their order.
    b.button().onPointerDown.push_back([this, name] { ops.push_back(name + " down"); });
    b.button().onPointerUp.push_back([this, name] { ops.push_back(name + " up"); });
    b.button().onClick.push_back([this, name] { ops.push_back(name + " click"); });
    return b;
  }

  void SetUp() override {
    t.rt().log().setCapture(true);
    t.rt().registerScene("s", [this](Scene& s) {
      Object& cab = s.root().addChild("cabinet");
      spin = &button(cab, "spinBtn", {200, -200, 0}, {200, 80});
      // A clipping window with one button inside it and one beside it, out of view.
      Object& view = s.root().addChild("view");
      view.setSize({300, 300});
      view.setClipsChildren(true);
      button(view, "inView", {0, 0, 0}, {100, 100});
      // The view reaches 150 to each side of its centre, while this button spans 350 to 450 and is
      // cut away whole.
      button(view, "besideView", {400, 0, 0}, {100, 100});
      button(s.root(), "offScreen", {900, 0, 0}, {100, 100});
      s.root().addChild("noSize").button();
      Object& folder = s.root().addChild("folder");
      button(folder, "inFolder", {-400, 200, 0}, {80, 80});
      // Only the folder is hidden; the button keeps its own shown flag, which lets the error name
      // the ancestor as the cause.
      folder.setShown(false);
      button(s.root(), "hiddenBtn", {-400, -200, 0}, {80, 80}).setShown(false);
      // A popup whose backdrop covers the whole design area, with its own button.
      popup = &button(s.root(), "backdrop", {}, {1280, 720});
      // Added after the other buttons, the backdrop is drawn over them, and its child is drawn
      // over it in turn. Both stay hidden until a test shows the popup.
      button(*popup, "collect", {0, 0, 0}, {200, 80});
      popup->setShown(false);
    });
    t.rt().loadSceneNow("s");
    t.frame();
  }

  // back() on an empty list is undefined, so no log reads as an empty text.
  std::string lastLog() { return t.logTexts().empty() ? "" : t.logTexts().back(); }
};

TEST_F(FingerTest, ATapOnADrawnButtonReachesIt) {
  finger.tap("spinBtn");
  t.frame();
  EXPECT_EQ(ops, (std::vector<std::string>{"spinBtn down", "spinBtn up", "spinBtn click"}));
  // A tap that reaches its target logs nothing; only one taken by another button does.
  EXPECT_TRUE(t.logTexts().empty());
}

TEST_F(FingerTest, AButtonOnTopTakesThePressAndTheLogSaysSo) {
  popup->setShown(true);
  finger.tap("spinBtn");
  t.frame();
  EXPECT_EQ(lastLog(), "tap spinBtn: taken by backdrop");
  EXPECT_EQ(ops, (std::vector<std::string>{"backdrop down", "backdrop up", "backdrop click"}));
  ops.clear();
  finger.tap("collect");  // the popup's own button lies over its backdrop
  t.frame();
  EXPECT_EQ(ops.front(), "collect down");
}

TEST_F(FingerTest, ADimmedButtonOnTopTakesThePressAndDoesNothing) {
  popup->setShown(true);
  // A button that is not interactable still blocks what lies beneath it, so the press is neither
  // passed down nor acted on.
  popup->button().interactable = false;
  finger.tap("spinBtn");
  t.frame();
  EXPECT_EQ(lastLog(), "tap spinBtn: taken by backdrop");
  EXPECT_TRUE(ops.empty()) << "neither the dimmed backdrop nor the button under it";
  ops.clear();
  spin->button().interactable = false;
  popup->setShown(false);
  finger.tap("spinBtn");  // dimmed itself: received, nothing runs
  t.frame();
  EXPECT_TRUE(ops.empty());
}

TEST_F(FingerTest, WhatIsNotDrawnCannotBeAimedAt) {
  struct Case {
    const char* name;
    const char* says;
  } cases[] = {
      {"hiddenBtn", "\"hiddenBtn\" is not drawn (hidden)"},
      {"inFolder", "\"inFolder\" is not drawn (hidden with folder)"},
      {"besideView", "\"besideView\" is not drawn (clipped away)"},
      {"offScreen", "\"offScreen\" is not drawn (off the screen)"},
      {"noSize", "\"noSize\" is not drawn (without a size)"},
      {"view", "\"view\" is not a button"},
      {"nothing", "no object named \"nothing\""},
  };
  for (const auto& c : cases) {
    // The error must come from tap() itself, before a frame runs. ADD_FAILURE throws nothing by
    // default, so it is reached only when tap() returned and the loop then goes on.
    try {
      finger.tap(c.name);
      ADD_FAILURE() << c.name << " was aimed at";
    } catch (const FingerError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // The same clipping view still lets its visible button be tapped. As ops was empty until now,
  // its first entry also shows that no failed aim pressed anything.
  finger.tap("inView");
  t.frame();
  EXPECT_EQ(ops.front(), "inView down");
}

TEST_F(FingerTest, AReleaseLiftsTheFingerOnTheButtonThatTookThePress) {
  finger.press("spinBtn");
  t.frame();
  popup->setShown(true);  // something covers it meanwhile: the finger is still on the button
  // The release goes to the button holding the press without aiming again; a fresh aim would land
  // on the backdrop and lose the click.
  finger.release("spinBtn");
  t.frame();
  EXPECT_EQ(ops, (std::vector<std::string>{"spinBtn down", "spinBtn up", "spinBtn click"}));
  EXPECT_THROW(finger.release("spinBtn"), FingerError) << "nothing is pressed any more";
  // The popup is still shown, so this press can land. The held press now belongs to "collect", and
  // naming another button must not lift it.
  finger.press("collect");
  EXPECT_THROW(finger.release("spinBtn"), FingerError) << "another press is held";
}

}  // namespace
}  // namespace velmora
