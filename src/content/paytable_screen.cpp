// The paytable screen: rows and pictures from the rule set, exact odds from the par sheet, pages.
#include "content/paytable_screen.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <bit>
#include <map>
#include <utility>

#include "content/machine_scene.h"
#include "content/widgets.h"
#include "machines/par_sheet.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "platform/number_format.h"
#include "platform/runtime.h"

namespace velmora {

using namespace content;

namespace paytable {

namespace {

std::vector<int> members(ClassSet set) {
  std::vector<int> out;
  for (int c = 0; c < 32; ++c)
    if (inSet(set, c)) out.push_back(c);
  return out;
}

bool onReel(unsigned reels, int r) { return ((reels >> r) & 1u) != 0; }

std::string reelList(unsigned reels) {
  std::string out;
  int count = 0;
  for (int r = 0; r < kReels; ++r) {
    if (!onReel(reels, r)) continue;
    out += (count++ ? ", " : "") + std::to_string(r + 1);
  }
  return (count > 1 ? "reels " : "reel ") + out;
}

// The exact count of a special that a section takes away (validated to be fixed).
int removedCount(const Section& section, int special) {
  for (const SpecialCount& c : section.when.counts)
    if (c.special == special && c.min == c.max) return c.min;
  return 0;
}

void addPicture(std::vector<std::string>& out, const std::string& picture, int times = 1) {
  if (picture.empty()) return;
  for (int i = 0; i < times; ++i) out.push_back(picture);
}

}  // namespace

std::string classPicture(const RuleSet& rules, int cls, unsigned reels) {
  // Looked up on the strips themselves, so a picture here is one the reels really show.
  for (bool preferred : {true, false}) {
    for (int r = 0; r < kReels; ++r) {
      if (onReel(reels, r) != preferred) continue;
      for (HalfId id = 0; id < rules.stopCount; id += 2) {
        if (r == 2 && id == rules.wheelStop) continue;
        if (!classOf(rules, r, id).is(cls)) continue;
        std::string sprite = reelSymbolSprite(rules, r, id);
        if (!sprite.empty() && sprite != "sym_wheel") return sprite;
      }
    }
  }
  return "";
}

std::vector<std::string> rowPictures(const RuleSet& rules, const Section& section, const Row& row) {
  std::vector<std::string> front, middle, back;
  int removed = 0;
  for (int s = 0; s < static_cast<int>(rules.specials.size()); ++s) {
    if (((section.removes >> s) & 1u) == 0) continue;
    const int n = removedCount(section, s);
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
  const int n = m.arity > 0 ? m.arity : kReels - removed;
  switch (m.kind) {
    case RowMatcher::Kind::AllEqual: addPicture(middle, classPicture(rules, m.cls, m.reels), n); break;
    case RowMatcher::Kind::AllInGroup:
      for (int c : members(m.group)) addPicture(middle, classPicture(rules, c, m.reels));
      break;
    case RowMatcher::Kind::CountOf: addPicture(middle, classPicture(rules, m.cls, m.reels), m.min); break;
    case RowMatcher::Kind::Gap: addPicture(middle, "sym_blank", n); break;
    case RowMatcher::Kind::Shows:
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
  std::string out = (value < 0 && scaled != 0 ? "-" : "") + formatN0(static_cast<std::int64_t>(whole));
  if (decimals > 0) {
    std::string digits = std::to_string(part);
    out += "." + std::string(static_cast<std::size_t>(decimals) - std::min(digits.size(), static_cast<std::size_t>(decimals)), '0') + digits;
  }
  return out;
}

std::string oneIn(std::int64_t combinations, std::int64_t hits) {
  if (hits <= 0) return "never";
  if (combinations % hits == 0) return "1 in " + formatN0(combinations / hits);
  return "1 in " + fixed(static_cast<double>(combinations) / static_cast<double>(hits), 2);
}

Figures figures(const RuleSet& rules, const ParSheet& sheet) {
  Figures f;
  f.combinations = sheet.combinations;
  f.totalMultiple = sheet.totalMultiple;
  f.paying = sheet.paying;
  f.wheel = sheet.wheel;
  const double combos = static_cast<double>(std::max<std::int64_t>(sheet.combinations, 1));
  f.returnText = fixed(100.0 * static_cast<double>(sheet.totalMultiple) / combos, 2) + "%";
  f.returnFraction = formatN0(sheet.totalMultiple) + " / " + formatN0(sheet.combinations);
  f.hitText = fixed(100.0 * static_cast<double>(sheet.paying) / combos, 2) + "%";
  f.hitOdds = oneIn(sheet.combinations, sheet.paying);
  // The top award is the largest multiple that some combination pays; rows that tie share it.
  int ties = 0;
  for (std::size_t s = 0; s < rules.paytable.size() && s < sheet.sections.size(); ++s) {
    const Section& section = rules.paytable[s];
    for (std::size_t r = 0; r < section.rows.size() && r < sheet.sections[s].rowHits.size(); ++r) {
      const Row& row = section.rows[r];
      const auto& hits = sheet.sections[s].rowHits[r];
      for (std::size_t c = 0; c < row.multiples.size() && c < hits.size(); ++c) {
        const int m = row.multiples[c];
        if (hits[c] <= 0 || m <= 0 || m < f.topMultiple) continue;
        if (m > f.topMultiple) {
          f.topMultiple = m;
          f.topHits = 0;
          ties = 0;
          f.topLabel = row.label;
          if (c < section.columns.size()) f.topLabel += ", " + section.columns[c].label;
        }
        f.topHits += hits[c];
        ++ties;
      }
    }
  }
  if (ties > 1) f.topLabel += " and " + std::to_string(ties - 1) + (ties == 2 ? " more row" : " more rows");
  f.topOdds = oneIn(sheet.combinations, f.topHits);
  f.wheelOdds = sheet.wheel > 0 ? oneIn(sheet.combinations, sheet.wheel) : "";
  return f;
}

std::vector<LegendEntry> legend(const RuleSet& rules) {
  // Each (class, picture) pair with the reels that show it.
  std::map<std::pair<int, std::string>, unsigned> seen;
  bool wheel = false;
  for (int r = 0; r < kReels; ++r) {
    for (HalfId id = 0; id < rules.stopCount; id += 2) {
      const std::string sprite = reelSymbolSprite(rules, r, id);
      if (sprite.empty()) continue;
      const SymbolClass cls = classOf(rules, r, id);
      if (sprite == "sym_wheel" || !cls.isWhole()) {
        wheel = wheel || sprite == "sym_wheel";
        continue;
      }
      seen[{cls.value, sprite}] |= 1u << r;
    }
  }
  std::vector<LegendEntry> out;
  for (const auto& [key, reels] : seen) {
    std::string text = std::to_string(key.first);
    if (reels != kAllReels) text += " (" + reelList(reels) + ")";
    out.push_back({text, key.second});
  }
  if (wheel) out.push_back({"bonus wheel", "sym_wheel"});
  return out;
}

Layout layout(const RuleSet& rules, int linesPerColumn) {
  linesPerColumn = std::max(linesPerColumn, 2);
  Layout out;
  out.figures = figures(rules, parSheet(rules));
  out.legend = legend(rules);

  std::vector<Line> lines;
  for (std::size_t s = 0; s < rules.paytable.size(); ++s) {
    const Section& section = rules.paytable[s];
    Line heading;
    heading.kind = Line::Kind::Section;
    heading.section = static_cast<int>(s);
    heading.label = section.label;
    for (const velmora::Column& c : section.columns)
      addPicture(heading.pictures, classPicture(rules, c.cls, 1u << std::max(section.columnReel, 0)));
    lines.push_back(std::move(heading));
    for (std::size_t r = 0; r < section.rows.size(); ++r) {
      const Row& row = section.rows[r];
      Line line;
      line.section = static_cast<int>(s);
      line.row = static_cast<int>(r);
      line.label = row.label;
      line.pictures = rowPictures(rules, section, row);
      line.multiples = row.multiples;
      line.coin = row.coin;
      lines.push_back(std::move(line));
    }
  }
  // The labels of a section line up after room for its widest picture row.
  for (Line& line : lines) {
    std::size_t widest = 0;
    for (const Line& other : lines)
      if (other.kind == Line::Kind::Row && other.section == line.section) widest = std::max(widest, other.pictures.size());
    line.pictureSlots = static_cast<int>(widest);
  }

  std::vector<Column> columns(1);
  for (const Line& line : lines) {
    Column* col = &columns.back();
    const bool full = static_cast<int>(col->size()) >= linesPerColumn;
    const bool headingAtFoot = line.kind == Line::Kind::Section && static_cast<int>(col->size()) >= linesPerColumn - 1;
    if (full || headingAtFoot) {
      columns.emplace_back();
      col = &columns.back();
      if (line.kind == Line::Kind::Row) {
        Line again = lines[0];
        for (const Line& l : lines)
          if (l.kind == Line::Kind::Section && l.section == line.section) again = l;
        again.continued = true;
        col->push_back(std::move(again));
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

bool paytableScreen::onKey(const KeyEvent& key) {
  if (!key.down) return key.key != Key::Back;
  switch (key.key) {
    case Key::Back: object().destroy(); return false;
    case Key::Left: previousPaytablePage(); return true;
    case Key::Right: nextPaytablePage(); return true;
    default: return true;
  }
}

void paytableScreen::nextPaytablePage() {
  if (page + 1 >= static_cast<int>(pages.size())) return;
  ++page;
  showPage();
}

void paytableScreen::previousPaytablePage() {
  if (page <= 0) return;
  --page;
  showPage();
}

void paytableScreen::closePaytable() { object().destroy(); }

void paytableScreen::showPage() {
  const int count = static_cast<int>(pages.size());
  page = std::clamp(page, 0, std::max(count - 1, 0));
  for (int i = 0; i < count; ++i)
    if (pages[static_cast<std::size_t>(i)]) pages[static_cast<std::size_t>(i)]->setShown(i == page);
  if (pageText) {
    pageText->setText("PAGE " + std::to_string(page + 1) + " / " + std::to_string(count));
    pageText->setShown(count > 1);
  }
  Object* previous = object().findChild("previousPaytablePage");
  Object* next = object().findChild("nextPaytablePage");
  if (previous) {
    previous->setShown(count > 1);
    previous->button().interactable = page > 0;
  }
  if (next) {
    next->setShown(count > 1);
    next->button().interactable = page + 1 < count;
  }
}

// ---- the content ----------------------------------------------------------------------------

namespace {

using paytable::Line;

// Design layout: two columns of rows on the left, the figures on the right.
constexpr float kColumnWidth = 450;
constexpr std::array<float, 2> kColumnLeft{-622, -160};
constexpr float kFirstLineY = 262;
constexpr float kLineStep = 32;
constexpr float kLineHeight = 30;
constexpr float kPictureSize = 27;
constexpr float kPicturesWidth = 146;
constexpr float kCoinX = 212;  // from the line's centre
constexpr float kFiguresX = 468;
constexpr float kFiguresWidth = 300;

const Color kGold{1.0f, 0.84f, 0.35f, 1};
const Color kPale{0.78f, 0.80f, 0.88f, 1};
const Color kDim{0.55f, 0.57f, 0.64f, 1};

Object& leftText(Object& parent, const std::string& name, const std::string& value, float left, float right, float y,
                 float fontSize, Color color, TextAlign align = TextAlign::Left) {
  Object& t = text(parent, name, value, {(left + right) / 2, y, 0}, fontSize, right - left);
  t.text().align = align;
  t.text().color = color;
  return t;
}

std::string multipleText(int m) { return formatPlain(m) + "x"; }

// The x centres of a section's multiples, from the line's centre: one, or one per column.
std::vector<float> multipleCentres(std::size_t count) {
  if (count <= 1) return {161};
  std::vector<float> out;
  const float step = 52, last = 174;
  for (std::size_t i = 0; i < count; ++i) out.push_back(last - step * static_cast<float>(count - 1 - i));
  return out;
}
float multipleWidth(std::size_t count) { return count <= 1 ? 74 : 50; }

void buildLine(Object& column, const Line& line, int index, float y) {
  const float half = kColumnWidth / 2;
  Object& o = column.addChild(line.kind == Line::Kind::Section ? "section" : "row");
  o.setLocalPosition({0, y, 0});
  o.setSize({kColumnWidth, kLineHeight});
  std::size_t columns = line.kind == Line::Kind::Section ? line.pictures.size() : line.multiples.size();
  const std::vector<float> centres = multipleCentres(columns);
  const float multiplesLeft = centres.front() - multipleWidth(columns) / 2;

  if (line.kind == Line::Kind::Section) {
    o.image().color = {1, 0.84f, 0.35f, 0.14f};
    const float right = columns > 1 ? multiplesLeft - 6 : half - 8;
    leftText(o, "label", line.continued ? line.label + " (continued)" : line.label, -half + 10, right, 0, 18, kGold);
    for (std::size_t i = 0; i < line.pictures.size() && columns > 1; ++i)
      image(o, "columnPicture", line.pictures[i], {centres[i], 0, 0}, {kPictureSize, kPictureSize});
    return;
  }

  o.image().color = {1, 1, 1, index % 2 == 0 ? 0.05f : 0.0f};
  const std::size_t n = line.pictures.size();
  const float step = n > 1 ? std::min(kPictureSize + 2, (kPicturesWidth - kPictureSize) / static_cast<float>(n - 1))
                           : kPictureSize;
  float x = -half + 6 + kPictureSize / 2;
  for (const std::string& picture : line.pictures) {
    image(o, "symbol", picture, {x, 0, 0}, {kPictureSize, kPictureSize});
    x += step;
  }
  const float slots = static_cast<float>(std::max(line.pictureSlots, static_cast<int>(n)));
  const float labelLeft = -half + 6 + std::min(kPicturesWidth, slots * (kPictureSize + 2)) + 8;
  bool pays = false;
  for (int m : line.multiples) pays = pays || m > 0;
  leftText(o, "label", line.label, labelLeft, multiplesLeft - 6, 0, 16, pays ? kPale : kDim);
  for (std::size_t i = 0; i < line.multiples.size(); ++i) {
    const int m = line.multiples[i];
    const float w = multipleWidth(columns);
    leftText(o, "multiple", multipleText(m), centres[i] - w / 2, centres[i] + w / 2, 0, columns > 1 ? 17 : 19,
             m > 0 ? Color{1, 1, 1, 1} : kDim, TextAlign::Right);
  }
  if (line.coin) image(o, "coinMark", "coin", {kCoinX, 0, 0}, {22, 22});
}

void buildFigures(Object& root, const paytable::Layout& l) {
  const paytable::Figures& f = l.figures;
  constexpr float kPanelY = -34;
  Object& panel = image(root, "figures", "paytableFigures", {kFiguresX, kPanelY, 0}, {kFiguresWidth + 16, 600});
  const float left = -kFiguresWidth / 2 + 8, right = kFiguresWidth / 2 - 8;
  // Placed by their height on the screen.
  auto line = [&](const std::string& name, const std::string& value, float y, float size, Color c) {
    leftText(panel, name, value, left, right, y - kPanelY, size, c, TextAlign::Center);
  };
  line("returnLabel", "RETURN", 248, 16, kGold);
  line("returnText", f.returnText, 220, 30, {1, 1, 1, 1});
  line("returnFraction", f.returnFraction + " of the bet", 192, 15, kPale);
  line("hitLabel", "HIT FREQUENCY", 154, 16, kGold);
  line("hitText", f.hitText, 126, 30, {1, 1, 1, 1});
  line("hitOdds", f.hitOdds + " spins", 98, 15, kPale);
  line("topLabel", "TOP AWARD " + multipleText(f.topMultiple), 60, 16, kGold);
  line("topOdds", f.topOdds, 32, 30, {1, 1, 1, 1});
  line("topRow", f.topLabel, 4, 15, kPale);
  if (!f.wheelOdds.empty()) {
    line("wheelLabel", "BONUS WHEEL", -36, 16, kGold);
    line("wheelOdds", f.wheelOdds, -64, 30, {1, 1, 1, 1});
  }
  line("legendLabel", "SYMBOLS", -104, 16, kGold);
  const std::size_t rows = (l.legend.size() + 1) / 2;
  const float step = rows > 6 ? 192.0f / static_cast<float>(rows) : 32;
  for (std::size_t i = 0; i < l.legend.size(); ++i) {
    const float cx = i % 2 == 0 ? -74.0f : 74.0f;
    const float y = -136 - kPanelY - step * static_cast<float>(i / 2);
    Object& entry = panel.addChild("legend");
    entry.setLocalPosition({cx, y, 0});
    entry.setSize({144, step - 2});
    image(entry, "symbol", l.legend[i].picture, {-56, 0, 0}, {std::min(28.0f, step - 2), std::min(28.0f, step - 2)});
    leftText(entry, "text", l.legend[i].text, -36, 70, 0, 15, kPale);
  }
}

}  // namespace

Prefab paytablePrefab(int machine) {
  return [machine](Scene& scene) -> ObjectPtr {
    const RuleSet& rules = ruleSet(machine);
    const paytable::Layout l = paytable::layout(rules);

    // Named after the cabinet's field that refers to it. Opaque and a button without operations,
    // so that a press anywhere on it stays on the screen rather than reaching the cabinet.
    ObjectPtr root = scene.makeObject("paytablePage");
    root->setSize(kScreen);
    root->image().sprite = "paytableBackdrop";
    root->button();
    auto& screen = root->addComponent<paytableScreen>();
    paytableScreen* sp = &screen;

    text(*root, "title", rules.displayName + "  PAYTABLE", {-160, 318, 0}, 34, 900).text().color = kGold;
    Object& close = button(*root, "closePaytable", "buttonClose", {590, 318, 0}, {64, 64}, "X");
    close.button().onClick.push_back([sp] { sp->closePaytable(); });

    for (std::size_t p = 0; p < l.pages.size(); ++p) {
      Object& page = root->addChild("page" + std::to_string(p + 1));
      for (std::size_t c = 0; c < l.pages[p].size(); ++c) {
        Object& column = page.addChild("column" + std::to_string(c + 1));
        column.setLocalPosition({kColumnLeft[c] + kColumnWidth / 2, 0, 0});
        const paytable::Column& lines = l.pages[p][c];
        for (std::size_t i = 0; i < lines.size(); ++i)
          buildLine(column, lines[i], static_cast<int>(i), kFirstLineY - kLineStep * static_cast<float>(i));
      }
      screen.pages.push_back(&page);
    }

    leftText(*root, "note",
             "Pays are multiples of the bet on the pay line.  A coin marks a win with a coin shower.", -622, 290,
             -232, 15, kDim, TextAlign::Center);
    Object& previous = button(*root, "previousPaytablePage", "button_bet", {-420, -300, 0}, {200, 70}, "PREVIOUS");
    previous.button().onClick.push_back([sp] { sp->previousPaytablePage(); });
    Object& next = button(*root, "nextPaytablePage", "button_bet", {100, -300, 0}, {200, 70}, "NEXT");
    next.button().onClick.push_back([sp] { sp->nextPaytablePage(); });
    screen.pageText = &text(*root, "pageText", "", {-160, -300, 0}, 24, 260);

    buildFigures(*root, l);
    return root;
  };
}

}  // namespace velmora
