// The paytable screen: every row as the rule set scores it, exact figures, pages, closing, no stored key.
#include "content/paytable_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "content/machine_scene.h"
#include "game_fixture.h"
#include "machines/par_sheet.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "content/paytable_words.h"
#include "platform/number_format.h"

namespace velmora {
namespace {

using testing::GameFixture;

std::vector<paytable::Line> allLines(const paytable::Layout& l) {
  std::vector<paytable::Line> out;
  for (const auto& page : l.pages)
    for (const auto& column : page)
      for (const auto& line : column) out.push_back(line);
  return out;
}

// The first row with the rule set's own label, and its section.
std::pair<const Section*, const Row*> rowLabelled(const RuleSet& rules, const std::string& label) {
  for (const Section& s : rules.paytable)
    for (const Row& r : s.rows)
      if (r.label == label) return {&s, &r};
  return {nullptr, nullptr};
}

class EveryMachine : public ::testing::TestWithParam<int> {};

// The screen reads what scoring reads: each listed row once, in order, with its own multiples
// and mark, in words; only the rows that pay nothing for "anything else" are left out.
TEST_P(EveryMachine, ListsEverySectionAndRowAsTheRuleSetHasThem) {
  const RuleSet& rules = ruleSet(GetParam());
  const paytable::Layout l = paytable::layout(rules);
  std::vector<std::pair<std::size_t, std::size_t>> want;
  for (std::size_t s = 0; s < rules.paytable.size(); ++s)
    for (std::size_t r = 0; r < rules.paytable[s].rows.size(); ++r)
      if (paytable::listed(rules.paytable[s].rows[r])) {
        want.emplace_back(s, r);
      } else {
        EXPECT_EQ(rules.paytable[s].rows[r].match.kind, RowMatcher::Kind::Anything);
      }
  std::size_t next = 0;
  std::set<int> headed;
  for (const paytable::Line& line : allLines(l)) {
    if (line.kind != paytable::Line::Kind::Row) {
      const Section& section = rules.paytable[static_cast<std::size_t>(line.section)];
      if (line.kind == paytable::Line::Kind::Section) {
        EXPECT_EQ(line.label, paytable::sectionWords(rules, section));
        if (!line.continued) {
          EXPECT_TRUE(headed.insert(line.section).second) << line.label << " headed twice";
        }
      }
      continue;
    }
    ASSERT_LT(next, want.size());
    const auto [s, r] = want[next++];
    const Section& section = rules.paytable[s];
    const Row& row = section.rows[r];
    EXPECT_EQ(line.section, static_cast<int>(s));
    EXPECT_EQ(line.row, static_cast<int>(r));
    EXPECT_EQ(line.label, paytable::rowWords(rules, section, row));
    EXPECT_EQ(line.multiples, row.multiples) << row.label;
    EXPECT_EQ(line.coin, row.coin) << row.label;
  }
  EXPECT_EQ(next, want.size());
  EXPECT_EQ(headed.size(), rules.paytable.size());
}

TEST_P(EveryMachine, ColumnsNeverEndOnAHeadingAndPagesHoldOneColumn) {
  const paytable::Layout l = paytable::layout(ruleSet(GetParam()));
  ASSERT_FALSE(l.pages.empty());
  for (const auto& page : l.pages) {
    ASSERT_EQ(page.size(), 1u);
    for (const auto& column : page) {
      ASSERT_FALSE(column.empty());
      EXPECT_LE(column.size(), static_cast<std::size_t>(paytable::kLinesPerColumn));
      EXPECT_EQ(column.front().kind, paytable::Line::Kind::Section) << "a column starts with its section's heading";
      EXPECT_EQ(column.back().kind, paytable::Line::Kind::Row);
    }
  }
}

// The figures are the enumeration's, with the top award found independently here.
TEST_P(EveryMachine, FiguresAreThoseOfTheParSheet) {
  const RuleSet& rules = ruleSet(GetParam());
  const ParSheet sheet = parSheet(rules);
  const paytable::Figures f = paytable::figures(rules, sheet);
  EXPECT_EQ(f.combinations, static_cast<std::int64_t>(rules.stopCount) * rules.stopCount * rules.stopCount);
  EXPECT_EQ(f.totalMultiple, sheet.totalMultiple);
  EXPECT_EQ(f.paying, sheet.paying);
  EXPECT_EQ(f.returnText, paytable::fixed(100.0 * sheet.baseReturn(), 1) + " %");
  EXPECT_EQ(f.returnFraction, formatN0(sheet.totalMultiple) + " / " + formatN0(sheet.combinations));

  int top = 0;
  std::int64_t hits = 0;
  for (std::size_t s = 0; s < rules.paytable.size(); ++s)
    for (std::size_t r = 0; r < rules.paytable[s].rows.size(); ++r)
      for (std::size_t c = 0; c < rules.paytable[s].rows[r].multiples.size(); ++c) {
        const int m = rules.paytable[s].rows[r].multiples[c];
        const std::int64_t h = sheet.sections[s].rowHits[r][c];
        if (h == 0) continue;
        if (m > top) top = m, hits = 0;
        if (m == top) hits += h;
      }
  EXPECT_EQ(f.topMultiple, top);
  EXPECT_EQ(f.topHits, hits);
  EXPECT_EQ(f.topOdds, paytable::oneIn(sheet.combinations, hits));
  EXPECT_EQ(f.wheel, sheet.wheel);
  EXPECT_GT(sheet.wheel, 0);
  EXPECT_EQ(f.wheelOdds, paytable::oneIn(sheet.combinations, sheet.wheel));
}

// Every picture the screen names is a picture the reels show (or the blank), with art behind it.
TEST_P(EveryMachine, PicturesAreReelPicturesWithArt) {
  const RuleSet& rules = ruleSet(GetParam());
  std::set<std::string> onReels{"sym_blank"};
  for (int r = 0; r < kReels; ++r)
    for (HalfId id = 0; id < rules.stopCount; id += 2) onReels.insert(reelSymbolSprite(rules, r, id));
  const paytable::Layout l = paytable::layout(rules);
  std::set<std::string> used;
  for (const auto& line : allLines(l)) used.insert(line.pictures.begin(), line.pictures.end());
  for (const std::string& p : used) {
    EXPECT_TRUE(onReels.count(p)) << p;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(VELMORA_SOURCE_DIR) / "src/content/art" / (p + ".svg"))) << p;
  }
}

// The names players read are the words of the pictures the reels show, stop by stop.
TEST_P(EveryMachine, NamesSymbolsAsTheirPicturesShowThem) {
  const std::map<std::string, std::string> shows = {
      {"sym_seven", "7"},       {"sym_bar", "bar"},         {"sym_bar2", "double bar"}, {"sym_bar3", "triple bar"},
      {"sym_cherry", "cherry"}, {"sym_diamond", "diamond"}, {"sym_bell", "bell"},       {"sym_star", "star"},
      {"sym_melon", "melon"},   {"sym_plum", "plum"},       {"sym_crown", "crown"},
  };
  const RuleSet& rules = ruleSet(GetParam());
  for (int r = 0; r < kReels; ++r)
    for (HalfId id = 0; id < rules.stopCount; id += 2) {
      const std::string sprite = reelSymbolSprite(rules, r, id);
      if (sprite == "sym_wheel") continue;
      const SymbolName* name = symbolName(rules, classOf(rules, r, id).value, static_cast<ReelMask>(1u << r));
      ASSERT_NE(name, nullptr) << "reel " << r + 1 << " id " << id;
      ASSERT_TRUE(shows.count(sprite)) << sprite;
      EXPECT_EQ(name->name, shows.at(sprite)) << "reel " << r + 1 << " id " << id / 2;
    }
}

INSTANTIATE_TEST_SUITE_P(Machines, EveryMachine, ::testing::Range(1, kMachineCount + 1));

struct PictureCase {
  int machine;
  std::string row;
  std::vector<std::string> pictures;
};

// What a row names, drawn as the reels draw it.
TEST(PaytableRows, NameTheirSymbolsAsPictures) {
  const std::vector<PictureCase> cases = {
      {1, "two 0 + 9", {"sym_seven", "sym_seven", "sym_diamond"}},
      {1, "two 0 + a gap", {"sym_seven", "sym_seven", "sym_blank"}},
      {1, "0 + two of 1, 2, 3", {"sym_seven", "sym_bar3", "sym_bar2", "sym_bar"}},
      {1, "0 + at least one 6", {"sym_seven", "sym_cherry"}},
      {1, "anything else", {}},
      // The reel-3 6 of machine2 stands on reel 3 only: it is drawn last.
      {2, "two 1 + 6", {"sym_diamond", "sym_diamond", "sym_star"}},
      // machine7's two 6s look different: the reel-2 one is its own picture.
      {7, "0 + both 6", {"sym_seven", "sym_crown", "sym_star"}},
      // machine4's reel-2 special is in the column headings, not the row.
      {4, "0 + special + 1", {"sym_seven", "sym_diamond"}},
      {4, "two 0 + 10", {"sym_seven", "sym_seven", "sym_crown"}},
      // machine8 pays the 0 on reel 1 only; the picture is the same seven.
      {8, "two 6 + 0 on reel 1", {"sym_star", "sym_star", "sym_seven"}},
  };
  for (const PictureCase& c : cases) {
    const RuleSet& rules = ruleSet(c.machine);
    const auto [s, r] = rowLabelled(rules, c.row);
    ASSERT_NE(r, nullptr) << "machine" << c.machine << " has no row " << c.row;
    EXPECT_EQ(paytable::rowPictures(rules, *s, *r), c.pictures) << "machine" << c.machine << " " << c.row;
  }
}

// machine4's columns say what they mean: the middle reel's symbol picks the column.
TEST(PaytableRows, ColumnCaptionsNameTheMiddleReelsSymbols) {
  const paytable::Layout l = paytable::layout(ruleSet(4));
  int captions = 0;
  for (const auto& line : allLines(l))
    if (line.kind == paytable::Line::Kind::Columns && !line.continued) {
      ++captions;
      EXPECT_EQ(line.pictures, (std::vector<std::string>{"sym_crown", "sym_star", "sym_plum"})) << line.label;
      EXPECT_EQ(line.columnNames, (std::vector<std::string>{"crown", "star", "plum"}));
      EXPECT_EQ(line.label, "the symbol on the middle reel picks the column:");
    }
  EXPECT_EQ(captions, 2);
}

struct WordsCase {
  int machine;
  std::string row;  // the rule set's own label
  std::string words;
};

// What a player reads for a row: counts and names, never a class number.
TEST(PaytableRows, ReadAsAPayLine) {
  const std::vector<WordsCase> cases = {
      {1, "three 0", "three 7s"},
      {1, "two 0 + 9", "two 7s + one diamond"},
      {1, "two 0 + a gap", "two 7s + one blank"},
      {1, "0 + two 9", "one 7 + two diamonds"},
      {1, "0 + two of 1, 2, 3", "one 7 + two different bars"},
      // "at least one" after the row of two: what is left is one.
      {1, "0 + at least one 6", "one 7 + one cherry"},
      {1, "1, 2 and 3", "three different bars"},
      // Three cherries are three of a kind, a section of their own.
      {1, "at least two 6", "two cherries"},
      {1, "exactly one 6", "one cherry"},
      {2, "two 1 + 6", "two diamonds + one star"},
      {2, "2, 4 and 5", "one bar + one bell + one triple bar"},
      {3, "0 + two of 2, 4, 5", "one 7 + two different of bar, bell and triple bar"},
      {7, "0 + both 6", "one 7 + one crown + one star"},
      {8, "two 6 + 0 on reel 1", "two stars + one 7 on the left reel"},
      {8, "two 6 + 0 on reel 2 or 3", "two stars + one 7 on the middle or right reels"},
      {4, "0 + special + 1", "one 7 + one diamond"},
      {4, "all of 1, 7", "any mix of diamonds and melons"},
      {4, "0 + 1 and 7", "one 7 + one diamond + one melon"},
  };
  for (const WordsCase& c : cases) {
    const RuleSet& rules = ruleSet(c.machine);
    const auto [s, r] = rowLabelled(rules, c.row);
    ASSERT_NE(r, nullptr) << "machine" << c.machine << " has no row " << c.row;
    EXPECT_EQ(paytable::rowWords(rules, *s, *r), c.words) << "machine" << c.machine << " " << c.row;
  }
  // A column's symbol is named where one column is meant (the top award's words).
  const Section& columns = ruleSet(4).paytable[2];
  EXPECT_EQ(paytable::rowWords(ruleSet(4), columns, columns.rows[0], 0), "one 7 + one diamond + one crown");
  EXPECT_EQ(paytable::sectionWords(ruleSet(4), columns), "one 7, one star, plum or crown, paid by the middle reel:");
  EXPECT_EQ(paytable::sectionWords(ruleSet(7), ruleSet(7).paytable[3]), "one 7, one crown, no stars");
}

struct NumberCase {
  double value;
  int decimals;
  std::string text;
};

TEST(PaytableNumbers, FixedDecimalsWithThousands) {
  const std::vector<NumberCase> cases = {
      {0, 2, "0.00"},          {106.8003, 2, "106.80"}, {1234567.891, 1, "1,234,567.9"},
      {0.005, 2, "0.01"},      {-2.5, 1, "-2.5"},       {99.999, 2, "100.00"},
      {5858.666, 0, "5,859"},  {std::numeric_limits<double>::infinity(), 2, "-"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(paytable::fixed(c.value, c.decimals), c.text) << c.value;
  // Odds in whole spins, rounded.
  EXPECT_EQ(paytable::oneIn(17576, 3), "1 in 5,859");
  EXPECT_EQ(paytable::oneIn(3375, 225), "1 in 15");
  EXPECT_EQ(paytable::oneIn(17576, 3971), "1 in 4");
  EXPECT_EQ(paytable::oneIn(10, 9), "1 in 1");
  EXPECT_EQ(paytable::oneIn(3375, 0), "never");
}

// ---- the screen in a machine scene ----------------------------------------------------------

// Records every key written, so that a test can say the screen wrote none.
class RecordingStore final : public KeyValueStore {
 public:
  std::int32_t getInt(std::string_view key, std::int32_t def) override {
    auto it = ints.find(std::string(key));
    return it == ints.end() ? def : it->second;
  }
  std::string getText(std::string_view key, std::string_view def) override {
    auto it = texts.find(std::string(key));
    return it == texts.end() ? std::string(def) : it->second;
  }
  bool setInt(std::string_view key, std::int32_t value) override {
    written.emplace_back(key);
    ints[std::string(key)] = value;
    return true;
  }
  bool setText(std::string_view key, std::string_view value) override {
    written.emplace_back(key);
    texts[std::string(key)] = std::string(value);
    return true;
  }
  bool update(const Change& change) override {
    change(*this);
    return true;
  }
  std::map<std::string, std::int32_t> ints;
  std::map<std::string, std::string> texts;
  std::vector<std::string> written;
};

struct PaytableScreenTest : ::testing::Test {
  GameFixture g;
  void SetUp() override {
    g.open("machine7");
    g.t.run(1);  // the banner is answered: the back key may leave from here on
  }
  Object* screen() { return g.cab().paytablePage.lock().get(); }
  paytableScreen& controller() { return *screen()->getComponent<paytableScreen>(); }
  int shownPage() {
    int shown = -1;
    for (std::size_t i = 0; i < controller().pages.size(); ++i)
      if (controller().pages[i]->shownSelf()) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = static_cast<int>(i);
      }
    return shown;
  }
};

TEST_F(PaytableScreenTest, OpensUnderTheCabinetOnce) {
  g.tap("openPaytable");
  ASSERT_NE(screen(), nullptr);
  EXPECT_EQ(screen()->parent(), &g.cab().object());
  Object* first = screen();
  openPaytable(g.cab());  // a second press while it is open
  g.t.frame();
  EXPECT_EQ(screen(), first);
  int copies = 0;
  for (const auto& child : g.cab().object().children()) copies += child->name() == "paytablePage";
  EXPECT_EQ(copies, 1);
}

TEST_F(PaytableScreenTest, TheBackKeyClosesItAndStaysInTheMachine) {
  g.tap("openPaytable");
  g.t.rt().queueBackKey();
  g.t.frame();
  EXPECT_EQ(screen(), nullptr);
  g.t.run(0.5);
  EXPECT_EQ(g.t.scene().name(), "machine7");
  g.t.rt().queueBackKey();  // with the screen gone, the back key leaves again
  g.t.run(0.5);
  EXPECT_EQ(g.t.scene().name(), "lobby");
}

TEST_F(PaytableScreenTest, TheCloseButtonClosesIt) {
  g.tap("openPaytable");
  g.t.rt().queueTap(*screen()->findChild("closePaytable"));
  g.t.frame();
  EXPECT_EQ(screen(), nullptr);
  EXPECT_TRUE(g.cab().spinBtn->button().interactable);
}

// Behind the screen the keys play nothing: no spin, no bet change; closed, they play again.
TEST_F(PaytableScreenTest, KeysDoNotPlayBehindIt) {
  g.tap("openPaytable");
  const std::int32_t before = g.balance();
  for (const char* key : {"space", "space-up", "right", "m"}) {
    g.t.rt().queueKey(key);
    g.t.frame();
  }
  EXPECT_EQ(g.balance(), before);
  EXPECT_EQ(g.cab().betAmount, 3);
  EXPECT_FALSE(g.cab().reelsTurning());
  g.t.rt().queueBackKey();
  g.t.frame();
  g.t.rt().queueKey("space");
  g.t.frame();
  g.t.rt().queueKey("space-up");
  g.t.frame();
  EXPECT_TRUE(g.cab().reelsTurning());
  EXPECT_EQ(g.balance(), before - 3);
}

TEST_F(PaytableScreenTest, PagesStepOneAtATimeWithinTheirEnds) {
  g.tap("openPaytable");
  const int pages = static_cast<int>(controller().pages.size());
  ASSERT_GT(pages, 1) << "machine7's paytable is the longest";
  Object& next = *screen()->findChild("nextPaytablePage");
  Object& previous = *screen()->findChild("previousPaytablePage");
  EXPECT_EQ(shownPage(), 0);
  EXPECT_FALSE(previous.button().interactable);
  for (int p = 1; p < pages; ++p) {
    g.t.rt().queueTap(next);
    g.t.frame();
    EXPECT_EQ(shownPage(), p);
    EXPECT_EQ(screen()->findChild("pageText")->text().value,
              "PAGE " + std::to_string(p + 1) + " / " + std::to_string(pages));
  }
  EXPECT_FALSE(next.button().interactable);
  controller().nextPaytablePage();  // past the end: stays
  EXPECT_EQ(shownPage(), pages - 1);
  g.t.rt().queueTap(previous);
  g.t.frame();
  EXPECT_EQ(shownPage(), pages - 2);
  EXPECT_TRUE(next.button().interactable);
}

// Through the real scene: every row on every page reads as words (no number but the 7), and
// shows the rule set's multiples and their credits at the bet the player has chosen.
class PaytableOnScreen : public ::testing::TestWithParam<int> {};

TEST_P(PaytableOnScreen, RowsReadAsWordsWithTheRuleSetsMultiplesAndCredits) {
  const int machine = GetParam();
  GameFixture g;
  g.open("machine" + std::to_string(machine));
  g.tap("betOneBtn");  // 3 -> 10
  ASSERT_EQ(g.cab().betAmount, 10);
  g.tap("openPaytable");
  Object& screen = *g.cab().paytablePage.lock();
  const RuleSet& rules = ruleSet(machine);
  std::vector<const Row*> want;
  for (const Section& s : rules.paytable)
    for (const Row& r : s.rows)
      if (paytable::listed(r)) want.push_back(&r);
  std::size_t next = 0;
  for (Object* page : screen.getComponent<paytableScreen>()->pages)
    for (const auto& column : page->children())
      for (const auto& line : column->children()) {
        if (line->name() != "row") continue;
        ASSERT_LT(next, want.size());
        const Row& row = *want[next++];
        const std::string words = line->findChild("label")->text().value;
        std::istringstream tokens(words);
        for (std::string w; tokens >> w;)
          if (w.find_first_of("0123456789") != std::string::npos) {
            EXPECT_TRUE(w == "7" || w == "7s") << "machine" << machine << ": \"" << words << "\" (" << row.label << ")";
          }
        std::vector<std::string> multiples, credits;
        for (const auto& part : line->children()) {
          if (part->name() == "multiple") multiples.push_back(part->text().value);
          if (part->name() == "credits") credits.push_back(part->text().value);
        }
        std::vector<std::string> wantMultiples, wantCredits;
        for (int m : row.multiples) {
          wantMultiples.push_back(formatPlain(m) + "x");
          wantCredits.push_back(formatN0(std::int64_t{m} * 10));
        }
        EXPECT_EQ(multiples, wantMultiples) << row.label;
        EXPECT_EQ(credits, wantCredits) << row.label;
      }
  EXPECT_EQ(next, want.size());
}

INSTANTIATE_TEST_SUITE_P(Machines, PaytableOnScreen, ::testing::Range(1, kMachineCount + 1));

// "How to play" is a page of the screen: the back key returns from it to the rows, then closes.
TEST_F(PaytableScreenTest, HowToPlayOpensFromItAndTheBackKeyReturns) {
  g.tap("openPaytable");
  g.tap("openHowToPlay");
  EXPECT_TRUE(controller().showingHowToPlay);
  EXPECT_EQ(shownPage(), -1);
  EXPECT_TRUE(screen()->findChild("howToPlay")->shownSelf());
  EXPECT_FALSE(screen()->findChild("figures")->shownSelf());
  g.t.rt().queueKey("right");  // no page turns behind it
  g.t.frame();
  g.t.rt().queueBackKey();
  g.t.frame();
  ASSERT_NE(screen(), nullptr);
  EXPECT_FALSE(controller().showingHowToPlay);
  EXPECT_EQ(shownPage(), 0);
  g.tap("openHowToPlay");
  g.tap("closeHowToPlay");
  EXPECT_EQ(shownPage(), 0);
  g.t.rt().queueBackKey();
  g.t.frame();
  EXPECT_EQ(screen(), nullptr);
  g.t.run(0.5);
  EXPECT_EQ(g.t.scene().name(), "machine7");
}

TEST(PaytableSinglePage, HidesItsPageControls) {
  GameFixture g;
  g.open("machine1");
  g.tap("openPaytable");
  Object& screen = *g.cab().paytablePage.lock();
  auto& controller = *screen.getComponent<paytableScreen>();
  ASSERT_GT(controller.pages.size(), 1u);
  controller.pages.back()->setShown(false);
  controller.pages.resize(1);  // a paytable of one page
  controller.nextPaytablePage();
  controller.closeHowToPlay();
  EXPECT_FALSE(screen.findChild("nextPaytablePage")->shownSelf());
  EXPECT_FALSE(screen.findChild("previousPaytablePage")->shownSelf());
  EXPECT_FALSE(screen.findChild("pageText")->shownSelf());
}

TEST(PaytableStore, OpeningPagingAndClosingWriteNothing) {
  auto store = std::make_shared<RecordingStore>();
  Runtime rt(RuntimeParts{store, std::make_shared<SeededRandom>(3), std::make_shared<SettableWallClock>(1767225600, 0),
                          std::make_shared<SilentAudio>()});
  registerScenes(rt);
  profile::applyFirstRunDefaults(*store);
  rt.loadSceneNow("machine4");
  for (int i = 0; i < 30; ++i) rt.frame(1.0 / 60);
  store->written.clear();
  Object& cabObj = *rt.scene()->find("machine");
  auto& cab = *cabObj.getComponent<cabinet>();
  rt.queueTap(*rt.scene()->find("openPaytable"));
  rt.frame(1.0 / 60);
  Object& screen = *cab.paytablePage.lock();
  rt.queueTap(*screen.findChild("nextPaytablePage"));
  rt.frame(1.0 / 60);
  rt.queueTap(*screen.findChild("closePaytable"));
  for (int i = 0; i < 10; ++i) rt.frame(1.0 / 60);
  EXPECT_TRUE(cab.paytablePage.expired());
  EXPECT_TRUE(store->written.empty()) << store->written.front();
}

}  // namespace
}  // namespace velmora
