// Pointer input: which button operations run, in which order, and who receives nothing.
#include <gtest/gtest.h>

#include "platform/scene.h"
#include "test_runtime.h"

namespace velmora {
namespace {

struct InputTest : ::testing::Test {
  testing::TestRuntime t;
  std::vector<std::string> ops;
  Object* btn = nullptr;
  Object* other = nullptr;
  void SetUp() override {
    t.rt().registerScene("s", [this](Scene& s) {
      btn = &s.root().addChild("btn");
      btn->button().onPointerDown.push_back([this] { ops.push_back("down"); });
      btn->button().onPointerUp.push_back([this] { ops.push_back("up"); });
      btn->button().onClick.push_back([this] { ops.push_back("click"); });
      other = &s.root().addChild("other");
      other->button().onPointerUp.push_back([this] { ops.push_back("other-up"); });
    });
    t.rt().loadSceneNow("s");
    t.frame();
  }
};

TEST_F(InputTest, TapRunsDownUpThenClick) {
  t.rt().queueTap(*btn);
  t.frame();
  std::vector<std::string> want{"down", "up", "click"};
  EXPECT_EQ(ops, want);
}

TEST_F(InputTest, ReleaseReachesOnlyTheButtonThatReceivedThePress) {
  t.rt().queuePointerDown(*btn);
  t.rt().queuePointerUp(*other);
  t.frame();
  std::vector<std::string> want{"down"};
  EXPECT_EQ(ops, want);
  btn->button().interactable = false;
  t.rt().queuePointerDown(*btn);  // not received
  t.frame();
  btn->button().interactable = true;
  t.rt().queuePointerUp(*btn);
  t.frame();
  EXPECT_EQ(ops, want);
}

// A button that does something clicks once per press, a tap or a key's; one that only catches
// presses (a popup's backdrop) and a dimmed one stay silent.
TEST_F(InputTest, ButtonsThatActClickAsTheyArePressed) {
  Object& backdrop = t.scene().root().addChild("backdrop");
  backdrop.button();
  const int before = t.audio->plays;
  t.rt().queueTap(*btn);
  t.frame();
  EXPECT_EQ(t.audio->plays, before + 1);
  t.rt().queueTap(backdrop);
  btn->button().interactable = false;
  t.rt().queueTap(*btn);
  t.frame();
  EXPECT_EQ(t.audio->plays, before + 1);
  btn->button().interactable = true;
  EXPECT_TRUE(t.rt().press(*btn));
  EXPECT_EQ(t.audio->plays, before + 2);
}

TEST_F(InputTest, NotInteractableOrHiddenButtonsReceiveNothing) {
  btn->button().interactable = false;
  t.rt().queueTap(*btn);
  t.frame();
  btn->button().interactable = true;
  btn->setShown(false);
  t.rt().queueTap(*btn);
  t.frame();
  EXPECT_TRUE(ops.empty());
}

TEST_F(InputTest, BackKeyHoldsForExactlyOneFrame) {
  t.rt().queueBackKey();
  t.frame();
  EXPECT_TRUE(t.rt().backKeyDown());
  t.frame();
  EXPECT_FALSE(t.rt().backKeyDown());
}

}  // namespace
}  // namespace velmora
