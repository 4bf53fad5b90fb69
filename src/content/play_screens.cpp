// The statistics and history screens: their rows from the store, read when they open.
#include "content/play_screens.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "content/machine_scene.h"
#include "content/play_statistics.h"
#include "content/widgets.h"
#include "machines/rule_sets.h"
#include "platform/number_format.h"
#include "platform/component.h"
#include "platform/runtime.h"

namespace velmora {

using namespace content;

namespace {

constexpr Color kGold{1, 0.84f, 0.3f, 1};
constexpr Color kPale{1, 0.97f, 0.88f, 1};

// Keys stay on the screen; the back key closes it (and goes no further: the popup below stays),
// Left and Right turn its pages.
class recordsScreen : public Component {
 public:
  // Filled by the history screen only. The statistics screen leaves it empty, and turn then does
  // nothing.
  std::vector<Object*> pages;
  Object* pageText = nullptr;
  bool onKey(const KeyEvent& key) override {
    // Key releases stop here as well, so the popup below does not see half of a key press.
    if (!key.down) return true;
    if (key.key == Key::Back) object().destroy();
    if (key.key == Key::Left) turn(-1);
    if (key.key == Key::Right) turn(1);
    return true;
  }
  void turn(int by) {
    if (pages.empty()) return;
    const int n = static_cast<int>(pages.size());
    // Adding n keeps the sum from going negative: from page 0 of 3, a step of -1 gives (0 - 1 + 3)
    // % 3 = 2, the last page. This holds for steps no larger than the number of pages.
    page_ = (page_ + by + n) % n;
    for (int i = 0; i < n; ++i) pages[static_cast<std::size_t>(i)]->setShown(i == page_);
    if (pageText) pageText->setText(std::to_string(page_ + 1) + " / " + std::to_string(n));
  }

 private:
  int page_ = 0;
};

// Builds "c0", "c1" and so on, so a cell's name gives its column in both screens.
std::string cellName(std::size_t column) { return std::to_string(column).insert(0, 1, 'c'); }

Object& cell(Object& row, const std::string& name, const std::string& value, float left, float right, float size,
             Color color, TextAlign align = TextAlign::Left) {
  // The box is placed by its centre and given the full width between the edges, so that alignment
  // works inside the column. Edges of -381 and -284 give a centre of -332.5 and a width of 97.
  Object& t = text(row, name, value, {(left + right) / 2, 0, 0}, size, right - left);
  t.text().align = align;
  t.text().color = color;
  return t;
}

// Builds what both screens share: backdrop, title and close button. The component is handed back
// through screen, and it belongs to the returned root, so the pointer is good only as long as that
// object lives.
ObjectPtr screenRoot(Scene& scene, const std::string& name, const std::string& title, recordsScreen*& screen) {
  ObjectPtr root = scene.makeObject(name);
  root->setSize(kScreen);
  root->image().sprite = "paytableBackdrop";
  root->button();  // presses stay on the screen
  screen = &root->addComponent<recordsScreen>();
  text(*root, "title", title, {0, 322, 0}, 34, 900).text().color = kGold;
  // The handler keeps a plain pointer because root itself is handed to the caller.
  Object* self = root.get();
  button(*root, "closeRecords", "buttonClose", {590, 318, 0}, {64, 64}, "X").button().onClick.push_back([self] {
    self->destroy();
  });
  return root;
}

std::string localText(Runtime& rt, std::int64_t utcMs) {
  const std::int64_t utc = utcMs / 1000;
  // The zone offset is added by hand and gmtime_r then only splits the result; localtime_r would
  // shift it a second time. The offset is the one in force at the moment of the spin, so old spins
  // keep their own clock time. With an offset of 3600, 22:30 UTC reads 23:30.
  const std::time_t local = static_cast<std::time_t>(utc + rt.wallClock().offsetAt(utc));
  std::tm tm{};
  gmtime_r(&local, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

}  // namespace

// The store is read inside the returned function, so each opening builds its rows from the figures
// of that moment.
Prefab statisticsPrefab() {
  return [](Scene& scene) -> ObjectPtr {
    recordsScreen* screen = nullptr;
    ObjectPtr root = screenRoot(scene, "statisticsPage", "STATISTICS", screen);
    const std::vector<MachineStatistics> stats = playStatistics(scene.runtime().store());
    const char* heads[] = {"MACHINE", "SPINS", "BET", "WON", "LARGEST", "WHEELS", "BOXES", "RETURN", "EXACT", "TIME"};
    // Eleven edges bound ten columns: column i runs from edge i to edge i + 1, less 4 units on
    // either side. A new column needs a heading, an edge and a value in the same place.
    const float edges[] = {-625, -385, -280, -165, -50, 65, 158, 235, 355, 475, 600};
    auto row = [&](const std::string& name, float y, const std::vector<std::string>& values, Color color, float size) {
      Object& r = root->addChild(name);
      r.setLocalPosition({0, y, 0});
      for (std::size_t i = 0; i < values.size(); ++i)
        cell(r, cellName(i), values[i], edges[i] + 4, edges[i + 1] - 4, size, color,
             i == 0 ? TextAlign::Left : TextAlign::Right);
    };
    row("heads", 250, {heads, heads + 10}, kGold, 18);
    float y = 200;
    for (const MachineStatistics& m : stats) {
      const PlayTotals& t = m.totals;
      // Machine 0 marks the sum over the machines: its row is named "total" and drawn in gold.
      row(t.machine ? "machine" + std::to_string(t.machine) : "total", y,
          {m.name, countWords(t.spins), countWords(t.bet), countWords(t.won + t.wheelPrizes), countWords(t.largestWin),
           countWords(t.wheels), countWords(t.boxGames), returnWords(m.returnSoFar, t.bet),
           returnWords(m.exactReturn, t.bet), durationWords(t.msPlayed)},
          t.machine ? kPale : kGold, 18);
      // Eight machines and a total put the ninth row at 200 - 8 * 48 = -184, clear of the notes
      // that begin at -285.
      y -= 48;
    }
    if (stats.empty()) text(*root, "none", "No spins played yet", {0, 100, 0}, 28, 800).text().color = kPale;
    text(*root, "note", "WON counts spin wins and wheel prizes; RETURN is what came back of the credits bet,", {0, -285, 0},
         18, 1200)
        .text()
        .color = kPale;
    text(*root, "note2", "and EXACT what the machine pays back on average at the bets played.", {0, -312, 0}, 18, 1200)
        .text()
        .color = kPale;
    return root;
  };
}

Prefab historyPrefab() {
  return [](Scene& scene) -> ObjectPtr {
    recordsScreen* screen = nullptr;
    ObjectPtr root = screenRoot(scene, "historyPage", "THE LAST 100 SPINS", screen);
    // The button handlers below copy this pointer, since the local variables are gone by the time
    // a button is pressed.
    recordsScreen* sp = screen;
    Runtime& rt = scene.runtime();
    SpinQuery query;
    // The title above says 100 as fixed text, so it has to change together with this constant.
    query.last = kHistoryScreenSpins;
    std::vector<SpinRecord> spins = rt.store().spins(query);
    const std::size_t count = spins.size();
    const float edges[] = {-620, -530, -330, -120, 0, 190, 330, 620};
    const char* heads[] = {"SPIN", "WHEN", "MACHINE", "BET", "STOPS", "WIN", "BALANCE"};
    Object& headRow = root->addChild("heads");
    headRow.setLocalPosition({0, 260, 0});
    for (std::size_t i = 0; i < 7; ++i)
      cell(headRow, cellName(i), heads[i], edges[i] + 4, edges[i + 1] - 4, 18, kGold,
           i == 4 ? TextAlign::Center : i < 3 ? TextAlign::Left : TextAlign::Right);
    // The newest first, ten a page.
    for (std::size_t shown = 0; shown < count; ++shown) {
      const std::size_t p = shown / kHistoryRowsPerPage;
      // Rows arrive in order, so p equals the number of pages just when the first row of a new
      // page comes. With ten rows a page, the eleventh spin has p = 1 and creates "page2".
      if (p == sp->pages.size()) sp->pages.push_back(&root->addChild("page" + std::to_string(p + 1)));
      // The query's list ends with the newest spin, so it is read from the back: of 25 spins, the
      // first one shown is index 24.
      const SpinRecord& s = spins[count - 1 - shown];
      Object& r = sp->pages.back()->addChild("spin" + std::to_string(s.id));
      r.setLocalPosition({0, 205 - 48 * static_cast<float>(shown % kHistoryRowsPerPage), 0});
      // Guards the calls to ruleSet: a record with another machine number shows that number as its
      // name and gets no stop pictures.
      const bool known = s.machine >= 1 && s.machine <= 8;
      std::string win = formatN0(std::int64_t{s.win});
      // This replaces the amount, so it must come before the suffixes are added. A win of 50 with
      // multiplier 3 that was doubled reads "50 x3 2X".
      if (s.wheel) win = "WHEEL";
      if (s.multiplier > 1) win += " x" + std::to_string(s.multiplier);
      if (s.doubled) win += " 2X";
      // The empty fifth value keeps the others in line with their edges; the stop pictures take
      // its place.
      const std::vector<std::string> values{"#" + std::to_string(s.id), localText(rt, s.whenUtcMs),
                                            known ? ruleSet(s.machine).displayName : "machine " + std::to_string(s.machine),
                                            formatN0(std::int64_t{s.bet}), "", win, formatN0(std::int64_t{s.balanceAfter})};
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i == 4) continue;
        cell(r, cellName(i), values[i], edges[i] + 4, edges[i + 1] - 4, 19, kPale,
             i < 3 ? TextAlign::Left : TextAlign::Right);
      }
      for (int reel = 0; reel < 3 && known; ++reel) {
        const int stop = s.stops[static_cast<std::size_t>(reel)];
        std::string sprite = reelSymbolSprite(ruleSet(s.machine), reel, stop);
        if (sprite.empty()) sprite = "sym_blank";  // a gap between symbols
        // The column runs from 0 to 190, so the middle reel sits at its centre, 95, and the others
        // at 49 and 141. Pictures 42 wide at steps of 46 leave 4 between them.
        image(r, "stop" + std::to_string(reel + 1), sprite, {95.0f + 46.0f * static_cast<float>(reel - 1), 0, 0}, {42, 42});
      }
    }
    if (count == 0) text(*root, "none", "No spins played yet", {0, 100, 0}, 28, 800).text().color = kPale;
    // With a single page there are no buttons and pageText stays null, which turn allows for.
    if (sp->pages.size() > 1) {
      button(*root, "previousHistoryPage", "button_bet", {-300, -300, 0}, {200, 64}, "PREVIOUS").button().onClick.push_back([sp] {
        sp->turn(-1);
      });
      sp->pageText = &text(*root, "pageText", "", {0, -300, 0}, 24, 220);
      button(*root, "nextHistoryPage", "button_bet", {300, -300, 0}, {200, 64}, "NEXT").button().onClick.push_back([sp] {
        sp->turn(1);
      });
    }
    // Must come after the pages and pageText are set: a step of 0 shows the first page, hides the
    // others and writes "1 / n". Without it, the rows of every page would overlap at first.
    sp->turn(0);
    return root;
  };
}

}  // namespace velmora
