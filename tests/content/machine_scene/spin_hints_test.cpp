// What SPIN can do, through the real machine scene: the hint that holding it starts auto spin
// until the first press, remembered under its own key, and the ring that fills while it is held.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "profile/profile.h"

namespace velmora {
namespace {

using testing::GameFixture;

int litLights(GameFixture& g) {
  int lit = 0;
  for (const ObjectPtr& light : g.find("holdRing").children()) lit += light->alpha() == 1 ? 1 : 0;
  return lit;
}

TEST(SpinHints, TheHintShowsUntilTheFirstPressOfSpinAndIsRememberedAfter) {
  GameFixture g;
  g.open("machine1");
  g.t.run(10);  // it waits for the player, however long
  Object& hint = g.find("spinHint");
  ASSERT_TRUE(hint.shownSelf());
  EXPECT_EQ(hint.findChild("text")->text().value, "Hold SPIN for auto spin");
  g.tap("spinBtn");
  EXPECT_FALSE(hint.shownSelf());
  EXPECT_EQ(g.t.store->getInt(profile::kAutoSpinHintSeen), 1);
  g.t.run(3);

  g.t.rt().loadSceneNow("machine3");
  g.t.frame();
  EXPECT_FALSE(g.find("spinHint").shownSelf());
}

TEST(SpinHints, OnlyAStoredOneCountsAsSeen) {
  struct Case {
    const char* name;
    std::function<void(KeyValueStore&)> stored;
    bool shown;
  } cases[] = {
      {"absent", [](KeyValueStore&) {}, true},
      {"seen", [](KeyValueStore& s) { s.setInt(profile::kAutoSpinHintSeen, 1); }, false},
      {"zero", [](KeyValueStore& s) { s.setInt(profile::kAutoSpinHintSeen, 0); }, true},
      {"another number", [](KeyValueStore& s) { s.setInt(profile::kAutoSpinHintSeen, 7); }, true},
      {"a text", [](KeyValueStore& s) { s.setText(profile::kAutoSpinHintSeen, "yes"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameFixture g;
    c.stored(*g.t.store);
    g.open("machine2");
    g.t.run(0.5);
    EXPECT_EQ(g.find("spinHint").shownSelf(), c.shown);
  }
}

TEST(SpinHints, TheRingFillsOverTheLongPressAndGoesWhenItEnds) {
  GameFixture g;
  g.t.store->setInt(profile::kAutoSpinHintSeen, 1);
  g.open("machine1");
  Object& ring = g.find("holdRing");
  EXPECT_FALSE(ring.shownSelf());

  // A tap shows no ring.
  g.tap("spinBtn");
  EXPECT_FALSE(ring.shownSelf());
  g.t.runUntil([&] { return g.cab().spinBtn->button().interactable; });

  // Released early: a single spin, and the ring goes half lit.
  g.press("spinBtn");
  EXPECT_FALSE(ring.shownSelf());
  g.t.run(0.15);
  EXPECT_TRUE(ring.shownSelf());
  EXPECT_EQ(litLights(g), 2);
  g.t.run(0.6);
  const int halfway = litLights(g);
  EXPECT_GE(halfway, 6);
  EXPECT_LE(halfway, 7);
  g.release("spinBtn");
  EXPECT_FALSE(ring.shownSelf());
  EXPECT_FALSE(g.cab().autoSpin);
  g.t.runUntil([&] { return g.cab().spinBtn->button().interactable; });

  // Held through: every light lit as auto spin starts, then the ring goes.
  g.press("spinBtn");
  g.t.runUntil([&] { return g.cab().autoSpin || litLights(g) == 12; });
  EXPECT_EQ(litLights(g), 12);
  g.t.runUntil([&] { return g.cab().autoSpin; });
  EXPECT_FALSE(ring.shownSelf());
  g.release("spinBtn");
}

}  // namespace
}  // namespace velmora
