// Scoring through the cabinet's real checkPayout: win, doubling, pending multiplier, coin, highlight.
#include <gtest/gtest.h>

#include "game_fixture.h"
#include "content/ui_manager.h"

namespace velmora {
namespace {

using testing::GameFixture;

// One scoring case. The ids are reel positions, where a half such as 0.5 is a stop with no picture
// to light. The win is in credits before doubling and the pending multiplier, which checkCase
// applies itself. The pictures in highlight can differ from the ids, since some ids share a
// picture: on machine2 the ids 7, 2, 2 read 2, 2, 2.
struct PayCase {
  int machine;
  float ids[3];
  std::int32_t bet;
  std::int32_t win;
  bool coin;
  bool wheel;
  const char* highlight;   // animateReels' log line, or "" when no win
  const char* lit;         // which highlights show, e.g. "TTF"
};

// Puts the stops straight into the cabinet and calls checkPayout, so no reel turns and no bet is
// taken: the balance must rise by the win alone. Doubling and a pending value above 1 are
// multiplied onto the case's plain win here.
void checkCase(const PayCase& k, bool doubled = false, int pending = 0) {
  SCOPED_TRACE("machine" + std::to_string(k.machine) + " ids " + std::to_string(k.ids[0]) + "," +
               std::to_string(k.ids[1]) + "," + std::to_string(k.ids[2]));
  GameFixture g;
  g.open("machine" + std::to_string(k.machine), 100000);
  if (pending) g.t.store->setInt(profile::kMultiBoxVal, pending);
  cabinet& c = g.cab();
  if (doubled) c.timerObj->setShown(true);
  c.betAmount = k.bet;
  c.reel1Id = k.ids[0];
  c.reel2Id = k.ids[1];
  c.reel3Id = k.ids[2];
  // A highlight is recognised below by a second log line, so lines left over from opening the
  // machine would look like one.
  g.t.rt().log().clear();
  c.checkPayout();
  EXPECT_EQ(c.coinAnim->shownSelf(), k.coin);
  EXPECT_EQ(c.spinWheelActive, k.wheel);
  std::int32_t expected = k.win * (doubled ? 2 : 1) * (pending > 1 ? pending : 1);
  auto lines = g.t.logTexts();
  bool anyHighlight = lines.size() > 1;
  EXPECT_EQ(anyHighlight, expected > 0);
  if (expected > 0 && *k.highlight) {
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], k.highlight);
    std::string lit;
    // One letter for each highlight in reel order, so a dark reel 2 between two lit ones reads
    // TFT.
    for (Object* h : c.animSymbol) lit += h->shownSelf() ? 'T' : 'F';
    EXPECT_EQ(lit, k.lit);
  }
  // The win is paid at the end of its count, so the balance and the used-up multiplier can be
  // checked only after this wait.
  g.t.run(1.5);
  EXPECT_EQ(g.balance(), 100000 + expected);
  if (pending > 1) {
    EXPECT_EQ(g.t.store->getInt(profile::kMultiBoxVal), 1);
    EXPECT_EQ(c.uiMgr->multiValText->text().value, "");
  }
}

TEST(CabinetPayout, FirstMachineFamily) {
  // The rows but the last bet 10, so a win of 2700 is 270 times the bet. The last bets 3 and wins
  // 18, the same 6 times as 8, 5, 12, which shows the win scaling with the bet. Machine6 pays the
  // same stops differently: 0, 0, 9 gives 120 times there. A half id is logged cut to a whole
  // number, 3.5 as 3, but its highlight stays dark.
  const PayCase cases[] = {
      {1, {4, 7, 1}, 10, 100, false, false, "4<>7<>1", "TTT"},
      {1, {8, 5, 12}, 10, 60, false, false, "8<>5<>12", "TTT"},
      {1, {0, 0, 9}, 10, 2700, true, false, "0<>0<>9", "TTT"},
      {1, {0, 6, 0.5}, 10, 60, false, false, "0<>6<>0", "TTF"},
      {1, {2, 3, 1}, 10, 10, false, false, "2<>3<>1", "TTT"},
      {1, {6, 3.5, 9}, 10, 10, false, false, "6<>3<>9", "TFF"},
      {1, {0, 0, 8}, 10, 0, false, true, "", ""},
      {1, {9, 9, 8}, 10, 0, false, true, "", ""},
      {1, {0, 0, 0}, 10, 1000, true, false, "0<>0<>0", "TTT"},
      {1, {0, 0, 0.5}, 10, 0, false, false, "", ""},
      {1, {0, 0.5, 0.5}, 10, 0, false, false, "", ""},
      {1, {6, 6, 2}, 10, 20, false, false, "6<>6<>2", "TTF"},
      {1, {1, 2, 3}, 10, 10, false, false, "1<>2<>3", "TTT"},
      {6, {0, 0, 9}, 10, 1200, true, false, "0<>0<>9", "TTT"},
      {6, {0, 9, 9}, 10, 600, true, false, "0<>9<>9", "TTT"},
      // Reel 3 on 8 would show picture 8, which machine1 never highlights.
      {1, {3, 5, 12}, 3, 18, false, false, "3<>5<>12", "TTT"},
  };
  for (const auto& k : cases) checkCase(k);
}

TEST(CabinetPayout, MachinesTwoAndFive) {
  // The bet is 1, so the win column is the multiplier itself. Some stops run on both machines to
  // tell them apart: 0, 1, 6 pays twice as much on machine5, while 0, 0, 1 pays 225 on both but
  // shows the coins on machine2 only. Id 6 reads as picture 4 on reels 1 and 2, and as 6 on reel
  // 3.
  const PayCase cases[] = {
      {2, {0, 1, 6}, 1, 3750, true, false, "0<>1<>6", "TTT"},
      {5, {0, 1, 6}, 1, 7500, true, false, "0<>1<>6", "TTT"},
      {2, {6, 6, 6}, 1, 300, false, false, "4<>4<>6", "TTT"},
      {5, {6, 6, 6}, 1, 600, false, false, "4<>4<>6", "TTT"},
      {2, {7, 2, 2}, 1, 4, false, false, "2<>2<>2", "TTT"},
      {2, {7, 7, 7}, 1, 0, false, true, "", ""},
      {2, {3, 0.5, 6}, 1, 100, false, false, "3<>0<>6", "TFT"},
      {2, {3, 5, 0.5}, 1, 1, false, false, "3<>5<>0", "TFF"},
      {2, {0, 0, 6}, 1, 100, true, false, "0<>0<>6", "TTT"},
      {2, {0, 0, 1}, 1, 225, true, false, "0<>0<>1", "TTT"},
      {5, {0, 0, 1}, 1, 225, false, false, "0<>0<>1", "TTT"},
      {5, {0, 0.5, 6}, 1, 0, false, false, "", ""},
  };
  for (const auto& k : cases) checkCase(k);
}

TEST(CabinetPayout, MachinesThreeEightAndSeven) {
  // Stops shared between machines show where their rules part: 6, 0, 6 pays 20 on machine3 and
  // nothing on machine8, and 0, 6, 6 pays 50 on machine8 but 120 on machine7. On machine7 id 6
  // reads 4 on reel 1 and stays 6 on reel 2.
  const PayCase cases[] = {
      {3, {0, 0, 0}, 1, 120, true, false, "0<>0<>0", "TTT"},
      {3, {6, 6, 6}, 1, 40, false, false, "6<>6<>6", "TTT"},
      {3, {0, 6, 3}, 1, 450, false, false, "0<>6<>3", "TFT"},
      {3, {0, 0, 3}, 1, 432, false, false, "0<>0<>3", "TTT"},
      {3, {6, 0, 6}, 1, 20, false, false, "6<>0<>6", "TTT"},  // no class 3: all lit
      {3, {7, 7, 3}, 1, 1, false, false, "2<>2<>3", "FFT"},
      {8, {6, 0, 6}, 1, 0, false, false, "", ""},
      {8, {0, 6, 6}, 1, 50, false, false, "0<>6<>6", "TTT"},
      {8, {6, 6, 6}, 1, 80, true, false, "6<>6<>6", "TTT"},
      {8, {0, 6, 5}, 1, 36, false, false, "0<>6<>5", "TTT"},
      {7, {0, 6, 6}, 1, 120, false, false, "0<>6<>6", "TTT"},
      {7, {1, 6, 6}, 1, 120, false, false, "1<>6<>6", "TTT"},
      {7, {0, 0, 6}, 1, 70, true, false, "0<>0<>6", "TTT"},
      {7, {0, 6, 0}, 1, 50, true, false, "0<>6<>0", "TTT"},
      {7, {6, 6, 0}, 1, 24, false, false, "4<>6<>0", "TTT"},
      {7, {3, 6, 3}, 1, 9, false, false, "3<>6<>3", "TFT"},
  };
  for (const auto& k : cases) checkCase(k);
}

TEST(CabinetPayout, MachineFour) {
  // The logged picture depends on the reel: reel 2 on 8 reads 9, whereas reel 1 on 8 reads 2. A
  // reel that stays dark is still logged, like the 7 in 2<>2<>7.
  const PayCase cases[] = {
      {4, {0, 0, 0}, 1, 100, true, false, "0<>10<>0", "TTT"},
      {4, {0, 8, 0}, 1, 20, true, false, "0<>9<>0", "TTT"},
      {4, {0, 6, 0}, 1, 40, true, false, "0<>6<>0", "TTT"},
      {4, {0, 1, 0}, 1, 60, false, false, "0<>1<>0", "TTT"},
      {4, {0, 6, 1}, 1, 300, true, false, "0<>6<>1", "TTT"},
      {4, {1, 0, 1}, 1, 375, true, false, "1<>10<>1", "TTT"},
      {4, {1, 7, 1}, 1, 8, false, false, "1<>7<>1", "TTT"},
      {4, {8, 2, 7}, 1, 2, false, false, "2<>2<>7", "TTF"},  // reel 3 never shows picture 7
      {4, {6, 4, 6}, 1, 4, false, false, "4<>4<>4", "TTT"},
      {4, {7, 8, 2}, 1, 10, false, false, "7<>9<>2", "TTT"},
      {4, {0, 2, 7}, 1, 2, false, false, "0<>2<>7", "TTF"},
      {4, {0, 3, 5}, 1, 4, false, false, "0<>3<>5", "TTF"},  // a 3: reel 3 on 5 goes dark
      {4, {3, 6, 5}, 1, 20, false, false, "3<>6<>5", "TTF"},
      {4, {1, 1, 8}, 1, 0, false, true, "", ""},
  };
  for (const auto& k : cases) checkCase(k);
}

TEST(CabinetPayout, DoublingAndThePendingMultiplier) {
  // The two factors multiply each other: 30 x 2 x 5 is 300, where adding them first would give
  // 210.
  const PayCase k{1, {1, 4, 7}, 3, 30, false, false, "1<>4<>7", "TTT"};
  checkCase(k, true, 0);   // 60
  checkCase(k, false, 5);  // 150, and the multiplier text is emptied
  checkCase(k, true, 5);   // 300
}

TEST(CabinetPayout, PendingMultiplierIsUsedUpByASpinThatWinsNothingOrOpensTheWheel) {
  // With 9 and 9 on the first two reels, 0.5 on the third wins nothing and 8 opens the wheel.
  for (float third : {0.5f, 8.0f}) {
    GameFixture g;
    g.open("machine1");
    g.t.store->setInt(profile::kMultiBoxVal, 7);
    cabinet& c = g.cab();
    c.reel1Id = 9;
    c.reel2Id = 9;
    c.reel3Id = third;
    c.checkPayout();
    // Used up in the transaction that pays the (here empty) win, at the end of its count.
    EXPECT_EQ(g.t.store->getInt(profile::kMultiBoxVal), 7) << "used up before the win it multiplied was paid";
    g.t.run(0.2);
    EXPECT_EQ(g.t.store->getInt(profile::kMultiBoxVal), 1);
  }
}

TEST(CabinetPayout, MachineSevenShowsReelTwosSpecialAsPictureSeven) {
  GameFixture g;
  g.open("machine7");
  cabinet& c = g.cab();
  // Reel 2's id goes in as 6, and machine7's cases above log it as 6, yet the sprite must be
  // anim[7]. The log line cannot show a wrong sprite, so the images are compared here.
  c.animateReels(3, 6, 3, true, true, true);
  EXPECT_EQ(c.animSymbol[1]->image().sprite, c.anim[7]);
  EXPECT_EQ(c.animSymbol[0]->image().sprite, c.anim[3]);
}

TEST(CabinetPayout, ReelThreesExcludedIndexDependsOnTheMachine) {
  struct Case {
    int machine;
    int id3;
    bool shown;
  } cases[] = {{1, 8, false}, {1, 7, true}, {6, 8, false}, {2, 7, false}, {2, 6, true}, {4, 7, false}, {4, 8, true}};
  for (const auto& k : cases) {
    GameFixture g;
    g.open("machine" + std::to_string(k.machine));
    cabinet& c = g.cab();
    // The three flags are true, so a dark reel 3 can come only from its index. That index need not
    // be the wheel's: on machine4 reel 3 on 8 opens the wheel, yet 7 is the one kept dark.
    c.animateReels(1, 1, k.id3, true, true, true);
    EXPECT_EQ(c.animSymbol[2]->shownSelf(), k.shown) << k.machine << " " << k.id3;
  }
}

}  // namespace
}  // namespace velmora
