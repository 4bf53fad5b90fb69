// The paytable screen of a machine: its rows read from the rule set, its odds from the par sheet.
//
// Nothing on the screen is written by hand: the sections, rows, multiples and coin marks are the
// very data that scoring reads, in the words of the symbols' names (paytable_words.h), and the
// figures below them are the exact enumeration of every stop combination, so the screen cannot
// disagree with what a spin pays. A row that pays nothing for "anything else" is left out (the
// screen says that lines not listed pay nothing). A "How to play" page explains the features.
// It stores nothing.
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

inline constexpr int kLinesPerColumn = 14;
inline constexpr int kColumnsPerPage = 1;

// One line of a column: a section's heading, the captions of its columns, or one of its rows.
struct Line {
  enum class Kind { Section, Columns, Row };
  Kind kind = Kind::Row;
  int section = -1;  // index into the paytable
  int row = -1;      // index into the section's rows; -1 for a heading
  std::string label;       // in the player's words
  bool continued = false;  // a heading repeated at the top of a column
  // Row: the symbols it names. Captions of a section's columns: one picture per column.
  std::vector<std::string> pictures;
  std::vector<std::string> columnNames;  // captions: the symbol that picks each column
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
  std::string topLabel;         // the row that pays it, in words ("... and 1 more" for ties)
  std::string returnText;       // "97.3 %"
  std::string returnFraction;   // "17,106 / 17,576"
  std::string hitText;          // "32.15 %"
  std::string hitOdds;          // "1 in 3"
  std::string topOdds;          // "1 in 17,576"
  std::string wheelOdds;        // "1 in 26", or "" for a machine without a wheel stop hit
};

struct Layout {
  std::vector<Page> pages;
  Figures figures;
};

// The pictures of the symbols a row names: the specials its section takes away, then what the
// row asks of the rest. A gap shows as "sym_blank"; "anything" shows nothing.
std::vector<std::string> rowPictures(const RuleSet& rules, const Section& section, const Row& row);
// The picture of a whole class as the reels show it, looked for on the given reels first.
std::string classPicture(const RuleSet& rules, int cls, unsigned reels);
Figures figures(const RuleSet& rules, const ParSheet& sheet);
// Whether the screen lists a row: all but the rows that pay nothing for "anything else".
bool listed(const Row& row);
// Every section and listed row in paytable order, cut into columns of linesPerColumn and pages
// of kColumnsPerPage columns. A heading (with its column captions) never ends a column; a
// section cut by a column is headed again.
Layout layout(const RuleSet& rules, int linesPerColumn = kLinesPerColumn);
// "1,234.57": fixed decimals with thousands separated.
std::string fixed(double value, int decimals);
// "1 in 17,576": the ratio rounded to a whole number of spins (at least 1).
std::string oneIn(std::int64_t combinations, std::int64_t hits);

}  // namespace velmora::paytable

// The screen's controller: one page shown at a time, or the "How to play" page; the back key or
// the close button ends it.
class paytableScreen : public Component {
 public:
  std::vector<Object*> pages;
  Object* pageText = nullptr;
  Object* howToPlay = nullptr;              // the page that explains the features
  std::vector<Object*> paytableOnly;        // shown with the rows, hidden with "How to play"
  int page = 0;
  bool showingHowToPlay = false;

  void start() override;
  // Modal: Left and Right turn the pages, every other key stops here but the back key. On the
  // rows it closes the screen and goes on, like the settings popup's: the cabinet sees it still
  // open and stays. On "How to play" it goes back to the rows and stops here.
  bool onKey(const KeyEvent& key) override;
  void nextPaytablePage();
  void previousPaytablePage();
  void openHowToPlay();
  void closeHowToPlay();
  void closePaytable();

 private:
  void showPage();
};

// The stored screen of a machine (1 to 8), copied under the cabinet's object when opened; the
// rows show the credits that each pays at `bet`.
Prefab paytablePrefab(int machine, std::int32_t bet);

}  // namespace velmora
