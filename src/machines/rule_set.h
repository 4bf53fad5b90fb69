// The data types of a machine rule set: stops, class tables, paytable sections and rows, highlight.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

// A reel id counted in half steps: reel id 2.5 is 5. Ids are exact this way; the cabinet's
// float fields are converted only at the boundary (halfSteps / reelId below).
using HalfId = int;
using HalfIds = std::array<HalfId, 3>;

inline constexpr int kReels = 3;

// Converts a float reel id to half steps. Throws std::invalid_argument for a value that is not
// an exact multiple of 0.5 (or not finite, or negative): such an id names no stop.
inline HalfId halfSteps(float id) {
  const double twice = static_cast<double>(id) * 2.0;
  if (!std::isfinite(twice) || twice < 0 || twice > 1e6 || std::floor(twice) != twice)
    throw std::invalid_argument("reel id " + std::to_string(id) + " is not a half step");
  return static_cast<HalfId>(twice);
}
constexpr float reelId(HalfId halves) { return static_cast<float>(halves) * 0.5f; }

namespace reel_literals {
// 2.5_id == 5. consteval, so a literal that is not a half step fails to compile.
consteval HalfId operator""_id(long double v) {
  const long double twice = v * 2;
  const auto halves = static_cast<long long>(twice);
  if (static_cast<long double>(halves) != twice || halves < 0) throw "reel ids are half steps";
  return static_cast<HalfId>(halves);
}
consteval HalfId operator""_id(unsigned long long v) { return static_cast<HalfId>(v * 2); }
}  // namespace reel_literals

// Reels as a bit set: bit r is reel index r (reel 1 is index 0).
using ReelMask = std::uint8_t;
inline constexpr ReelMask kReel1 = 1, kReel2 = 2, kReel3 = 4, kAllReels = 7;

// A set of whole classes (0 to 31) as bits: the groups of the paytables, the specials' classes.
using ClassSet = std::uint32_t;
constexpr ClassSet classSet(std::initializer_list<int> classes) {
  ClassSet s = 0;
  for (int c : classes) {
    if (c < 0 || c > 31) throw std::out_of_range("classSet: classes are 0 to 31");
    s |= ClassSet{1} << c;
  }
  return s;
}
constexpr bool inSet(ClassSet s, int c) { return c >= 0 && c < 32 && ((s >> c) & 1u) != 0; }

// What a reel id reads as. A gap keeps its own half-step value under its own kind, so it can
// never equal a whole class (gap 0.5 is not class 0) and never completes a combination.
struct SymbolClass {
  enum class Kind : std::uint8_t { Whole, Gap, Wheel };
  Kind kind = Kind::Whole;
  int value = 0;  // Whole: the class number; Gap: the reel id in half steps (odd); Wheel: 0

  static constexpr SymbolClass whole(int c) { return {Kind::Whole, c}; }
  static constexpr SymbolClass gap(HalfId id) { return {Kind::Gap, id}; }
  static constexpr SymbolClass wheel() { return {Kind::Wheel, 0}; }
  constexpr bool isWhole() const { return kind == Kind::Whole; }
  constexpr bool is(int c) const { return kind == Kind::Whole && value == c; }
  constexpr bool isGap() const { return kind == Kind::Gap; }
  friend constexpr bool operator==(const SymbolClass&, const SymbolClass&) = default;
};

// One line of a reel's class table: these (whole) ids read as that class. Ids a table does not
// list read as their own value.
struct ClassEntry {
  std::vector<HalfId> ids{};
  SymbolClass cls{};
};
using ClassTable = std::vector<ClassEntry>;

// A symbol that sections are defined by: class 0, a reel's own 6, machine4's reel-2 symbols.
// A reel shows the special when it is one of `reels` and its class is whole and in `classes`.
struct Special {
  std::string name{};
  ClassSet classes = 0;
  ReelMask reels = kAllReels;
};

// How many reels show one special, for a section to apply.
struct SpecialCount {
  int special = 0;  // index into RuleSet::specials
  int min = 0;
  int max = 3;
};

enum class ThreeOfAKind : std::uint8_t { Any, Required, Excluded };

// When a section applies. Written so that the sections of a paytable are disjoint; the tests
// check that every stop combination falls into exactly one.
struct SectionCondition {
  ThreeOfAKind threeOfAKind = ThreeOfAKind::Any;  // three equal whole classes
  std::vector<SpecialCount> counts{};
};

// What a row asks of the remaining classes: those of the reels left when the reels showing the
// section's removed specials are taken away (all three where nothing is removed).
struct RowMatcher {
  enum class Kind : std::uint8_t {
    AllEqual,    // every remaining class is whole class `cls` (the other / both / three of a kind)
    AllInGroup,  // every remaining class is in `group`; pairwise different when `different`
    CountOf,     // between `min` and `max` of the remaining classes are `cls`
    Gap,         // every remaining class is a gap
    Shows,       // a remaining reel shows special `special`
    Anything,
  };
  Kind kind = Kind::Anything;
  int arity = 0;  // number of remaining classes the row is written for; 0 = any
  int cls = 0;
  ClassSet group = 0;
  bool different = false;
  int min = 0;
  int max = 3;
  int special = -1;
  ReelMask reels = kAllReels;  // every remaining class must stand on one of these reels

  // Restricts the row to remaining classes on the given reels (machine8's "0 on reel 1").
  constexpr RowMatcher on(ReelMask where) const {
    RowMatcher m = *this;
    m.reels = where;
    return m;
  }
};

// The row vocabulary. The names say how many remaining classes the row is written for.
constexpr RowMatcher threeOfKind(int c) { return {.kind = RowMatcher::Kind::AllEqual, .arity = 3, .cls = c}; }
constexpr RowMatcher otherIs(int c) { return {.kind = RowMatcher::Kind::AllEqual, .arity = 1, .cls = c}; }
constexpr RowMatcher otherIsGap() { return {.kind = RowMatcher::Kind::Gap, .arity = 1}; }
constexpr RowMatcher otherShows(int special) {
  return {.kind = RowMatcher::Kind::Shows, .arity = 1, .special = special};
}
constexpr RowMatcher bothEqual(int c) { return {.kind = RowMatcher::Kind::AllEqual, .arity = 2, .cls = c}; }
constexpr RowMatcher bothInGroupDifferent(ClassSet g) {
  return {.kind = RowMatcher::Kind::AllInGroup, .arity = 2, .group = g, .different = true};
}
// Three different members of the group.
constexpr RowMatcher allInGroupDifferent(ClassSet g) {
  return {.kind = RowMatcher::Kind::AllInGroup, .arity = 3, .group = g, .different = true};
}
// Every class a member, repeats allowed.
constexpr RowMatcher allInGroup(ClassSet g) {
  return {.kind = RowMatcher::Kind::AllInGroup, .arity = 3, .group = g};
}
constexpr RowMatcher atLeastOne(int c) { return {.kind = RowMatcher::Kind::CountOf, .cls = c, .min = 1}; }
constexpr RowMatcher atLeastTwo(int c) {
  return {.kind = RowMatcher::Kind::CountOf, .arity = 3, .cls = c, .min = 2};
}
constexpr RowMatcher exactlyOne(int c) {
  return {.kind = RowMatcher::Kind::CountOf, .arity = 3, .cls = c, .min = 1, .max = 1};
}
constexpr RowMatcher anything() { return {}; }

// One paytable row. `multiples` has one entry, or one per column where the section has columns.
struct Row {
  std::string label{};  // e.g. "two 0 + 9", for the paytable screen and the par sheet
  RowMatcher match{};
  std::vector<int> multiples{};
  bool coin = false;  // starts the coin effect
};

// A column of a section whose multiples depend on one reel's class (machine4's reel 2).
struct Column {
  std::string label{};
  int cls = 0;
};

struct Section {
  std::string label{};
  SectionCondition when{};
  std::uint8_t removes = 0;  // bit s: the reels showing special s are taken away
  int columnReel = -1;       // reel index whose class picks the column; -1: no columns
  std::vector<Column> columns{};
  std::vector<Row> rows{};  // tried in order; the first match decides
};
using Paytable = std::vector<Section>;

struct HighlightRule {
  enum class Numbers : std::uint8_t { ReelIds, Classes };
  Numbers numbers = Numbers::ReelIds;
  int limitingClass = 0;
  std::array<std::vector<HalfId>, 3> activeIds{};  // per reel: ids that stay lit when limited
};

enum class ThirdStopFollowUp : std::uint8_t { Nudge, ScoreNow, ScoreAfterWait };

// Reel 2's highlight picture that animateReels shows in place of the number passed.
struct PictureSubstitution {
  int from = 0;
  int to = 0;
};

// A symbol as players know it, in the words its picture shows, beside the class that scoring
// compares. A class looks the same on every reel listed; machine7's reel-2 and reel-3 6s are two
// symbols, so a class may have one entry per reel.
struct SymbolName {
  int cls = 0;
  ReelMask reels = kAllReels;
  std::string name{};    // "cherry"
  std::string plural{};  // "cherries"
};

// Everything that differs between the eight machines.
struct RuleSet {
  int machine = 0;  // 1 to 8
  std::string displayName{};
  int stopCount = 0;  // reel ids 0 to (stopCount - 1) / 2
  std::array<std::vector<HalfId>, 3> jackpotStops{};
  std::array<std::vector<HalfId>, 2> fastSpinStops{};  // reel 1's ids and reel 2's ids
  std::array<ClassTable, 3> classTables{};
  HalfId wheelStop = 0;  // a reel-3 id, compared with the reel id itself
  std::vector<Special> specials{};
  std::vector<SymbolName> symbols{};  // every whole class a reel can show, named
  Paytable paytable{};
  HighlightRule highlight{};
  ThirdStopFollowUp thirdStop = ThirdStopFollowUp::ScoreNow;
  double scoreWaitSeconds = 0;  // for ScoreAfterWait, in game seconds
  int reelStartHeight = 0;      // local y from which a spinning reel scrolls down
  int unhighlightedReel3Index = 0;
  std::optional<PictureSubstitution> reel2Picture{};
  std::string bannerCall{};        // the advertising controller's banner operation
  std::string interstitialCall{};  // the advertising controller's interstitial operation
  int highestPictureIndex = 0;   // the highlight picture list has entries 0 to this
};

inline constexpr int kMaxSpecials = 4;

}  // namespace velmora
