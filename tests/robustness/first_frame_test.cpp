// Input that reaches a copy in the frame it appears, before its start-up step has run.
#include <gtest/gtest.h>

#include "robust_world.h"

namespace velmora::robust {
namespace {

// A script taps the box game's box as soon as the game is there: the result and its close
// button must still show, or the game could never be closed.
TEST(FirstFrame, ABoxOpenedAsTheGameAppearsCanBeClosed) {
  World w(std::make_shared<MemoryStore>(), 4);
  ASSERT_TRUE(w.launch());
  ASSERT_TRUE(w.enterMachine(1));
  w.cab().totalSpin = 24;  // the next spin is the 25th: its count ends in the box game
  w.tap("spinBtn");
  ASSERT_TRUE(w.runUntil([&] { return w.find("machine").findChild("multiGame") != nullptr; }, 20));
  Object& game = *w.find("machine").findChild("multiGame");
  Object* box = game.findPath("miniGamePop/openBox");
  ASSERT_NE(box, nullptr);
  w.tap(*box);
  const std::int32_t multiplier = w.store->getInt(profile::kMultiBoxVal);
  EXPECT_GE(multiplier, 2);
  Object* close = game.findPath("miniGameWinPop/closeMiniGame");
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->shownInHierarchy()) << "the result was hidden by the game's own start-up step";
  ObjectRef ref = game.weak_from_this();
  w.tap(*close);
  w.frame();
  EXPECT_TRUE(ref.expired());
  EXPECT_EQ(w.store->getInt(profile::kMultiBoxVal), multiplier);
}

}  // namespace
}  // namespace velmora::robust
