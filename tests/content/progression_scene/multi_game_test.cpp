// Tests of the box-pick mini game and the multiplier it leaves in the store.
#include "progression/multi_game.h"

#include <gtest/gtest.h>

#include <set>

#include "progression_fixture.h"

namespace velmora {
namespace {

using testing::TestRuntime;

// A cabinet object with its multiplier text, and the game copied under it as the cabinet does.
struct MiniGameWorld {
  // The scene callback fills game and multiValText through this, so the world must stay where it
  // was built. The constructor body runs after the members' null initialisers, which therefore
  // cannot wipe those pointers.
  explicit MiniGameWorld(std::vector<std::int32_t> draws = {}, std::uint64_t seed = 1) : t(std::move(draws), seed) {
    t.rt().registerScene("cabinet", [this](Scene& s) {
      Object& cab = s.root().addChild("machine");
      multiValText = &s.root().addChild("multiValText");
      Object& copy = s.instantiate(multiGamePrefab(), cab);
      game = copy.getComponent<multiGame>();
      game->machineMultiVal = multiValText;
    });
    t.rt().loadSceneNow("cabinet");
    t.frame();
  }
  // Indexes only the children named openBox, in child order, so other children of the popup do not
  // shift the numbers. An index past the last box throws from at().
  Object* box(std::size_t i) {
    std::vector<Object*> boxes;
    for (auto& c : game->miniGamePop->children())
      if (c->name() == "openBox") boxes.push_back(c.get());
    return boxes.at(i);
  }
  void tap(Object* o) {
    t.rt().queueTap(*o);
    t.frame();
  }

  TestRuntime t;
  multiGame* game = nullptr;
  Object* multiValText = nullptr;
};

TEST(MultiGame, StartsWithOnlyTheBoxes) {
  MiniGameWorld w;
  EXPECT_TRUE(w.game->miniGamePop->shownInHierarchy());
  EXPECT_FALSE(w.game->miniGameWinPop->shownInHierarchy());
}

TEST(MultiGame, OpeningABoxShowsTheDrawOnBothTexts) {
  MiniGameWorld w({7});
  w.tap(w.box(1));
  EXPECT_EQ(w.t.store->getInt("multiBoxVal"), 7);
  EXPECT_EQ(w.game->miniMultiplier->text().value, "7x");
  EXPECT_EQ(w.multiValText->text().value, "7x");
  EXPECT_FALSE(w.game->miniGamePop->shownSelf());
  EXPECT_TRUE(w.game->miniGameWinPop->shownSelf());
}

TEST(MultiGame, APendingMultiplierIsReplacedByTheNewDraw) {
  // The scripted draw of 5 must replace the stored 12, neither adding up to 17 nor leaving 12 in
  // place.
  MiniGameWorld w({5});
  w.t.store->setInt("multiBoxVal", 12);
  w.tap(w.box(0));
  EXPECT_EQ(w.t.store->getInt("multiBoxVal"), 5);
}

TEST(MultiGame, OnlyOneBoxOpens) {
  MiniGameWorld w({4, 9});
  // Both taps wait for the same frame. Had the second box opened too, its draw of 9 would have
  // replaced the 4.
  w.t.rt().queueTap(*w.box(0));
  w.t.rt().queueTap(*w.box(2));
  w.t.frame();
  EXPECT_EQ(w.t.store->getInt("multiBoxVal"), 4);
}

TEST(MultiGame, MultiplierIsNeverOneNorTwentyAndEveryValueOccurs) {
  MiniGameWorld w({}, 20260101);
  std::set<std::int32_t> seen;
  for (int draw = 0; draw < 3000; ++draw) {
    // Calling openBox() directly draws again and again in one game, although the first call
    // already hides the boxes.
    w.game->openBox();
    const std::int32_t m = w.t.store->getInt("multiBoxVal");
    ASSERT_GE(m, 2);
    ASSERT_LE(m, 19);
    seen.insert(m);
  }
  // The values 2 to 19 are 18 in number, so with both bounds asserted above, 18 distinct values
  // mean that none is missing.
  EXPECT_EQ(seen.size(), 18u);
}

TEST(MultiGame, ClosingRemovesTheGameAndKeepsTheMultiplier) {
  MiniGameWorld w({3});
  w.tap(w.box(0));
  Object* gameObj = &w.game->object();
  // The weak reference is taken while the game still exists. After closing, its expiry shows that
  // the object was freed and not merely hidden, and w.game must not be used any more.
  ObjectRef ref = gameObj->weak_from_this();
  w.tap(gameObj->findPath("miniGameWinPop/closeMiniGame"));
  EXPECT_TRUE(ref.expired());
  EXPECT_EQ(w.t.store->getInt("multiBoxVal"), 3);
}

}  // namespace
}  // namespace velmora
