// The eight machines' rule sets as tables: stops, class tables, paytables and presentation data.
#include "machines/rule_sets.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

using namespace reel_literals;

namespace {

constexpr bool coin = true;    // the row starts the coin effect
constexpr bool plain = false;  // it does not

// Lets the class tables below write whole(4) for a class number; constexpr keeps it usable in
// constant expressions.
constexpr SymbolClass whole(int c) { return SymbolClass::whole(c); }

// Section conditions.
SpecialCount exactly(int special, int n) { return {special, n, n}; }
// An inclusive range. A special counted with lo different from hi cannot also be in the section's
// removes bits, because validate() needs an exact count to know how many reels are taken away.
SpecialCount between(int special, int lo, int hi) { return {special, lo, hi}; }
// Has no special counts, so the section depends only on the three reels being alike, whatever
// specials they show.
SectionCondition threeAlike() { return {ThreeOfAKind::Required, {}}; }
// The default suits sections whose counts already rule out three alike: with exactly one 0, for
// example, the reels cannot all match. Sections where every special is at count 0 pass Excluded
// instead, as three 1 would otherwise meet both their condition and that of the three-of-a-kind
// section.
SectionCondition where(std::vector<SpecialCount> counts, ThreeOfAKind three = ThreeOfAKind::Any) {
  return {three, std::move(counts)};
}
// Sets one bit per position in the machine's specials list, not per class number. removing({0, 1})
// gives 1 | 2 = 3. The cast keeps the result at eight bits, so positions from 8 up would be lost.
constexpr std::uint8_t removing(std::initializer_list<int> specials) {
  std::uint8_t bits = 0;
  for (int s : specials) bits = static_cast<std::uint8_t>(bits | (1u << s));
  return bits;
}
// With no bit set, all three classes stay for the rows to match, so rows here use matchers written
// for three classes or for any number.
constexpr std::uint8_t removingNone = 0;

// Builds a section without columns: -1 means no column reel and the column list is empty.
// validate() then expects exactly one multiple in each row.
Section section(std::string label, SectionCondition when, std::uint8_t removes, std::vector<Row> rows) {
  return {std::move(label), std::move(when), removes, -1, {}, std::move(rows)};
}

// Two machines that share a layout: each row carries both machines' pay side by side, left and
// right, and pick() takes one side.
enum class Side { Left, Right };
// One machine's half of a shared row. The multiple becomes a one-element list in pick(), so twin
// tables cannot describe sections with columns.
struct Pay {
  int multiple;
  bool coin;
};
// The label and matcher are shared and only the pay may differ between the two machines. Where a
// rule holds for one machine alone, the row is split and the other machine gets the same pay in
// both parts, as pays3And8() does for two 6 + 0.
struct TwinRow {
  std::string label;
  RowMatcher match;
  Pay left;
  Pay right;
};
// The condition and the removed specials are common to both machines, so both must list their
// specials in the same order for the indices to mean the same thing.
struct TwinSection {
  std::string label;
  SectionCondition when;
  std::uint8_t removes;
  std::vector<TwinRow> rows;
};

// Turns a twin table into an ordinary paytable for one machine. Sections and rows keep their
// order, and labels, conditions and matchers are copied unchanged, so the two resulting tables
// differ only in multiples and coin flags.
Paytable pick(const std::vector<TwinSection>& twins, Side side) {
  Paytable table;
  for (const TwinSection& t : twins) {
    // Starts empty for each section, since the vector is moved into the finished section at the
    // end of the pass.
    std::vector<Row> rows;
    for (const TwinRow& r : t.rows) {
      const Pay& pay = side == Side::Left ? r.left : r.right;
      rows.push_back({r.label, r.match, {pay.multiple}, pay.coin});
    }
    table.push_back(section(t.label, t.when, t.removes, std::move(rows)));
  }
  return table;
}

// ---- machines 1 and 6 ------------------------------------------------------------------------

// The only special is class 0, on every reel.
constexpr int kZero = 0;
// The three classes that pay as a mixed set on machines 1 and 6. Class 6 stays out because it has
// count-based rows of its own.
constexpr ClassSet kGroup123 = classSet({1, 2, 3});

// Several stops share a class here: ids 1, 4 and 7 all read as class 1. Ids 0, 6 and 9 are left
// out because an unlisted id reads as its own number, which leaves the classes 0, 1, 2, 3, 6 and
// 9, the ones symbols1And6() names.
ClassTable classes1Reels12() {
  return {
    {{1_id, 4_id, 7_id}, whole(1)},
    {{2_id, 10_id, 11_id}, whole(2)},
    {{3_id, 5_id, 8_id, 12_id}, whole(3)},
  };
}
// Differs from reels 1 and 2 only at id 8, which is the wheel here and class 3 there. Listing 8
// under class 3 as well would make validate() throw, since an id may appear once per reel.
ClassTable classes1Reel3() {
  return {
    {{1_id, 4_id, 7_id}, whole(1)},
    {{2_id, 10_id, 11_id}, whole(2)},
    {{3_id, 5_id, 12_id}, whole(3)},
    {{8_id}, SymbolClass::wheel()},
  };
}

// machine1 pays on the left, machine6 on the right.
std::vector<TwinSection> pays1And6() {
  // The multiples build on the three-of-a-kind pay. On machine1 one 0 triples it and two 0
  // multiply it by nine: class 1 pays 10, then 30, then 90. On machine6 the factors are 2 and 4,
  // giving 10, 20 and 40. A changed base pay therefore needs its 0 rows changed too. Rows overlap,
  // so they run from narrow to broad: two 6 comes before at least one 6, and anything() is last.
  return {
    {"three of a kind", threeAlike(), removingNone, {
        {"three 0",                  threeOfKind(0),          {100, coin},  {100, coin}},
        {"three 9",                  threeOfKind(9),          {30, coin},   {30, coin}},
        {"three 1",                  threeOfKind(1),          {10, plain},  {10, plain}},
        {"three 2",                  threeOfKind(2),          {8, plain},   {8, plain}},
        {"three 3",                  threeOfKind(3),          {6, plain},   {6, plain}},
        {"three 6",                  threeOfKind(6),          {3, plain},   {3, plain}},
    }},
    {"exactly two 0", where({exactly(kZero, 2)}), removing({kZero}), {
        {"two 0 + 9",                otherIs(9),              {270, coin},  {120, coin}},
        {"two 0 + 3",                otherIs(3),              {54, plain},  {24, plain}},
        {"two 0 + 2",                otherIs(2),              {72, plain},  {32, plain}},
        {"two 0 + 1",                otherIs(1),              {90, plain},  {40, plain}},
        {"two 0 + 6",                otherIs(6),              {27, plain},  {12, plain}},
        {"two 0 + a gap",            otherIsGap(),            {0, plain},   {0, plain}},
    }},
    {"exactly one 0", where({exactly(kZero, 1)}), removing({kZero}), {
        {"0 + two 9",                bothEqual(9),            {90, coin},   {60, coin}},
        {"0 + two 3",                bothEqual(3),            {18, plain},  {12, plain}},
        {"0 + two 2",                bothEqual(2),            {24, plain},  {16, plain}},
        {"0 + two 1",                bothEqual(1),            {30, plain},  {20, plain}},
        {"0 + two 6",                bothEqual(6),            {9, plain},   {6, plain}},
        {"0 + two of 1, 2, 3",       bothInGroupDifferent(kGroup123), {3, plain}, {2, plain}},
        {"0 + at least one 6",       atLeastOne(6),           {6, plain},   {4, plain}},
        {"0 + anything else",        anything(),              {0, plain},   {0, plain}},
    }},
    {"no 0", where({exactly(kZero, 0)}, ThreeOfAKind::Excluded), removingNone, {
        {"1, 2 and 3",               allInGroupDifferent(kGroup123), {1, plain}, {1, plain}},
        {"at least two 6",           atLeastTwo(6),           {2, plain},   {2, plain}},
        {"exactly one 6",            exactlyOne(6),           {1, plain},   {1, plain}},
        {"anything else",            anything(),              {0, plain},   {0, plain}},
    }},
  };
}

// The words of the art: sym_seven, sym_bar3, sym_bar2, sym_bar, sym_cherry, sym_diamond.
std::vector<SymbolName> symbols1And6() {
  // Covers each class that the two class tables above can produce. A class without an entry for
  // the reel it shows on makes validate() throw, so a new class needs its name added here.
  return {
      {0, kAllReels, "7", "7s"},
      {1, kAllReels, "triple bar", "triple bars"},
      {2, kAllReels, "double bar", "double bars"},
      {3, kAllReels, "bar", "bars"},
      {6, kAllReels, "cherry", "cherries"},
      {9, kAllReels, "diamond", "diamonds"},
  };
}

// Uses reel ids where highlightClassesBy3() uses classes. For 0 and 6 the two agree on these
// machines, because neither class table remaps those ids.
HighlightRule highlightIdsBy6() {
  return {HighlightRule::Numbers::ReelIds, 6, {{{0_id, 6_id}, {0_id, 6_id}, {0_id, 6_id}}}};
}

// ---- machines 2 and 5 ------------------------------------------------------------------------

// Class 0 on every reel; class 6 only on reel 3 (reels 1 and 2 read id 6 as 4).
constexpr int kReel3Six = 1;
// The mixed set for all machines except 1, 4 and 6. Class 3 is left out because it has count-based
// rows, and class 1 because it pays only as a pair or triple.
constexpr ClassSet kGroup245 = classSet({2, 4, 5});

// Reads id 6 as class 4, which is what confines class 6 to reel 3: that reel has an empty table,
// so its 6 reads as itself. Without this entry a 6 could show on reels 1 and 2, where the special
// at index 1 does not count it.
ClassTable classes2Reels12() {
  return {
    {{6_id}, whole(4)},
    {{7_id}, whole(2)},
  };
}

// machine2 pays on the left, machine5 on the right.
std::vector<TwinSection> pays2And5() {
  // The factors multiply. One 0 is worth 3 and two are worth 9, while the reel-3 6 is worth 50 on
  // machine2 and 100 on machine5. For class 1, with a base of 25, that gives 75 with one 0, 1250
  // with the 6 and 25 * 3 * 50 = 3750 with both on machine2, or 7500 on machine5. Two 0 with the 6
  // has a fixed pay of 100 instead.
  return {
    {"three of a kind", threeAlike(), removingNone, {
        {"three 0",                       threeOfKind(0),         {50, coin},    {50, coin}},
        {"three 1",                       threeOfKind(1),         {25, coin},    {25, plain}},
        {"three 5",                       threeOfKind(5),         {8, plain},    {8, plain}},
        {"three 4",                       threeOfKind(4),         {6, plain},    {6, plain}},
        {"three 2",                       threeOfKind(2),         {4, plain},    {4, plain}},
        {"three 3",                       threeOfKind(3),         {3, plain},    {3, plain}},
    }},
    {"exactly two 0", where({exactly(kZero, 2)}), removing({kZero}), {
        {"two 0 + the reel-3 6",          otherShows(kReel3Six),  {100, coin},   {100, coin}},
        {"two 0 + 1",                     otherIs(1),             {225, coin},   {225, plain}},
        {"two 0 + 5",                     otherIs(5),             {72, plain},   {72, plain}},
        {"two 0 + 4",                     otherIs(4),             {54, plain},   {54, plain}},
        {"two 0 + 2",                     otherIs(2),             {36, plain},   {36, plain}},
        {"two 0 + 3",                     otherIs(3),             {27, plain},   {27, plain}},
        {"two 0 + a gap",                 otherIsGap(),           {0, plain},    {0, plain}},
    }},
    {"one 0 and the reel-3 6", where({exactly(kZero, 1), exactly(kReel3Six, 1)}),
     removing({kZero, kReel3Six}), {
        {"0 + 6 + 1",                     otherIs(1),             {3750, coin},  {7500, coin}},
        {"0 + 6 + 5",                     otherIs(5),             {1200, plain}, {2400, plain}},
        {"0 + 6 + 4",                     otherIs(4),             {900, plain},  {1800, plain}},
        {"0 + 6 + 2",                     otherIs(2),             {600, plain},  {1200, plain}},
        {"0 + 6 + 3",                     otherIs(3),             {450, plain},  {900, plain}},
        {"0 + 6 + a gap",                 otherIsGap(),           {0, plain},    {0, plain}},
    }},
    {"one 0, no reel-3 6", where({exactly(kZero, 1), exactly(kReel3Six, 0)}), removing({kZero}), {
        {"0 + two 1",                     bothEqual(1),           {75, coin},    {75, plain}},
        {"0 + two 5",                     bothEqual(5),           {24, plain},   {24, plain}},
        {"0 + two 4",                     bothEqual(4),           {18, plain},   {18, plain}},
        {"0 + two 2",                     bothEqual(2),           {12, plain},   {12, plain}},
        {"0 + two 3",                     bothEqual(3),           {9, plain},    {9, plain}},
        {"0 + two of 2, 4, 5",            bothInGroupDifferent(kGroup245), {3, plain}, {3, plain}},
        {"0 + at least one 3",            atLeastOne(3),          {6, plain},    {6, plain}},
        {"0 + anything else",             anything(),             {0, plain},    {0, plain}},
    }},
    {"no 0, the reel-3 6", where({exactly(kZero, 0), exactly(kReel3Six, 1)}), removing({kReel3Six}), {
        {"two 1 + 6",                     bothEqual(1),           {1250, coin},  {2500, coin}},
        {"two 5 + 6",                     bothEqual(5),           {400, plain},  {800, plain}},
        {"two 4 + 6",                     bothEqual(4),           {300, plain},  {600, plain}},
        {"two 2 + 6",                     bothEqual(2),           {200, plain},  {400, plain}},
        {"two 3 + 6",                     bothEqual(3),           {150, plain},  {300, plain}},
        {"two of 2, 4, 5 + 6",            bothInGroupDifferent(kGroup245), {50, plain}, {100, plain}},
        {"at least one 3 + 6",            atLeastOne(3),          {100, plain},  {200, plain}},
        {"anything else + 6",             anything(),             {0, plain},    {0, plain}},
    }},
    {"no 0, no reel-3 6", where({exactly(kZero, 0), exactly(kReel3Six, 0)}, ThreeOfAKind::Excluded),
     removingNone, {
        {"2, 4 and 5",                    allInGroupDifferent(kGroup245), {1, plain}, {1, plain}},
        {"at least two 3",                atLeastTwo(3),          {2, plain},    {2, plain}},
        {"exactly one 3",                 exactlyOne(3),          {1, plain},    {1, plain}},
        {"anything else",                 anything(),             {0, plain},    {0, plain}},
    }},
  };
}

// The other machines draw their classes alike (machine7's reel-2 6 aside): sym_seven,
// sym_diamond, sym_bar, sym_cherry, sym_bell, sym_bar3, sym_star, sym_melon, sym_plum, sym_crown.
std::vector<SymbolName> symbolsOthers(std::vector<SymbolName> before = {}) {
  // The caller's entries go in front because symbolName() returns the first match. An entry for a
  // single reel can thus override the common name there, while other reels still find the common
  // one.
  std::vector<SymbolName> out = std::move(before);
  const std::vector<SymbolName> common = {
      {0, kAllReels, "7", "7s"},
      {1, kAllReels, "diamond", "diamonds"},
      {2, kAllReels, "bar", "bars"},
      {3, kAllReels, "cherry", "cherries"},
      {4, kAllReels, "bell", "bells"},
      {5, kAllReels, "triple bar", "triple bars"},
      {6, kAllReels, "star", "stars"},
      {7, kAllReels, "melon", "melons"},
      {9, kAllReels, "plum", "plums"},
      {10, kAllReels, "crown", "crowns"},
  };
  // The common list may hold classes a machine cannot show, such as 9 and 10 on machine2. That
  // does no harm, as validate() looks up names only for classes that do show.
  out.insert(out.end(), common.begin(), common.end());
  return out;
}

// Machines whose highlight passes classes and is limited by class 3.
HighlightRule highlightClassesBy3() {
  // Reel 3 also lists id 6, and reels 1 and 2 do not. Machine4 needs further ids on reel 2, so it
  // carries its own rule in buildAll() instead of using this one.
  return {HighlightRule::Numbers::Classes, 3, {{{0_id, 3_id}, {0_id, 3_id}, {0_id, 3_id, 6_id}}}};
}

// ---- machines 3 and 8 ------------------------------------------------------------------------

// Class 0 and class 6, both on every reel.
constexpr int kSix = 1;

// Only id 7 is remapped, so id 6 stays class 6 on these reels as well as on reel 3. That is why
// the 6 special can count up to three here.
ClassTable classes3Reels12() {
  return {
    {{7_id}, whole(2)},
  };
}

// machine3 pays on the left, machine8 on the right.
std::vector<TwinSection> pays3And8() {
  // Both specials can stand on any reel, so the sections split the results by two counts. The
  // section for two 6 admits zero or one 0 and does not remove it: the 0 is then the one class
  // left over and gets rows of its own. The pair of 0 with a 6 belongs to the section above it, as
  // only that one has two 0.
  return {
    {"three of a kind", threeAlike(), removingNone, {
        {"three 0",                       threeOfKind(0),         {120, coin},   {100, coin}},
        {"three 6",                       threeOfKind(6),         {40, plain},   {80, coin}},
        {"three 1",                       threeOfKind(1),         {15, plain},   {30, coin}},
        {"three 5",                       threeOfKind(5),         {10, plain},   {10, plain}},
        {"three 4",                       threeOfKind(4),         {6, plain},    {8, plain}},
        {"three 2",                       threeOfKind(2),         {4, plain},    {6, plain}},
        {"three 3",                       threeOfKind(3),         {3, plain},    {3, plain}},
    }},
    {"exactly two 0", where({exactly(kZero, 2)}), removing({kZero}), {
        {"two 0 + 6",                     otherIs(6),             {20, plain},   {50, coin}},
        {"two 0 + 1",                     otherIs(1),             {2160, plain}, {270, coin}},
        {"two 0 + 5",                     otherIs(5),             {1440, plain}, {90, plain}},
        {"two 0 + 4",                     otherIs(4),             {864, plain},  {72, plain}},
        {"two 0 + 2",                     otherIs(2),             {576, plain},  {54, plain}},
        {"two 0 + 3",                     otherIs(3),             {432, plain},  {27, plain}},
        {"two 0 + a gap",                 otherIsGap(),           {0, plain},    {0, plain}},
    }},
    {"exactly two 6", where({between(kZero, 0, 1), exactly(kSix, 2)}), removing({kSix}), {
        // machine8 pays the 0 only on reel 1, machine3 wherever it stands.
        {"two 6 + 0 on reel 1",           otherIs(0).on(kReel1),  {20, plain},   {50, plain}},
        {"two 6 + 0 on reel 2 or 3",      otherIs(0).on(kReel2 | kReel3), {20, plain}, {0, plain}},
        {"two 6 + 1",                     otherIs(1),             {15, plain},   {120, plain}},
        {"two 6 + 5",                     otherIs(5),             {10, plain},   {40, plain}},
        {"two 6 + 4",                     otherIs(4),             {6, plain},    {32, plain}},
        {"two 6 + 2",                     otherIs(2),             {4, plain},    {24, plain}},
        {"two 6 + 3",                     otherIs(3),             {3, plain},    {12, plain}},
        {"two 6 + a gap",                 otherIsGap(),           {0, plain},    {0, plain}},
    }},
    {"one 0 and one 6", where({exactly(kZero, 1), exactly(kSix, 1)}), removing({kZero, kSix}), {
        {"0 + 6 + 1",                     otherIs(1),             {180, plain},  {180, coin}},
        {"0 + 6 + 5",                     otherIs(5),             {120, plain},  {36, plain}},
        {"0 + 6 + 4",                     otherIs(4),             {72, plain},   {24, plain}},
        {"0 + 6 + 2",                     otherIs(2),             {48, plain},   {12, plain}},
        {"0 + 6 + 3",                     otherIs(3),             {450, plain},  {12, plain}},
        {"0 + 6 + a gap",                 otherIsGap(),           {0, plain},    {0, plain}},
    }},
    {"one 0, no 6", where({exactly(kZero, 1), exactly(kSix, 0)}), removing({kZero}), {
        {"0 + two 1",                     bothEqual(1),           {180, plain},  {90, coin}},
        {"0 + two 5",                     bothEqual(5),           {120, plain},  {30, plain}},
        {"0 + two 4",                     bothEqual(4),           {72, plain},   {24, plain}},
        {"0 + two 2",                     bothEqual(2),           {48, plain},   {18, plain}},
        {"0 + two 3",                     bothEqual(3),           {36, plain},   {9, plain}},
        {"0 + two of 2, 4, 5",            bothInGroupDifferent(kGroup245), {12, plain}, {3, plain}},
        {"0 + at least one 3",            atLeastOne(3),          {24, plain},   {6, plain}},
        {"0 + anything else",             anything(),             {0, plain},    {0, plain}},
    }},
    {"one 6, no 0", where({exactly(kZero, 0), exactly(kSix, 1)}), removing({kSix}), {
        {"6 + two 1",                     bothEqual(1),           {15, plain},   {60, coin}},
        {"6 + two 5",                     bothEqual(5),           {10, plain},   {20, plain}},
        {"6 + two 4",                     bothEqual(4),           {6, plain},    {16, plain}},
        {"6 + two 2",                     bothEqual(2),           {4, plain},    {12, plain}},
        {"6 + two 3",                     bothEqual(3),           {3, plain},    {6, plain}},
        {"6 + two of 2, 4, 5",            bothInGroupDifferent(kGroup245), {1, plain}, {2, plain}},
        {"6 + at least one 3",            atLeastOne(3),          {2, plain},    {4, plain}},
        {"6 + anything else",             anything(),             {0, plain},    {0, plain}},
    }},
    {"no 0, no 6", where({exactly(kZero, 0), exactly(kSix, 0)}, ThreeOfAKind::Excluded), removingNone, {
        {"2, 4 and 5",                    allInGroupDifferent(kGroup245), {1, plain}, {1, plain}},
        {"at least two 3",                atLeastTwo(3),          {2, plain},    {2, plain}},
        {"exactly one 3",                 exactlyOne(3),          {1, plain},    {1, plain}},
        {"anything else",                 anything(),             {0, plain},    {0, plain}},
    }},
  };
}

// ---- machine 7 -------------------------------------------------------------------------------

// Class 0 on every reel; reel 2 and reel 3 each have a 6 of their own, reel 1 none.
constexpr int kReel2Six = 1;
// Index 2 because machine7 lists the reel-2 6 at index 1. The constant kReel3Six is 1 and belongs
// to machines 2 and 5; used in this table it would count the reel-2 6 and still pass validation.
constexpr int kOwnReel3Six = 2;

// Id 6 reads as class 4 on this reel, so a class 6 can come only from reels 2 and 3.
ClassTable classes7Reel1() {
  return {
    {{6_id}, whole(4)},
    {{7_id}, whole(2)},
  };
}
// Leaves id 6 unlisted, so it reads as class 6 and counts as the reel-2 special.
ClassTable classes7Reel2() {
  return {
    {{7_id}, whole(2)},
  };
}

// The two 6 are separate specials because they pay differently. Class 1 shows the factors: 10 as
// three of a kind, 20 with one 0, 30 with the reel-2 6, 40 with the reel-3 6, 60 and 80 with a 0
// added to either, and 120 with both 6. The section for both 6 gives no count for 0, since reel 1
// is the only reel left and may show it; hence its row for 0. Rows for a 6 beside two 0 use
// otherShows(), as otherIs(6) could not tell the two apart.
Paytable pays7() {
  return {
    section("three of a kind", threeAlike(), removingNone, {
        {"three 0",                       threeOfKind(0),         {30}, coin},
        {"three 1",                       threeOfKind(1),         {10}, coin},
        {"three 5",                       threeOfKind(5),         {6}, plain},
        {"three 4",                       threeOfKind(4),         {4}, plain},
        {"three 2",                       threeOfKind(2),         {2}, plain},
        {"three 3",                       threeOfKind(3),         {2}, plain},
    }),
    section("exactly two 0", where({exactly(kZero, 2)}), removing({kZero}), {
        {"two 0 + the reel-3 6",          otherShows(kOwnReel3Six), {70}, coin},
        {"two 0 + the reel-2 6",          otherShows(kReel2Six),  {50}, coin},
        {"two 0 + 1",                     otherIs(1),             {40}, coin},
        {"two 0 + 5",                     otherIs(5),             {24}, plain},
        {"two 0 + 4",                     otherIs(4),             {16}, plain},
        {"two 0 + 2",                     otherIs(2),             {8}, plain},
        {"two 0 + 3",                     otherIs(3),             {8}, plain},
        {"two 0 + a gap",                 otherIsGap(),           {0}, plain},
    }),
    section("both 6", where({exactly(kReel2Six, 1), exactly(kOwnReel3Six, 1)}),
            removing({kReel2Six, kOwnReel3Six}), {
        {"0 + both 6",                    otherIs(0),             {120}, plain},
        {"1 + both 6",                    otherIs(1),             {120}, plain},
        {"5 + both 6",                    otherIs(5),             {72}, plain},
        {"4 + both 6",                    otherIs(4),             {48}, plain},
        {"3 + both 6",                    otherIs(3),             {36}, plain},
        {"2 + both 6",                    otherIs(2),             {24}, plain},
        {"a gap + both 6",                otherIsGap(),           {0}, plain},
    }),
    section("one 0 and the reel-2 6",
            where({exactly(kZero, 1), exactly(kReel2Six, 1), exactly(kOwnReel3Six, 0)}),
            removing({kZero, kReel2Six}), {
        {"0 + reel-2 6 + 1",              otherIs(1),             {60}, coin},
        {"0 + reel-2 6 + 5",              otherIs(5),             {36}, plain},
        {"0 + reel-2 6 + 4",              otherIs(4),             {24}, plain},
        {"0 + reel-2 6 + 2",              otherIs(2),             {12}, plain},
        {"0 + reel-2 6 + 3",              otherIs(3),             {12}, plain},
        {"0 + reel-2 6 + a gap",          otherIsGap(),           {0}, plain},
    }),
    section("one 0 and the reel-3 6",
            where({exactly(kZero, 1), exactly(kReel2Six, 0), exactly(kOwnReel3Six, 1)}),
            removing({kZero, kOwnReel3Six}), {
        {"0 + reel-3 6 + 1",              otherIs(1),             {80}, coin},
        {"0 + reel-3 6 + 5",              otherIs(5),             {48}, plain},
        {"0 + reel-3 6 + 4",              otherIs(4),             {32}, plain},
        {"0 + reel-3 6 + 2",              otherIs(2),             {16}, plain},
        {"0 + reel-3 6 + 3",              otherIs(3),             {16}, plain},
        {"0 + reel-3 6 + a gap",          otherIsGap(),           {0}, plain},
    }),
    section("one 0, no 6",
            where({exactly(kZero, 1), exactly(kReel2Six, 0), exactly(kOwnReel3Six, 0)}),
            removing({kZero}), {
        {"0 + two 1",                     bothEqual(1),           {20}, coin},
        {"0 + two 5",                     bothEqual(5),           {12}, plain},
        {"0 + two 4",                     bothEqual(4),           {8}, plain},
        {"0 + two 2",                     bothEqual(2),           {4}, plain},
        {"0 + two 3",                     bothEqual(3),           {4}, plain},
        {"0 + two of 2, 4, 5",            bothInGroupDifferent(kGroup245), {2}, plain},
        {"0 + at least one 3",            atLeastOne(3),          {6}, plain},
        {"0 + anything else",             anything(),             {0}, plain},
    }),
    section("no 0, the reel-2 6",
            where({exactly(kZero, 0), exactly(kReel2Six, 1), exactly(kOwnReel3Six, 0)}),
            removing({kReel2Six}), {
        {"two 1 + reel-2 6",              bothEqual(1),           {30}, coin},
        {"two 5 + reel-2 6",              bothEqual(5),           {18}, plain},
        {"two 4 + reel-2 6",              bothEqual(4),           {12}, plain},
        {"two 2 + reel-2 6",              bothEqual(2),           {6}, plain},
        {"two 3 + reel-2 6",              bothEqual(3),           {9}, plain},
        {"two of 2, 4, 5 + reel-2 6",     bothInGroupDifferent(kGroup245), {3}, plain},
        {"at least one 3 + reel-2 6",     atLeastOne(3),          {6}, plain},
        {"anything else + reel-2 6",      anything(),             {0}, plain},
    }),
    section("no 0, the reel-3 6",
            where({exactly(kZero, 0), exactly(kReel2Six, 0), exactly(kOwnReel3Six, 1)}),
            removing({kOwnReel3Six}), {
        {"two 1 + reel-3 6",              bothEqual(1),           {40}, coin},
        {"two 5 + reel-3 6",              bothEqual(5),           {24}, plain},
        {"two 4 + reel-3 6",              bothEqual(4),           {16}, plain},
        {"two 2 + reel-3 6",              bothEqual(2),           {8}, plain},
        {"two 3 + reel-3 6",              bothEqual(3),           {12}, plain},
        {"two of 2, 4, 5 + reel-3 6",     bothInGroupDifferent(kGroup245), {4}, plain},
        {"at least one 3 + reel-3 6",     atLeastOne(3),          {8}, plain},
        {"anything else + reel-3 6",      anything(),             {0}, plain},
    }),
    section("no 0, no 6",
            where({exactly(kZero, 0), exactly(kReel2Six, 0), exactly(kOwnReel3Six, 0)},
                  ThreeOfAKind::Excluded),
            removingNone, {
        {"2, 4 and 5",                    allInGroupDifferent(kGroup245), {1}, plain},
        {"at least two 3",                atLeastTwo(3),          {2}, plain},
        {"exactly one 3",                 exactlyOne(3),          {1}, plain},
        {"anything else",                 anything(),             {0}, plain},
    }),
  };
}

// ---- machine 4 -------------------------------------------------------------------------------

// Class 0 only on reels 1 and 3; reel 2 has three specials of its own: 10 (id 0), 6, 9 (id 8).
constexpr int kOuterZero = 0;
// One index stands for three classes, so a section can ask whether reel 2 shows a special without
// saying which. The columns of columnSection() then separate the three.
constexpr int kReel2Special = 1;
// Two classes cannot fill three reels with different symbols, so the section without specials uses
// allInGroup() for this set: 1, 1, 7 counts, and three alike is excluded by the section's
// condition.
constexpr ClassSet kGroup17 = classSet({1, 7});
// Lies wholly inside kBigGroup, so its rows stand above those for the larger set, which would also
// cover 2 and 7.
constexpr ClassSet kGroup27 = classSet({2, 7});
// Leaves out 1, which mixes only with 7, and 3, which has count-based rows of its own.
constexpr ClassSet kBigGroup = classSet({2, 4, 5, 7});

// Gives ids 6 and 8 ordinary classes, so the classes 6 and 9 that reel 2 treats as special cannot
// come from this reel.
ClassTable classes4Reel1() {
  return {
    {{6_id}, whole(4)},
    {{8_id}, whole(2)},
  };
}
// Renames id 0 to class 10 so that it is not taken for the 0 of the outer reels, which would
// otherwise make three of a kind with it. Id 8 becomes class 9, and id 6 is unlisted and stays
// class 6.
ClassTable classes4Reel2() {
  return {
    {{0_id}, whole(10)},
    {{8_id}, whole(9)},
  };
}
// Id 8 needs no entry: on this reel it is the wheel stop, which forEachShownClass() leaves out.
ClassTable classes4Reel3() {
  return {
    {{6_id}, whole(4)},
  };
}

// The second value is the class reel 2 shows, after remapping, not the reel id. The order here
// fixes the order of the multiples in each column row. validate() compares only the number of
// columns with the number of multiples, so swapping two entries would swap pays without an error.
std::vector<Column> reel2Columns() {
  return {
    {"reel 2 on 10 (id 0)", 10},
    {"reel 2 on 6", 6},
    {"reel 2 on 9 (id 8)", 9},
  };
}

// Like section(), but the multiple depends on what one reel shows. The column reel is counted from
// zero, so 1 means reel 2. Every row passed in needs three multiples, in the order of
// reel2Columns().
Section columnSection(std::string label, SectionCondition when, std::uint8_t removes,
                      std::vector<Row> rows) {
  return {std::move(label), std::move(when), removes, 1, reel2Columns(), std::move(rows)};
}

// A 0 on one outer reel doubles the base pay and a 0 on both multiplies it by four; reel 2 on 10,
// 6 or 9 multiplies it by 25, 10 or 5. Class 1 has a base of 15, so it pays 30 with one 0, 60 with
// two, 375, 150 or 75 with a special, and 750, 300 or 150 with one 0 and a special. Two 0 leave
// reel 2 as the class to match, so its three specials appear there as plain rows with pays of
// their own.
Paytable pays4() {
  return {
    section("three of a kind", threeAlike(), removingNone, {
        {"three 1",                       threeOfKind(1),         {15}, coin},
        {"three 7",                       threeOfKind(7),         {12}, plain},
        {"three 5",                       threeOfKind(5),         {6}, plain},
        {"three 4",                       threeOfKind(4),         {4}, plain},
        {"three 3",                       threeOfKind(3),         {3}, plain},
        {"three 2",                       threeOfKind(2),         {2}, plain},
        {"three of anything else",        anything(),             {0}, plain},
    }),
    section("0 on reels 1 and 3", where({exactly(kOuterZero, 2)}), removing({kOuterZero}), {
        {"two 0 + 10",                    otherIs(10),            {100}, coin},
        {"two 0 + 6",                     otherIs(6),             {40}, coin},
        {"two 0 + 9",                     otherIs(9),             {20}, coin},
        {"two 0 + 1",                     otherIs(1),             {60}, plain},
        {"two 0 + 7",                     otherIs(7),             {48}, plain},
        {"two 0 + 5",                     otherIs(5),             {24}, plain},
        {"two 0 + 4",                     otherIs(4),             {16}, plain},
        {"two 0 + 3",                     otherIs(3),             {12}, plain},
        {"two 0 + 2",                     otherIs(2),             {8}, plain},
        {"two 0 + a gap",                 otherIsGap(),           {0}, plain},
    }),
    // Multiples in the columns of reel 2 on 10, on 6 and on 9.
    columnSection("one 0 and a reel-2 special",
                  where({exactly(kOuterZero, 1), exactly(kReel2Special, 1)}),
                  removing({kOuterZero, kReel2Special}), {
        {"0 + special + 1",               otherIs(1),             {750, 300, 150}, coin},
        {"0 + special + 7",               otherIs(7),             {600, 240, 120}, plain},
        {"0 + special + 5",               otherIs(5),             {300, 120, 60}, plain},
        {"0 + special + 4",               otherIs(4),             {200, 80, 40}, plain},
        {"0 + special + 3",               otherIs(3),             {150, 60, 30}, plain},
        {"0 + special + 2",               otherIs(2),             {100, 40, 20}, plain},
        {"0 + special + a gap",           otherIsGap(),           {0, 0, 0}, plain},
    }),
    section("one 0, no reel-2 special", where({exactly(kOuterZero, 1), exactly(kReel2Special, 0)}),
            removing({kOuterZero}), {
        {"0 + two 1",                     bothEqual(1),           {30}, coin},
        {"0 + two 7",                     bothEqual(7),           {24}, plain},
        {"0 + 1 and 7",                   bothInGroupDifferent(kGroup17), {16}, plain},
        {"0 + two 2",                     bothEqual(2),           {4}, plain},
        {"0 + two 4",                     bothEqual(4),           {8}, plain},
        {"0 + two 5",                     bothEqual(5),           {12}, plain},
        {"0 + two 3",                     bothEqual(3),           {6}, plain},
        {"0 + two of 2, 4, 5, 7",         bothInGroupDifferent(kBigGroup), {2}, plain},
        {"0 + at least one 3",            atLeastOne(3),          {4}, plain},
        {"0 + anything else",             anything(),             {0}, plain},
    }),
    // Multiples in the columns of reel 2 on 10, on 6 and on 9.
    columnSection("no 0, a reel-2 special", where({exactly(kOuterZero, 0), exactly(kReel2Special, 1)}),
                  removing({kReel2Special}), {
        {"two 1 + special",               bothEqual(1),           {375, 150, 75}, coin},
        {"two 7 + special",               bothEqual(7),           {300, 120, 60}, plain},
        {"1 and 7 + special",             bothInGroupDifferent(kGroup17), {200, 80, 40}, plain},
        {"two 2 + special",               bothEqual(2),           {50, 20, 10}, plain},
        {"two 4 + special",               bothEqual(4),           {100, 40, 20}, plain},
        {"two 5 + special",               bothEqual(5),           {150, 60, 30}, plain},
        {"two 3 + special",               bothEqual(3),           {75, 30, 15}, plain},
        {"2 and 7 + special",             bothInGroupDifferent(kGroup27), {50, 20, 10}, plain},
        {"two of 2, 4, 5, 7 + special",   bothInGroupDifferent(kBigGroup), {25, 10, 5}, plain},
        {"at least one 3 + special",      atLeastOne(3),          {50, 20, 10}, plain},
        {"anything else + special",       anything(),             {0, 0, 0}, plain},
    }),
    section("no 0, no reel-2 special",
            where({exactly(kOuterZero, 0), exactly(kReel2Special, 0)}, ThreeOfAKind::Excluded),
            removingNone, {
        {"all of 1, 7",                   allInGroup(kGroup17),   {8}, plain},
        {"all of 2, 7",                   allInGroup(kGroup27),   {2}, plain},
        {"all of 2, 4, 5, 7",             allInGroup(kBigGroup),  {1}, plain},
        {"at least two 3",                atLeastTwo(3),          {2}, plain},
        {"exactly one 3",                 exactlyOne(3),          {1}, plain},
        {"anything else",                 anything(),             {0}, plain},
    }),
  };
}

// ---- the eight rule sets ---------------------------------------------------------------------

std::vector<Special> specialsZero() { return {{"0", classSet({0}), kAllReels}}; }
// The position in this list is the special's index: 0 is kZero and 1 is kReel3Six. Reordering the
// entries would redirect the counts and removes bits of the paytable.
std::vector<Special> specials2And5() {
  return {{"0", classSet({0}), kAllReels}, {"the reel-3 6", classSet({6}), kReel3}};
}
// Index 1 is kSix. Unlike the list for machines 2 and 5, the 6 is allowed on all reels, so
// sections may ask for two of them.
std::vector<Special> specials3And8() {
  return {{"0", classSet({0}), kAllReels}, {"6", classSet({6}), kAllReels}};
}
// Reel 2's 6 is drawn as a crown, reel 3's as a star.
std::vector<SymbolName> symbols7() { return symbolsOthers({{6, kReel2, "crown", "crowns"}}); }

// Class 6 appears twice with different reels, which makes two specials out of one class. The order
// must match kZero, kReel2Six and kOwnReel3Six.
std::vector<Special> specials7() {
  return {{"0", classSet({0}), kAllReels},
          {"the reel-2 6", classSet({6}), kReel2},
          {"the reel-3 6", classSet({6}), kReel3}};
}
// The reel masks also set limits: validate() allows a count of at most 2 for the 0 and at most 1
// for the reel-2 special. The classes in the second entry must be the ones listed in
// reel2Columns(), or a counted special would have no column.
std::vector<Special> specials4() {
  return {{"0", classSet({0}), kReel1 | kReel3},
          {"a reel-2 special", classSet({10, 6, 9}), kReel2}};
}

// Puts the shared tables and the per-machine settings together. Twin machines call the same
// builders and take opposite sides of the paytable, so an edit to a shared builder changes both.
// Fields a machine does not name keep their defaults: only machines 4 and 5 set scoreWaitSeconds,
// as only they score after a wait, and only machine7 substitutes a picture on reel 2.
std::vector<RuleSet> buildAll() {
  using Follow = ThirdStopFollowUp;
  // The entries must stay in machine order, because ruleSet() finds machine n at index n - 1.
  // Designated initializers must also follow the order in which RuleSet declares its fields.
  std::vector<RuleSet> all = {
      {
          .machine = 1,
          .displayName = "Velmora Classic",
          .stopCount = 26,
          .jackpotStops = {{{0_id}, {0_id}, {0_id}}},
          .fastSpinStops = {{{0_id, 8_id}, {0_id, 8_id}}},
          .classTables = {classes1Reels12(), classes1Reels12(), classes1Reel3()},
          .wheelStop = 8_id,
          .specials = specialsZero(),
          .symbols = symbols1And6(),
          .paytable = pick(pays1And6(), Side::Left),
          .highlight = highlightIdsBy6(),
          .thirdStop = Follow::Nudge,
          .reelStartHeight = 2500,
          .unhighlightedReel3Index = 8,
          .bannerCall = "showAdmobBanner",
          .interstitialCall = "loadAdmobInter",
          .highestPictureIndex = 12,
      },
      {
          .machine = 2,
          .displayName = "Emerald Nights",
          .stopCount = 15,
          .jackpotStops = {{{0_id}, {0_id}, {0_id, 6_id}}},
          .fastSpinStops = {{{0_id, 1_id}, {0_id, 1_id}}},
          .classTables = {classes2Reels12(), classes2Reels12(), {}},
          .wheelStop = 7_id,
          .specials = specials2And5(),
          .symbols = symbolsOthers(),
          .paytable = pick(pays2And5(), Side::Left),
          .highlight = highlightClassesBy3(),
          .thirdStop = Follow::ScoreNow,
          .reelStartHeight = 1700,
          .unhighlightedReel3Index = 7,
          .bannerCall = "showAdmobBanner",
          .interstitialCall = "loadAdmobInter",
          .highestPictureIndex = 6,
      },
      {
          .machine = 3,
          .displayName = "Twin Stars",
          .stopCount = 15,
          .jackpotStops = {{{0_id, 6_id}, {0_id, 6_id}, {0_id, 6_id}}},
          .fastSpinStops = {{{0_id, 6_id}, {0_id, 6_id}}},
          .classTables = {classes3Reels12(), classes3Reels12(), {}},
          .wheelStop = 7_id,
          .specials = specials3And8(),
          .symbols = symbolsOthers(),
          .paytable = pick(pays3And8(), Side::Left),
          .highlight = highlightClassesBy3(),
          .thirdStop = Follow::ScoreNow,
          .reelStartHeight = 1700,
          .unhighlightedReel3Index = 7,
          .bannerCall = "showAdmobBanner",
          .interstitialCall = "loadAdmobInter",
          .highestPictureIndex = 6,
      },
      {
          .machine = 4,
          .displayName = "Grand Tiara",
          .stopCount = 17,
          .jackpotStops = {{{0_id}, {0_id, 6_id, 8_id}, {0_id, 6_id}}},
          .fastSpinStops = {{{0_id}, {0_id, 6_id, 8_id}}},
          .classTables = {classes4Reel1(), classes4Reel2(), classes4Reel3()},
          .wheelStop = 8_id,
          .specials = specials4(),
          .symbols = symbolsOthers(),
          .paytable = pays4(),
          .highlight = {HighlightRule::Numbers::Classes, 3,
                        {{{0_id, 3_id}, {0_id, 3_id, 6_id, 8_id}, {0_id, 3_id}}}},
          .thirdStop = Follow::ScoreAfterWait,
          .scoreWaitSeconds = 0.3,
          .reelStartHeight = 1900,
          .unhighlightedReel3Index = 7,
          .bannerCall = "RequestBanner",
          .interstitialCall = "loadInter",
          .highestPictureIndex = 10,
      },
      {
          .machine = 5,
          .displayName = "Emerald Nights Deluxe",
          .stopCount = 15,
          .jackpotStops = {{{0_id}, {0_id}, {0_id, 6_id}}},
          .fastSpinStops = {{{0_id, 1_id}, {0_id, 1_id}}},
          .classTables = {classes2Reels12(), classes2Reels12(), {}},
          .wheelStop = 7_id,
          .specials = specials2And5(),
          .symbols = symbolsOthers(),
          .paytable = pick(pays2And5(), Side::Right),
          .highlight = highlightClassesBy3(),
          .thirdStop = Follow::ScoreAfterWait,
          .scoreWaitSeconds = 0.3,
          .reelStartHeight = 1700,
          .unhighlightedReel3Index = 7,
          .bannerCall = "RequestBanner",
          .interstitialCall = "loadInter",
          .highestPictureIndex = 6,
      },
      {
          .machine = 6,
          .displayName = "Velmora Gold",
          .stopCount = 26,
          .jackpotStops = {{{0_id}, {0_id}, {0_id}}},
          .fastSpinStops = {{{0_id, 8_id}, {0_id, 8_id}}},
          .classTables = {classes1Reels12(), classes1Reels12(), classes1Reel3()},
          .wheelStop = 8_id,
          .specials = specialsZero(),
          .symbols = symbols1And6(),
          .paytable = pick(pays1And6(), Side::Right),
          .highlight = highlightIdsBy6(),
          .thirdStop = Follow::Nudge,
          .reelStartHeight = 2500,
          .unhighlightedReel3Index = 8,
          .bannerCall = "RequestBanner",
          .interstitialCall = "loadInter",
          .highestPictureIndex = 12,
      },
      {
          .machine = 7,
          .displayName = "Sapphire Pair",
          .stopCount = 15,
          .jackpotStops = {{{0_id}, {0_id, 6_id}, {0_id, 6_id}}},
          .fastSpinStops = {{{0_id, 1_id}, {0_id, 1_id}}},
          .classTables = {classes7Reel1(), classes7Reel2(), {}},
          .wheelStop = 7_id,
          .specials = specials7(),
          .symbols = symbols7(),
          .paytable = pays7(),
          .highlight = highlightClassesBy3(),
          .thirdStop = Follow::ScoreNow,
          .reelStartHeight = 1700,
          .unhighlightedReel3Index = 7,
          .reel2Picture = PictureSubstitution{6, 7},
          .bannerCall = "RequestBanner",
          .interstitialCall = "loadInter",
          .highestPictureIndex = 7,
      },
      {
          .machine = 8,
          .displayName = "Twin Stars Deluxe",
          .stopCount = 15,
          .jackpotStops = {{{0_id}, {0_id, 6_id}, {0_id, 6_id}}},
          .fastSpinStops = {{{0_id, 1_id}, {0_id, 1_id}}},
          .classTables = {classes3Reels12(), classes3Reels12(), {}},
          .wheelStop = 7_id,
          .specials = specials3And8(),
          .symbols = symbolsOthers(),
          .paytable = pick(pays3And8(), Side::Right),
          .highlight = highlightClassesBy3(),
          .thirdStop = Follow::ScoreNow,
          .reelStartHeight = 1700,
          .unhighlightedReel3Index = 7,
          .bannerCall = "RequestBanner",
          .interstitialCall = "loadInter",
          .highestPictureIndex = 6,
      },
  };
  // Checks the whole list before anyone can use it, so a mistake in one machine's tables stops all
  // eight from being served.
  for (const RuleSet& r : all) validate(r);
  return all;
}

// ---- validation ------------------------------------------------------------------------------

[[noreturn]] void fault(const RuleSet& r, const std::string& where, const std::string& what) {
  // Joins the place and the problem, for instance "machine2 wheel stop: reel id 9 is not a stop".
  // An empty place drops its leading space as well. It does not return, and validate() relies on
  // that when it uses values straight after a failed check would have thrown.
  throw std::logic_error("machine" + std::to_string(r.machine) + (where.empty() ? "" : " " + where) +
                         ": " + what);
}

// Ids count in half steps, so with a stopCount of 15 the valid values run from 0 to 14 and the
// last symbol is id 7. Odd values, the gaps, pass this check; the class-table loop in validate()
// rejects them separately.
void checkStop(const RuleSet& r, const std::string& where, HalfId id) {
  if (id < 0 || id >= r.stopCount) fault(r, where, "reel id " + std::to_string(reelId(id)) + " is not a stop");
}

// Calls fn(reel, class) for the whole class of every symbol stop, the wheel stop left out.
template <class Fn>
void forEachShownClass(const RuleSet& r, Fn fn) {
  // Visits reel by reel and by rising id within a reel. A class that several stops share is
  // reported once per stop, so callers must cope with repeats.
  for (int reel = 0; reel < kReels; ++reel) {
    // Steps by two to land on symbols and skip the gaps between them. A stopCount of 26 visits 0,
    // 2, up to 24, which are ids 0 to 12.
    for (HalfId id = 0; id < r.stopCount; id += 2) {
      // Only reel 3, index 2, has a wheel stop; the same id on the other reels is an ordinary
      // symbol. On machine4, id 8 of reel 3 would otherwise read as class 8, which has no name.
      if (reel == 2 && id == r.wheelStop) continue;
      // The id is even here, so halving it is exact: half-step 14 is id 7.
      int cls = id / 2;  // an id the table does not list reads as itself
      // The search runs through all entries without stopping. At most one can match in a checked
      // table, since validate() rejects an id listed twice before it calls this function. An entry
      // that is not a whole class, such as the wheel, gives -1 and is skipped below.
      for (const ClassEntry& e : r.classTables[reel])
        if (std::find(e.ids.begin(), e.ids.end(), id) != e.ids.end()) cls = e.cls.isWhole() ? e.cls.value : -1;
      if (cls >= 0) fn(reel, cls);
    }
  }
}

// Each pass clears the lowest set bit, so the loop runs once per bit. For reels 1 and 3 the mask
// 101 becomes 100 and then 0, which gives 2. Zero gives 0.
int popcount(unsigned v) {
  int n = 0;
  for (; v != 0; v &= v - 1) ++n;
  return n;
}

}  // namespace

// Throws std::logic_error at the first inconsistency and returns normally if it finds none. The
// order matters: stop ids and class tables are checked before the names are looked up through
// them, and the number of specials is settled before the sections use it for shifts and indexing.
// It checks structure, not whether a multiple is the intended one.
void validate(const RuleSet& r) {
  if (r.stopCount < 1) fault(r, "", "no stops");
  for (int reel = 0; reel < kReels; ++reel) {
    const std::string where = "reel " + std::to_string(reel + 1);
    for (HalfId id : r.jackpotStops[reel]) checkStop(r, where + " jackpot stops", id);
    for (HalfId id : r.highlight.activeIds[reel]) checkStop(r, where + " highlight ids", id);
    // Kept per reel, across all entries of its table, so the same id may read as different classes
    // on different reels but not twice on one.
    std::vector<HalfId> seen;
    for (const ClassEntry& e : r.classTables[reel]) {
      for (HalfId id : e.ids) {
        checkStop(r, where + " class table", id);
        // Odd half-step values lie between two symbols, so they have no class for the table to
        // assign.
        if (id % 2 != 0) fault(r, where + " class table", "a gap cannot read as a class");
        // A repeated id would make its class depend on which entry a search reaches last or first.
        if (std::find(seen.begin(), seen.end(), id) != seen.end())
          fault(r, where + " class table", "reel id " + std::to_string(reelId(id)) + " listed twice");
        seen.push_back(id);
      }
      // Symbol ids may read as a whole class or as the wheel. Gaps come from stopping between
      // symbols, not from the table.
      if (e.cls.isGap()) fault(r, where + " class table", "an id cannot read as a gap");
    }
  }
  for (const auto& ids : r.fastSpinStops)
    for (HalfId id : ids) checkStop(r, "fast-spin stops", id);
  checkStop(r, "wheel stop", r.wheelStop);
  // Checked before the count is used, so the shifts and bit tests on the removes mask below stay
  // within a small range.
  if (r.specials.size() > static_cast<std::size_t>(kMaxSpecials)) fault(r, "", "too many specials");
  const int specialCount = static_cast<int>(r.specials.size());
  // Written as a negated comparison so that NaN is rejected too; a test for <= 0 would let it
  // through. Machines with another follow-up may leave the wait unset.
  if (r.thirdStop == ThirdStopFollowUp::ScoreAfterWait && !(r.scoreWaitSeconds > 0))
    fault(r, "", "a score wait needs a positive duration");
  if (r.highestPictureIndex < 0) fault(r, "", "no highlight pictures");
  // Asks for a name on the very reel that shows the class, since entries can be limited to certain
  // reels. Both singular and plural must be present. Dropping class 9 from the common names, for
  // example, would fail machine4 on reel 2, where id 8 reads as 9.
  forEachShownClass(r, [&](int reel, int cls) {
    const SymbolName* n = symbolName(r, cls, static_cast<ReelMask>(1u << reel));
    if (n == nullptr || n->name.empty() || n->plural.empty())
      fault(r, "reel " + std::to_string(reel + 1), "class " + std::to_string(cls) + " has no player's name");
  });

  for (std::size_t s = 0; s < r.paytable.size(); ++s) {
    const Section& sec = r.paytable[s];
    const std::string where = "section " + std::to_string(s + 1) + " (" + sec.label + ")";
    // Shifts away the bits of the known specials, so whatever is left names one that does not
    // exist. With one special, a mask of 2 leaves 1 and is refused.
    if ((sec.removes >> specialCount) != 0) fault(r, where, "removes an unknown special");
    // Adds up how many reels the removed specials occupy, which tells how many classes the rows
    // have left to match.
    int removed = 0;
    for (int sp = 0; sp < specialCount; ++sp) {
      if (((sec.removes >> sp) & 1u) == 0) continue;
      // Stays null unless the section counts this special with equal bounds. A range such as 0 to
      // 1 would leave the number of remaining classes open, and no matcher could be written for a
      // fixed number.
      const SpecialCount* fixed = nullptr;
      for (const SpecialCount& c : sec.when.counts)
        if (c.special == sp && c.min == c.max) fixed = &c;
      if (fixed == nullptr) fault(r, where, "a removed special needs an exact count");
      // The pointer is set here because fault() does not return. A section that removes one 0 and
      // one 6 adds 1 + 1 and leaves a single class.
      removed += fixed->min;
    }
    for (const SpecialCount& c : sec.when.counts) {
      // Must come before the reel-mask check below, which uses this value as an index into the
      // specials.
      if (c.special < 0 || c.special >= specialCount) fault(r, where, "counts an unknown special");
      if (c.min < 0 || c.min > c.max || c.max > kReels) fault(r, where, "count range out of order");
      // A condition that asks for more could not be met: machine4's 0 stands on two reels, so a
      // count of 3 for it is a mistake in the table.
      if (c.max > popcount(r.specials[c.special].reels))
        fault(r, where, "counts more reels than the special stands on");
    }
    // Three reels minus those taken by removed specials. Exactly one 0 leaves 2, so the rows use
    // matchers for a pair; exactly two leave 1, so they use matchers for a single class.
    const int remaining = kReels - removed;
    // A section that removed all three reels would have nothing to compare its rows with. That is
    // why three 0 is paid by the three-of-a-kind section, which removes nothing.
    if (remaining < 1) fault(r, where, "leaves no class to match");
    const bool hasColumns = sec.columnReel >= 0;
    // The reel and the columns must be given together or not at all. A negative reel means none,
    // as section() sets it.
    if (hasColumns != !sec.columns.empty() || sec.columnReel >= kReels)
      fault(r, where, "a column reel needs columns and columns need a reel");
    // Sections without columns still need one multiple per row, so the expected number is 1 and
    // not 0.
    const std::size_t multiples = hasColumns ? sec.columns.size() : 1;
    for (std::size_t i = 0; i < sec.rows.size(); ++i) {
      const Row& row = sec.rows[i];
      const std::string rowWhere = where + " row " + std::to_string(i + 1) + " (" + row.label + ")";
      // An arity of 0 marks a matcher that is not tied to a number of classes, so it fits any
      // section. The others must match what is left: a pair matcher in a section that leaves one
      // class would be refused here.
      if (row.match.arity != 0 && row.match.arity != remaining)
        fault(r, rowWhere, "written for " + std::to_string(row.match.arity) + " classes, the section leaves " +
                               std::to_string(remaining));
      // Catches a row with a missing or surplus multiple, such as a single value in one of
      // machine4's column sections, which need three.
      if (row.multiples.size() != multiples) fault(r, rowWhere, "needs one multiple per column");
      // Zero is allowed and used for the rows that lose, such as a gap or anything else.
      for (int m : row.multiples)
        if (m < 0) fault(r, rowWhere, "negative multiple");
      // Such a matcher holds an index into the specials rather than a class number, so it gets the
      // same range check as the section's counts.
      if (row.match.kind == RowMatcher::Kind::Shows &&
          (row.match.special < 0 || row.match.special >= specialCount))
        fault(r, rowWhere, "shows an unknown special");
      if (row.match.kind == RowMatcher::Kind::CountOf && row.match.min > row.match.max)
        fault(r, rowWhere, "count range out of order");
    }
  }
}

const SymbolName* symbolName(const RuleSet& rules, int cls, ReelMask reels) {
  for (const SymbolName& n : rules.symbols)
    if (n.cls == cls && (n.reels & reels) != 0) return &n;
  // No entry covers this class on these reels. After validate() this cannot happen for a class the
  // reel shows, but it can for other class numbers.
  return nullptr;
}

// Lists the symbols a player can see, with the reels each one stands on. Stops that share a class
// and a name are merged, so machine1 gives one entry for class 0 covering all reels. On machine7,
// class 6 gives two entries, because the reels use different names for it. The entries point into
// the rules passed in, so those must stay alive; a temporary would leave the pointers dangling.
std::vector<ShownSymbol> shownSymbols(const RuleSet& rules) {
  std::vector<ShownSymbol> out;
  forEachShownClass(rules, [&](int reel, int cls) {
    const SymbolName* n = symbolName(rules, cls, static_cast<ReelMask>(1u << reel));
    // Compares which name entry was found, not its text, so two entries with the same wording
    // would stay separate.
    auto same = [&](const ShownSymbol& s) { return s.cls == cls && s.name == n; };
    auto it = std::find_if(out.begin(), out.end(), same);
    // Uses insert() because it returns an iterator to the new element. Growing the vector can
    // invalidate the old iterator, and the next line writes through it. The mask starts at 0 and
    // gains its first reel there.
    if (it == out.end()) it = out.insert(out.end(), ShownSymbol{cls, 0, n});
    // Setting a bit twice changes nothing, so several stops of one class on the same reel are
    // harmless.
    it->reels = static_cast<ReelMask>(it->reels | (1u << reel));
  });
  // Entries were found in reel order, and the stable sort keeps that order within a class:
  // machine7's reel-2 crown stays ahead of its reel-3 star.
  std::stable_sort(out.begin(), out.end(), [](const ShownSymbol& a, const ShownSymbol& b) { return a.cls < b.cls; });
  return out;
}

// Machines are numbered from 1. The returned reference stays valid until the program's static
// objects are destroyed, so callers can keep it, along with pointers from symbolName().
const RuleSet& ruleSet(int machine) {
  // Built and checked on the first call, and the language makes that safe when several threads
  // arrive at once. If validation throws, the list stays unbuilt and the next call tries again,
  // failing the same way.
  static const std::vector<RuleSet> all = buildAll();
  // Runs before the subtraction below, which would turn 0 into a huge unsigned index. It comes
  // after the build, so a fault in the tables is reported first even for a bad machine number.
  if (machine < 1 || machine > kMachineCount)
    throw std::out_of_range("no machine " + std::to_string(machine) + "; machines are 1 to 8");
  return all[static_cast<std::size_t>(machine - 1)];
}

}  // namespace velmora
