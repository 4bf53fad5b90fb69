// The paytable screen of a machine: its rows read from the rule set, its odds from the par sheet.
//
// Nothing on the screen is written by hand: the sections, rows, multiples and coin marks are the
// very data that scoring reads, and the figures beside them are the exact enumeration of every
// stop combination, so the screen cannot disagree with what a spin pays. It stores nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/scene.h"

namespace velmora {

struct RuleSet;
struct Section;
struct Row;
struct ParSheet;

namespace paytable {

inline constexpr int kLinesPerColumn = 15;
inline constexpr int kColumnsPerPage = 2;

// One line of a column: a section's heading or one of its rows.
struct Line {
  enum class Kind { Section, Row };
  Kind kind = Kind::Row;
  int section = -1;  // index into the paytable
  int row = -1;      // index into the section's rows; -1 for a heading
  std::string label;
  bool continued = false;  // a heading repeated at the top of a column
  // Row: the symbols it names. Heading of a section with columns: one picture per column.
  std::vector<std::string> pictures;
  std::vector<int> multiples;  // row: one, or one per column
  bool coin = false;
  int pictureSlots = 0;  // the most pictures of any row of the section, for lining labels up
};

using Column = std::vector<Line>;
using Page = std::vector<Column>;

// The machine's figures, exact from the enumeration of its stop combinations.
struct Figures {
  std::int64_t combinations = 0;
  std::int64_t totalMultiple = 0;
  std::int64_t paying = 0;
  std::int64_t wheel = 0;
  int topMultiple = 0;          // the largest multiple that some combination pays
  std::int64_t topHits = 0;     // combinations that pay it
  std::string topLabel;         // the row that pays it (the first, where several do)
  std::string returnText;       // "97.34%"
  std::string returnFraction;   // "17,106 / 17,576"
  std::string hitText;          // "32.15%"
  std::string hitOdds;          // "1 in 3.11"
  std::string topOdds;          // "1 in 17,576"
  std::string wheelOdds;        // "1 in 26", or "" for a machine without a wheel stop hit
};

// A symbol of the legend: the class number the row labels use, and its picture.
struct LegendEntry {
  std::string text;  // "0", or "6 (reel 3)" where the class looks different on other reels
  std::string picture;
};

struct Layout {
  std::vector<Page> pages;
  Figures figures;
  std::vector<LegendEntry> legend;
};

// The pictures of the symbols a row names: the specials its section takes away, then what the
// row asks of the rest. A gap shows as "sym_blank"; "anything" shows nothing.
std::vector<std::string> rowPictures(const RuleSet& rules, const Section& section, const Row& row);
// The picture of a whole class as the reels show it, looked for on the given reels first.
std::string classPicture(const RuleSet& rules, int cls, unsigned reels);
Figures figures(const RuleSet& rules, const ParSheet& sheet);
std::vector<LegendEntry> legend(const RuleSet& rules);
// Every section and row in paytable order, cut into columns of linesPerColumn and pages of
// two columns. A heading never ends a column; a section cut by a column is headed again.
Layout layout(const RuleSet& rules, int linesPerColumn = kLinesPerColumn);
// "1,234.57": fixed decimals with thousands separated.
std::string fixed(double value, int decimals);
// "1 in 17,576", or "1 in 3.11" when the ratio is not whole.
std::string oneIn(std::int64_t combinations, std::int64_t hits);

}  // namespace velmora::paytable

// The screen's controller: one page shown at a time; the back key or the close button ends it.
class paytableScreen : public Component {
 public:
  std::vector<Object*> pages;
  Object* pageText = nullptr;
  int page = 0;

  void start() override;
  // Modal: Left and Right turn the pages, every other key stops here but the back key, which
  // closes it and goes on, like the settings popup's: the cabinet sees it still open and stays.
  bool onKey(const KeyEvent& key) override;
  void nextPaytablePage();
  void previousPaytablePage();
  void closePaytable();

 private:
  void showPage();
};

// The stored screen of a machine (1 to 8), copied under the cabinet's object when opened.
Prefab paytablePrefab(int machine);

}  // namespace velmora
