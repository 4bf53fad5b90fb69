// Tests of the coin shower: names, delays and removal.
#include "progression/coin_manager.h"

#include <gtest/gtest.h>

#include "progression_fixture.h"

namespace velmora {
namespace {

using testing::TestRuntime;

// Loading the scene runs the builder that sets `coins`, so the pointer is valid once the
// constructor returns. The builder captures `this`, so a CoinWorld must stay where it was made.
struct CoinWorld {
  CoinWorld() {
    t.rt().registerScene("lobby", [this](Scene& s) { coins = buildCoinManager(s, s.root()).getComponent<coinManager>(); });
    t.rt().loadSceneNow("lobby");
    t.frame();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    // Skips coins already marked for destruction, which can still sit in the child list.
    for (auto& c : coins->object().children())
      if (!c->destroyPending()) out.push_back(c->name());
    return out;
  }
  Object* coin(const std::string& name) { return coins->object().findChild(name); }

  TestRuntime t;
  coinManager* coins = nullptr;
};

// The range is half open: coinNames(0, 20) gives coin0 to coin19.
std::vector<std::string> coinNames(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i < to; ++i) out.push_back("coin" + std::to_string(i));
  return out;
}

TEST(CoinShower, TwoShowersNameTheirCoinsOnFromEachOther) {
  CoinWorld w;
  w.coins->createCoinAnim();
  EXPECT_EQ(w.names(), coinNames(0, 20));
  w.coins->createCoinAnim();
  EXPECT_EQ(w.names(), coinNames(0, 40));
  // Coins start 0.1 s apart and rise for 0.8 s, so coin19 starts at 1.9 s and is gone at 2.7 s.
  w.t.run(2.8);
  EXPECT_TRUE(w.names().empty());
  w.coins->createCoinAnim();
  EXPECT_EQ(w.names(), coinNames(40, 60));
}

TEST(CoinShower, ACoinWaitsAtTheStartUntilItsDelay) {
  CoinWorld w;
  w.coins->createCoinAnim();
  Object* fifth = w.coin("coin5");  // starts 0.5 s after the call
  const Vec3 start = fifth->localPosition();
  // Stops just short of coin5's 0.5 s delay; the next run ends at 0.6 s, a tenth of a second into
  // its movement.
  w.t.run(0.45);
  EXPECT_TRUE(fifth->shownInHierarchy());
  EXPECT_EQ(fifth->localPosition(), start);
  EXPECT_NE(w.coin("coin0")->localPosition(), start);
  w.t.run(0.15);
  EXPECT_GT(fifth->localPosition().y, start.y);
  EXPECT_LT(fifth->localPosition().x, start.x);
}

TEST(CoinShower, EachCoinSwaysBackAndIsRemovedAtTheTopOfItsRise) {
  CoinWorld w;
  w.coins->createCoinAnim();
  Object* first = w.coin("coin0");
  const float startX = first->localPosition().x;
  w.t.run(0.38);  // whole frames: up to one frame into the way back
  // The tolerance is one frame of travel: 200 units in 0.38 s is about 8.8 units per 1/60 s.
  EXPECT_NEAR(first->localPosition().x, -200.0f, 200.0f / 0.38f / 60);
  w.t.run(0.38);
  EXPECT_NEAR(first->localPosition().x, startX, 1.0f);
  w.t.run(0.1);
  EXPECT_EQ(w.coin("coin0"), nullptr);  // its rise ended at 0.8 s
  w.t.run(1.75);                       // 2.61 s: the last coin is still rising
  EXPECT_EQ(w.names(), coinNames(19, 20));
  w.t.run(0.12);
  EXPECT_TRUE(w.names().empty());
}

}  // namespace
}  // namespace velmora
