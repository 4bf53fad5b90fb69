// The paytable screen: rows and pictures from the rule set, exact odds from the par sheet, pages.
#include "content/paytable_screen.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <bit>
#include <utility>

#include "content/machine_scene.h"
#include "content/paytable_words.h"
#include "content/widgets.h"
#include "machines/par_sheet.h"
#include "machines/rule_sets.h"
#include "machines/spin_model.h"
#include "machines/scoring.h"
#include "content/progression_content.h"
#include "progression/hourly_bonus.h"
#include "progression/multi_game.h"
#include "progression/spin_wheel.h"
#include "platform/number_format.h"
#include "platform/runtime.h"

namespace velmora {

using namespace content;

namespace paytable {

namespace {

// Lists the class numbers whose bits are set, in ascending order, which is also the order in which
// their pictures appear in a row.
std::vector<int> members(ClassSet set) {
  std::vector<int> out;
  for (int c = 0; c < 32; ++c)
    if (inSet(set, c)) out.push_back(c);
  return out;
}

// `reels` is a bit mask with bit 0 for the left reel, so a mask of 6 (binary 110) holds the middle
// and right reels.
bool onReel(unsigned reels, int r) { return ((reels >> r) & 1u) != 0; }

// The exact count of a special that a section takes away (validated to be fixed).
int removedCount(const Section& section, int special) {
  // A count that is a range, such as 1 to 2, is passed over and gives 0: no picture is drawn for
  // it and the row keeps its full width.
  for (const SpecialCount& c : section.when.counts)
    if (c.special == special && c.min == c.max) return c.min;
  return 0;
}

// An empty name adds nothing, so a class that no strip shows leaves no hole in the picture row.
void addPicture(std::vector<std::string>& out, const std::string& picture, int times = 1) {
  if (picture.empty()) return;
  for (int i = 0; i < times; ++i) out.push_back(picture);
}

}  // namespace

// Two passes over the reels: first those in the mask, then the rest as a fallback. The order
// matters because a class can have a different picture on one reel, as machines with a
// `reel2Picture` do. The result is empty if no strip shows the class.
std::string classPicture(const RuleSet& rules, int cls, unsigned reels) {
  // Looked up on the strips themselves, so a picture here is one the reels really show.
  for (bool preferred : {true, false}) {
    for (int r = 0; r < kReels; ++r) {
      if (onReel(reels, r) != preferred) continue;
      // Steps by two half steps, because odd ids are the gaps between symbols and have no picture.
      for (HalfId id = 0; id < rules.stopCount; id += 2) {
        // The wheel covers whatever class this stop has, so it can't serve as a picture of that
        // class.
        if (r == 2 && id == rules.wheelStop) continue;
        if (!classOf(rules, r, id).is(cls)) continue;
        std::string sprite = reelSymbolSprite(rules, r, id);
        if (!sprite.empty() && sprite != "sym_wheel") return sprite;
      }
    }
  }
  return "";
}

// Builds the pictures in three parts, joined at the end: specials on several reels, the row's own
// match, then specials on a single reel. For a section that takes away one special of a single
// reel, an `AllEqual` row without an arity gives two equal pictures followed by the special's.
std::vector<std::string> rowPictures(const RuleSet& rules, const Section& section, const Row& row) {
  std::vector<std::string> front, middle, back;
  int removed = 0;
  for (int s = 0; s < static_cast<int>(rules.specials.size()); ++s) {
    if (((section.removes >> s) & 1u) == 0) continue;
    const int n = removedCount(section, s);
    // Counted before the skip below, since a special shown by the column headings still takes its
    // place on the reels and must shorten the row's own match.
    removed += n;
    const Special& special = rules.specials[static_cast<std::size_t>(s)];
    const std::vector<int> classes = members(special.classes);
    if (classes.size() > 1 && section.columnReel >= 0) continue;  // the column headings show it
    // A special of several reels leads, as the labels read; one of a single reel goes last.
    auto& into = std::popcount(static_cast<unsigned>(special.reels)) > 1 ? front : back;
    for (int i = 0; i < n; ++i)
      for (int c : classes) addPicture(into, classPicture(rules, c, special.reels));
  }
  const RowMatcher& m = row.match;
  // An explicit arity wins; otherwise the match covers the reels that the removed specials leave,
  // so 3 reels with 1 removed give 2 pictures.
  const int n = m.arity > 0 ? m.arity : kReels - removed;
  switch (m.kind) {
    case RowMatcher::Kind::AllEqual: addPicture(middle, classPicture(rules, m.cls, m.reels), n); break;
    case RowMatcher::Kind::AllInGroup:
      // One picture for each class of the group, whatever `n` is: the row shows which symbols may
      // mix, not one particular result.
      for (int c : members(m.group)) addPicture(middle, classPicture(rules, c, m.reels));
      break;
    // Shows the smallest count that satisfies the row, so a match with a minimum of 2 draws two
    // pictures.
    case RowMatcher::Kind::CountOf: addPicture(middle, classPicture(rules, m.cls, m.reels), m.min); break;
    case RowMatcher::Kind::Gap: addPicture(middle, "sym_blank", n); break;
    case RowMatcher::Kind::Shows:
      // The index is checked first because it goes straight into the `specials` vector.
      if (m.special >= 0 && m.special < static_cast<int>(rules.specials.size())) {
        const Special& special = rules.specials[static_cast<std::size_t>(m.special)];
        for (int c : members(special.classes)) addPicture(middle, classPicture(rules, c, special.reels));
      }
      break;
    case RowMatcher::Kind::Anything: break;
  }
  std::vector<std::string> out = std::move(front);
  out.insert(out.end(), middle.begin(), middle.end());
  out.insert(out.end(), back.begin(), back.end());
  return out;
}

std::string fixed(double value, int decimals) {
  if (!std::isfinite(value) || std::fabs(value) > 1e15) return "-";
  decimals = std::clamp(decimals, 0, 6);
  const double scale = std::pow(10.0, decimals);
  const long long scaled = std::llround(std::fabs(value) * scale);
  const long long whole = scaled / static_cast<long long>(scale);
  const long long part = scaled % static_cast<long long>(scale);
  // The magnitude was scaled without its sign, so the minus is added here. It is dropped when the
  // value rounds to zero: -0.001 with 2 decimals reads "0.00".
  std::string out = (value < 0 && scaled != 0 ? "-" : "") + formatN0(static_cast<std::int64_t>(whole));
  if (decimals > 0) {
    // `to_string` loses leading zeros, so a part of 5 with 2 decimals is padded to "05".
    std::string digits = std::to_string(part);
    out += "." + std::string(static_cast<std::size_t>(decimals) - std::min(digits.size(), static_cast<std::size_t>(decimals)), '0') + digits;
  }
  return out;
}

// Rounds to the nearest whole number by adding half the divisor: 1,000 combinations with 300 hits
// give 1,150 / 300, so "1 in 3". Zero hits return before the division.
std::string oneIn(std::int64_t combinations, std::int64_t hits) {
  if (hits <= 0) return "never";
  const std::int64_t spins = std::max<std::int64_t>(1, (combinations + hits / 2) / hits);
  return "1 in " + formatN0(spins);
}

// Turns the par sheet's integer totals into display text. The sheet's sections, rows and columns
// are read by the same indices as the rule set's paytable, so both must come from the same rules.
Figures figures(const RuleSet& rules, const ParSheet& sheet) {
  Figures f;
  f.combinations = sheet.combinations;
  f.totalMultiple = sheet.totalMultiple;
  f.paying = sheet.paying;
  f.wheel = sheet.wheel;
  // At least 1, so an empty sheet gives 0 % instead of a division by zero.
  const double combos = static_cast<double>(std::max<std::int64_t>(sheet.combinations, 1));
  // The summed multiples over the combinations are the average return per credit bet: 950 over
  // 1,000 reads "95.0 %".
  f.returnText = fixed(100.0 * static_cast<double>(sheet.totalMultiple) / combos, 1) + " %";
  f.returnFraction = formatN0(sheet.totalMultiple) + " / " + formatN0(sheet.combinations);
  f.hitText = fixed(100.0 * static_cast<double>(sheet.paying) / combos, 2) + " %";
  f.hitOdds = oneIn(sheet.combinations, sheet.paying);
  // The top award is the largest multiple that some combination pays; rows that tie share it.
  int ties = 0;
  // Each loop stops at the shorter of the two tables, so a sheet with fewer entries than the
  // paytable is never read past its end.
  for (std::size_t s = 0; s < rules.paytable.size() && s < sheet.sections.size(); ++s) {
    const Section& section = rules.paytable[s];
    for (std::size_t r = 0; r < section.rows.size() && r < sheet.sections[s].rowHits.size(); ++r) {
      const Row& row = section.rows[r];
      const auto& hits = sheet.sections[s].rowHits[r];
      for (std::size_t c = 0; c < row.multiples.size() && c < hits.size(); ++c) {
        const int m = row.multiples[c];
        // A multiple that no combination reaches is not a candidate for the top award, however
        // large it is.
        if (hits[c] <= 0 || m <= 0 || m < f.topMultiple) continue;
        // A larger multiple restarts the tally; an equal one skips this block and is added below.
        // With 1 hit at 100x, then 2 and 3 hits at 500x, the result is 500x, 5 hits and 2 ties.
        if (m > f.topMultiple) {
          f.topMultiple = m;
          f.topHits = 0;
          ties = 0;
          f.topLabel = rowWords(rules, section, row, section.columns.empty() ? -1 : static_cast<int>(c));
        }
        // Ties are counted per cell, so a row with the same top multiple in two columns counts
        // twice. The label stays that of the first cell found.
        f.topHits += hits[c];
        ++ties;
      }
    }
  }
  if (ties > 1) f.topLabel += " and " + std::to_string(ties - 1) + (ties == 2 ? " more" : " more");
  f.topOdds = oneIn(sheet.combinations, f.topHits);
  // Left empty when the wheel can't open, which makes `buildFigures` drop its sentence about the
  // wheel.
  f.wheelOdds = sheet.wheel > 0 ? oneIn(sheet.combinations, sheet.wheel) : "";
  return f;
}

// Leaves out a catch-all row that pays nothing, which the note under the table covers with its
// words on unlisted lines. Rows with a specific match stay listed even at zero.
bool listed(const Row& row) {
  if (row.match.kind != RowMatcher::Kind::Anything) return true;
  for (int m : row.multiples)
    if (m > 0) return true;
  return false;
}

// Works in three steps: flatten the sections into lines, break the lines into columns, then group
// the columns into pages.
Layout layout(const RuleSet& rules, int linesPerColumn) {
  // Three is the least that holds a heading, its captions and one row together, which the column
  // breaking below relies on.
  linesPerColumn = std::max(linesPerColumn, 3);
  Layout out;
  out.figures = figures(rules, parSheet(rules));

  // A section's heading, with its column captions where it has columns: what a column repeats.
  std::vector<std::vector<Line>> headings;
  std::vector<Line> lines;
  for (std::size_t s = 0; s < rules.paytable.size(); ++s) {
    const Section& section = rules.paytable[s];
    std::vector<Line> head;
    Line heading;
    heading.kind = Line::Kind::Section;
    heading.section = static_cast<int>(s);
    heading.label = sectionWords(rules, section);
    head.push_back(heading);
    if (!section.columns.empty()) {
      Line captions;
      captions.kind = Line::Kind::Columns;
      captions.section = static_cast<int>(s);
      captions.label = "the symbol on " + reelWords(section.columnReel) + " picks the column:";
      for (std::size_t c = 0; c < section.columns.size(); ++c) {
        // The `max` keeps the shift count from being negative if a section has columns but no
        // column reel.
        addPicture(captions.pictures,
                   classPicture(rules, section.columns[c].cls, 1u << std::max(section.columnReel, 0)));
        captions.columnNames.push_back(columnWords(rules, section, c));
      }
      head.push_back(captions);
    }
    // Pushed for every section, even one whose rows are all unlisted, because `headings` is looked
    // up by section number.
    headings.push_back(head);
    lines.insert(lines.end(), head.begin(), head.end());
    for (std::size_t r = 0; r < section.rows.size(); ++r) {
      const Row& row = section.rows[r];
      if (!listed(row)) continue;
      Line line;
      line.section = static_cast<int>(s);
      line.row = static_cast<int>(r);
      line.label = rowWords(rules, section, row);
      line.pictures = rowPictures(rules, section, row);
      line.multiples = row.multiples;
      line.coin = row.coin;
      lines.push_back(std::move(line));
    }
  }
  // The labels of a section line up after room for its widest picture row.
  for (Line& line : lines) {
    // Headings take part too: they get the widest picture count among the rows of their own
    // section.
    std::size_t widest = 0;
    for (const Line& other : lines)
      if (other.kind == Line::Kind::Row && other.section == line.section) widest = std::max(widest, other.pictures.size());
    line.pictureSlots = static_cast<int>(widest);
  }

  // Starts with one column, so even an empty paytable yields a page.
  std::vector<Column> columns(1);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    Column* col = &columns.back();
    const int used = static_cast<int>(col->size());
    // A heading goes on with its captions and at least one row.
    const int needs = line.kind == Line::Kind::Section ? static_cast<int>(headings[static_cast<std::size_t>(line.section)].size()) + 1
                      : line.kind == Line::Kind::Columns ? 2
                                                         : 1;
    // With 15 lines to a column and 13 used, a section with captions needs 3, and 16 is over the
    // limit, so it moves on whole. An empty column takes the line regardless, so no blank column
    // is left behind.
    if (used > 0 && used + needs > linesPerColumn) {
      columns.emplace_back();
      // `emplace_back` may move the vector's storage, so the old pointer can't be used after it.
      col = &columns.back();
      // Only a row can start a column in mid-section: a section line brings its own heading, and
      // the room reserved for that heading already includes its captions.
      if (line.kind == Line::Kind::Row) {
        // Copied by value, so marking it as continued leaves the stored heading unmarked.
        for (Line again : headings[static_cast<std::size_t>(line.section)]) {
          again.continued = true;
          col->push_back(std::move(again));
        }
      }
    }
    col->push_back(line);
  }
  for (std::size_t c = 0; c < columns.size(); c += kColumnsPerPage) {
    Page page;
    for (std::size_t i = c; i < columns.size() && i < c + kColumnsPerPage; ++i) page.push_back(columns[i]);
    out.pages.push_back(std::move(page));
  }
  return out;
}

}  // namespace paytable

// ---- the controller -------------------------------------------------------------------------

void paytableScreen::start() { showPage(); }

// Returns true for all keys except Back while the rows are showing, so the keys this screen has no
// use for are claimed as well.
bool paytableScreen::onKey(const KeyEvent& key) {
  if (!key.down) return key.key != Key::Back || showingHowToPlay;
  switch (key.key) {
    case Key::Back:
      // Back goes up one level at a time: from the how-to-play page to the rows, and from the rows
      // out of the screen.
      if (showingHowToPlay) {
        closeHowToPlay();
        return true;
      }
      object().destroy();
      return false;
    case Key::Left: previousPaytablePage(); return true;
    case Key::Right: nextPaytablePage(); return true;
    default: return true;
  }
}

// Refuses to move while the how-to-play page is up, since the arrow keys arrive here even when the
// page buttons are hidden. Comparing `page + 1` with the size also covers an empty list.
void paytableScreen::nextPaytablePage() {
  if (showingHowToPlay || page + 1 >= static_cast<int>(pages.size())) return;
  ++page;
  showPage();
}

void paytableScreen::previousPaytablePage() {
  if (showingHowToPlay || page <= 0) return;
  --page;
  showPage();
}

// `page` is left alone, so closing the explanation returns to the same paytable page.
void paytableScreen::openHowToPlay() {
  showingHowToPlay = true;
  showPage();
}

void paytableScreen::closeHowToPlay() {
  showingHowToPlay = false;
  showPage();
}

void paytableScreen::closePaytable() { object().destroy(); }

// Derives all visibility from `page` and `showingHowToPlay`, so any change to either must be
// followed by a call to this.
void paytableScreen::showPage() {
  const int count = static_cast<int>(pages.size());
  // The inner `max` keeps the upper bound at 0 when there are no pages, as `std::clamp` needs a
  // range that isn't reversed.
  page = std::clamp(page, 0, std::max(count - 1, 0));
  const bool rows = !showingHowToPlay;
  for (int i = 0; i < count; ++i)
    if (pages[static_cast<std::size_t>(i)]) pages[static_cast<std::size_t>(i)]->setShown(rows && i == page);
  for (Object* o : paytableOnly)
    if (o) o->setShown(rows);
  if (howToPlay) howToPlay->setShown(!rows);
  if (pageText) {
    pageText->setText("PAGE " + std::to_string(page + 1) + " / " + std::to_string(count));
    pageText->setShown(rows && count > 1);
  }
  // Found by name, so these strings must match the names that `paytablePrefab` gives the buttons.
  Object* previous = object().findChild("previousPaytablePage");
  Object* next = object().findChild("nextPaytablePage");
  if (previous) {
    previous->setShown(rows && count > 1);
    // At either end the button stays visible but can't be pressed.
    previous->button().interactable = page > 0;
  }
  if (next) {
    next->setShown(rows && count > 1);
    next->button().interactable = page + 1 < count;
  }
}

// ---- the content ----------------------------------------------------------------------------

namespace {

using paytable::Line;

// Design layout: one wide column of rows, the figures under it, the buttons at the foot. No text
// of a row is smaller than the meters' labels (18).
constexpr float kColumnWidth = 1244;
// The 14th line sits at 256 - 13 x 29 = -121 with its lower edge at -134.5, just above the figures
// panel, whose top is at -136. A 15th line would run into the panel.
constexpr float kFirstLineY = 256;
constexpr float kLineStep = 29;
constexpr float kLineHeight = 27;
constexpr float kPictureSize = 25;
// Pictures start 6 in from the column's left edge, at -616, so four of them end at -510, clear of
// the words at -500; a fifth would overlap.
constexpr float kPictureStep = 27;
constexpr float kWordsLeft = -500;      // from the page's centre
constexpr float kSingleWordsRight = 240;
constexpr float kMultipleRight = 360;   // a row with one multiple
constexpr float kCreditsRight = 560;
constexpr float kCoinX = 606;
constexpr float kColumnsLeft = 0;       // a section with columns: three cells of kCellWidth
// Three cells end at 588, just left of the coin mark, which begins at 595.
constexpr float kCellWidth = 196;
constexpr float kRowText = 18;
constexpr float kMultipleText = 20;
constexpr float kHeadingText = 20;

const Color kGold{1.0f, 0.84f, 0.35f, 1};
const Color kPale{0.80f, 0.82f, 0.90f, 1};
const Color kDim{0.62f, 0.64f, 0.72f, 1};

// Takes the two edges and converts them to the centre and width that `text` wants: -500 to 240
// becomes a centre of -130 and a width of 740.
Object& leftText(Object& parent, const std::string& name, const std::string& value, float left, float right, float y,
                 float fontSize, Color color, TextAlign align = TextAlign::Left) {
  Object& t = text(parent, name, value, {(left + right) / 2, y, 0}, fontSize, right - left);
  t.text().align = align;
  t.text().color = color;
  return t;
}

std::string multipleText(int m) { return formatPlain(m) + "x"; }
// Widened before multiplying, because 50,000x at a bet of 50,000 is 2,500,000,000, more than 32
// signed bits hold.
std::string creditsText(int m, std::int32_t bet) { return formatN0(static_cast<std::int64_t>(m) * bet); }

struct Cell {
  float multipleLeft, multipleRight, creditsLeft, creditsRight;
};
// A single multiple gets the wide cell at the right; several share the narrow ones. Column 1 of 3
// starts at 196, with its multiple from 200 to 262 and its credits from 268 to 384.
Cell cellOf(std::size_t column, std::size_t columns) {
  if (columns <= 1) return {kMultipleRight - 100, kMultipleRight, kMultipleRight + 16, kCreditsRight};
  const float left = kColumnsLeft + kCellWidth * static_cast<float>(column);
  return {left + 4, left + 66, left + 72, left + kCellWidth - 8};
}

void buildLine(Object& column, const Line& line, int index, float y, std::int32_t bet) {
  const float half = kColumnWidth / 2;
  const char* kind = line.kind == Line::Kind::Section ? "section" : line.kind == Line::Kind::Columns ? "columns" : "row";
  Object& o = column.addChild(kind);
  // The line's object carries the height, so everything inside it is placed at y 0.
  o.setLocalPosition({0, y, 0});
  o.setSize({kColumnWidth, kLineHeight});

  if (line.kind == Line::Kind::Section) {
    o.image().color = {1, 0.84f, 0.35f, 0.14f};
    leftText(o, "label", line.continued ? line.label + " (continued)" : line.label, -half + 10, half - 10, 0,
             kHeadingText, kGold);
    return;
  }
  if (line.kind == Line::Kind::Columns) {
    o.image().color = {1, 0.84f, 0.35f, 0.07f};
    leftText(o, "label", line.label, kWordsLeft, kColumnsLeft - 10, 0, kRowText, kGold);
    for (std::size_t i = 0; i < line.pictures.size(); ++i) {
      // The same left edge as in `cellOf`, which keeps each caption above its column's figures;
      // change both together.
      const float left = kColumnsLeft + kCellWidth * static_cast<float>(i);
      image(o, "columnPicture", line.pictures[i], {left + 20, 0, 0}, {kPictureSize, kPictureSize});
      leftText(o, "columnName", i < line.columnNames.size() ? line.columnNames[i] : "", left + 38, left + kCellWidth - 4,
               0, kRowText, kGold);
    }
    return;
  }

  // Shades alternate lines. The index counts headings as well, so the first row under a heading
  // may be of either shade.
  o.image().color = {1, 1, 1, index % 2 == 0 ? 0.05f : 0.0f};
  float x = -half + 6 + kPictureSize / 2;
  for (const std::string& picture : line.pictures) {
    image(o, "symbol", picture, {x, 0, 0}, {kPictureSize, kPictureSize});
    x += kPictureStep;
  }
  const std::size_t columns = line.multiples.size();
  // The label is dimmed only if every column pays nothing, while each figure below is dimmed by
  // its own multiple.
  bool pays = false;
  for (int m : line.multiples) pays = pays || m > 0;
  leftText(o, "label", line.label, kWordsLeft, columns > 1 ? kColumnsLeft - 10 : kSingleWordsRight, 0, kRowText,
           pays ? kPale : kDim);
  for (std::size_t i = 0; i < columns; ++i) {
    const int m = line.multiples[i];
    const Cell c = cellOf(i, columns);
    leftText(o, "multiple", multipleText(m), c.multipleLeft, c.multipleRight, 0, kMultipleText,
             m > 0 ? Color{1, 1, 1, 1} : kDim, TextAlign::Right);
    leftText(o, "credits", creditsText(m, bet), c.creditsLeft, c.creditsRight, 0, kRowText, m > 0 ? kPale : kDim,
             TextAlign::Right);
  }
  if (line.coin) image(o, "coinMark", "coin", {kCoinX, 0, 0}, {22, 22});
}

// The figures in plain words, under the rows.
void buildFigures(Object& root, const paytable::Layout& l, std::int32_t bet, std::vector<Object*>& paytableOnly) {
  const paytable::Figures& f = l.figures;
  Object& panel = image(root, "figures", "panel", {0, -192, 0}, {1250, 112});
  panel.image().color = {0.05f, 0.06f, 0.12f, 0.9f};
  // Registered so that `showPage` hides the panel while the how-to-play page is up.
  paytableOnly.push_back(&panel);
  auto line = [&](const std::string& name, const std::string& value, float y, Color c) {
    leftText(panel, name, value, -615, 615, y, kRowText, c, TextAlign::Center);
  };
  line("returnText", "Pays back " + f.returnText + " of bets on average, before the bonus wheel (" + f.returnFraction +
                         " of the bet, exactly).", 39, {1, 1, 1, 1});
  std::string odds = "Wins " + f.hitOdds + " spins (" + f.hitText + ").";
  if (!f.wheelOdds.empty()) odds += "  The bonus wheel opens " + f.wheelOdds + " spins.";
  line("hitText", odds, 13, {1, 1, 1, 1});
  line("topText", "Top award " + multipleText(f.topMultiple) + ", " + f.topOdds + " spins: " + f.topLabel + ".", -13,
       {1, 1, 1, 1});
  line("note", "Multiples of the bet, and credits at your bet of " + formatN0(std::int64_t{bet}) +
                   ".  A coin marks a coin shower.  Lines not listed pay nothing.",
       -39, kPale);
}

// The page that explains the features, in the order a player meets them.
Object& buildHowToPlay(Object& root, const RuleSet& rules) {
  Object& page = root.addChild("howToPlay");
  text(page, "howToPlayTitle", "HOW TO PLAY", {0, 262, 0}, 30, 600).text().color = kGold;
  // Joins the distinct words for the reel's fast-spin stops in the order they are found: three
  // words read "a X, a Y or a Z". Stops that share a name are merged.
  auto names = [&](int reel) {
    std::vector<std::string> out;
    for (HalfId id : rules.fastSpinStops[static_cast<std::size_t>(reel)]) {
      const SymbolName* n = symbolName(rules, classOf(rules, reel, id).value, static_cast<ReelMask>(1u << reel));
      const std::string word = n ? n->name : "symbol";
      if (std::find(out.begin(), out.end(), word) == out.end()) out.push_back(word);
    }
    std::string joined;
    for (std::size_t i = 0; i < out.size(); ++i) joined += (i == 0 ? "a " : i + 1 == out.size() ? " or a " : ", a ") + out[i];
    return joined;
  };
  const std::string reel1 = names(0), reel2 = names(1);
  // Ends in mid-sentence on purpose: the topic's second line goes on with "reel spins", so the two
  // must be edited together.
  const std::string fast = reel1 == reel2 ? "When the left and middle reels each land on " + reel1 + ", the right"
                                          : "When the left reel lands on " + reel1 + " and the middle reel on " + reel2 + ", the right";
  std::string nudgers;
  // Goes through all the machines, because the text for one that doesn't nudge names those that
  // do.
  for (int m = 1; m <= kMachineCount; ++m)
    if (ruleSet(m).thirdStop == ThirdStopFollowUp::Nudge)
      nudgers += std::string(nudgers.empty() ? "" : " and ") + ruleSet(m).displayName;
  const bool nudges = rules.thirdStop == ThirdStopFollowUp::Nudge;
  // Starts from the first prize and takes the extremes of the whole table, so the wording follows
  // the table in whatever order it is.
  std::int32_t lowest = kWheelPrizes[0], highest = kWheelPrizes[0];
  for (std::int32_t p : kWheelPrizes) lowest = std::min(lowest, p), highest = std::max(highest, p);
  std::string levels;
  for (std::size_t i = 0; i < kMachineRequiredLevels.size(); ++i)
    levels += (i == 0 ? "" : i + 1 == kMachineRequiredLevels.size() ? " and " : ", ") + std::to_string(kMachineRequiredLevels[i]);

  struct Topic {
    const char* name;
    const char* heading;
    std::vector<std::string> lines;
  };
  // Prizes, box range, hourly bonus and levels are taken from the rules' constants, but the bet
  // range, the durations and the 100 credits per level are written out and must be kept in step by
  // hand. `kBoxPastHighest` lies one past the top multiplier, hence the minus 1.
  const std::vector<Topic> topics = {
      {"bets", "BETS", {"BET ONE steps through the ten bets, 3 to 50,000; MAX BET takes the largest you can cover.",
                        "Every bet above the smallest earns experience: the larger the bet, the more."}},
      {"autoSpin", "AUTO SPIN", {"Hold SPIN for 1.5 seconds and the reels spin on by themselves; STOP AUTO ends it."}},
      {"fastSpin", "FAST SPIN", {fast, "reel spins 4 seconds longer, faster, and lands afresh."}},
      {"nudge", "NUDGE",
       {nudges ? std::string("A reel resting between two symbols may be nudged onto one before the spin pays.")
               : nudgers + " nudge a reel resting between symbols; this machine does not."}},
      {"wheel", "BONUS WHEEL",
       {"The wheel on the right reel opens the bonus wheel: one spin of it wins " + formatN0(std::int64_t{lowest}) +
        " to " + formatN0(std::int64_t{highest}) + " credits."}},
      {"boxPick", "BOX PICK",
       {"After every " + std::to_string(kSpinsPerBoxGame) + "th spin, pick a box: it multiplies your next win by " +
        std::to_string(kBoxLowest) + " to " + std::to_string(kBoxPastHighest - 1) + "."}},
      {"doubleWin", "2X WIN", {"Watch a short video to its end and every win is doubled for 60 seconds."}},
      {"hourlyBonus", "HOURLY BONUS",
       {"In the lobby, collect " + formatN0(std::int64_t{hourlyBonus::kBonus}) + " free credits once an hour."}},
      {"levels", "LEVELS", {"A full experience bar raises your level and pays 100 credits for each level.",
                            "Machines open at levels " + levels + "; a locked one shows the level it needs."}},
  };
  // Each line takes 25 and each topic a further 14. The 12 lines in 9 topics put the last at 222 -
  // 275 - 112 = -165, above the button at the foot, whose top is at -260.
  float y = 222;
  for (const Topic& t : topics) {
    Object& topic = page.addChild(t.name);
    leftText(topic, "heading", t.heading, -610, -400, y, kHeadingText, kGold);
    for (const std::string& l : t.lines) {
      leftText(topic, "line", l, -390, 615, y, kRowText, kPale);
      y -= 25;
    }
    y -= 14;
  }
  return page;
}

}  // namespace

// Machine and bet are captured by value and the layout is worked out when the prefab runs. The
// credits shown are therefore those of the bet at opening; another bet needs a new copy.
Prefab paytablePrefab(int machine, std::int32_t bet) {
  return [machine, bet](Scene& scene) -> ObjectPtr {
    const RuleSet& rules = ruleSet(machine);
    const paytable::Layout l = paytable::layout(rules);

    // Named after the cabinet's field that refers to it. Opaque and a button without operations,
    // so that a press anywhere on it stays on the screen rather than reaching the cabinet.
    ObjectPtr root = scene.makeObject("paytablePage");
    root->setSize(kScreen);
    root->image().sprite = "paytableBackdrop";
    root->button();
    auto& screen = root->addComponent<paytableScreen>();
    // The button callbacks keep this plain pointer. The component and the buttons belong to the
    // same root object and go together when it is destroyed.
    paytableScreen* sp = &screen;

    text(*root, "title", rules.displayName + "  PAYTABLE", {-40, 322, 0}, 34, 1000).text().color = kGold;
    Object& close = button(*root, "closePaytable", "buttonClose", {590, 318, 0}, {64, 64}, "X");
    close.button().onClick.push_back([sp] { sp->closePaytable(); });

    // Over the cells of the rows that have one multiple.
    const Cell single = cellOf(0, 1);
    // These two captions fit rows with one multiple; sections with columns have captions of their
    // own.
    screen.paytableOnly.push_back(&leftText(*root, "paysCaption", "PAYS", single.multipleLeft - 40, single.multipleRight,
                                            302, kRowText, kGold, TextAlign::Right));
    screen.paytableOnly.push_back(&leftText(*root, "creditsCaption", "AT BET " + formatN0(std::int64_t{bet}),
                                            single.creditsLeft - 60, single.creditsRight, 302, kRowText, kGold,
                                            TextAlign::Right));

    // All pages are built at once and `showPage` picks the visible one, so they must be pushed in
    // page order. Columns get no sideways offset, as the layout is a single wide column.
    for (std::size_t p = 0; p < l.pages.size(); ++p) {
      Object& page = root->addChild("page" + std::to_string(p + 1));
      for (std::size_t c = 0; c < l.pages[p].size(); ++c) {
        Object& column = page.addChild("column" + std::to_string(c + 1));
        const paytable::Column& lines = l.pages[p][c];
        for (std::size_t i = 0; i < lines.size(); ++i)
          buildLine(column, lines[i], static_cast<int>(i), kFirstLineY - kLineStep * static_cast<float>(i), bet);
      }
      screen.pages.push_back(&page);
    }
    buildFigures(*root, l, bet, screen.paytableOnly);
    screen.howToPlay = &buildHowToPlay(*root, rules);

    Object& previous = button(*root, "previousPaytablePage", "button_bet", {-470, -292, 0}, {200, 64}, "PREVIOUS");
    previous.button().onClick.push_back([sp] { sp->previousPaytablePage(); });
    screen.pageText = &text(*root, "pageText", "", {-250, -292, 0}, 24, 220);
    Object& next = button(*root, "nextPaytablePage", "button_bet", {-30, -292, 0}, {200, 64}, "NEXT");
    next.button().onClick.push_back([sp] { sp->nextPaytablePage(); });
    Object& howTo = button(*root, "openHowToPlay", "button_paytable", {400, -292, 0}, {280, 64}, "HOW TO PLAY");
    howTo.button().onClick.push_back([sp] { sp->openHowToPlay(); });
    // Hidden on the how-to-play page, where the PAYTABLE button takes over the same spot.
    screen.paytableOnly.push_back(&howTo);
    // The way back belongs to the page it leaves: shown and hidden with it.
    Object& back = button(*screen.howToPlay, "closeHowToPlay", "button_paytable", {400, -292, 0}, {280, 64}, "PAYTABLE");
    back.button().onClick.push_back([sp] { sp->closeHowToPlay(); });
    screen.howToPlay->setShown(false);
    return root;
  };
}

}  // namespace velmora
