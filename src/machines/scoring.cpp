// Scores three reel ids against a rule set: classes, wheel test, section, first matching row, highlight.
#include "machines/scoring.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace velmora {

namespace {

void checkReel(int reelIndex) {
  if (reelIndex < 0 || reelIndex >= kReels)
    throw std::out_of_range("reel index " + std::to_string(reelIndex) + "; reels are 0 to 2");
}

// Valid ids run from 0 to stopCount - 1. They count half steps, while the message prints the value
// reelId makes of the id.
void checkStop(const RuleSet& rules, int reelIndex, HalfId id) {
  if (id < 0 || id >= rules.stopCount)
    throw std::out_of_range("machine" + std::to_string(rules.machine) + " reel " + std::to_string(reelIndex + 1) +
                            ": reel id " + std::to_string(reelId(id)) + " is not one of its stops");
}

bool contains(const std::vector<HalfId>& ids, HalfId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Bit r of a mask stands for reel r, counted from 0, so mask 5 means the first and third reels.
bool onReel(ReelMask mask, int reelIndex) { return ((mask >> reelIndex) & 1u) != 0; }

int count(ReelMask mask) { return onReel(mask, 0) + onReel(mask, 1) + onReel(mask, 2); }

using Classes = std::array<SymbolClass, 3>;

// The reels on which each special shows.
using Shown = std::array<ReelMask, kMaxSpecials>;

// Builds one reel mask per special. A reel counts only if the special allows that reel and its
// class is whole, so gaps and the wheel never show a special. A class that belongs to two specials
// sets the reel's bit in both.
Shown specialsShown(const RuleSet& rules, const Classes& classes) {
  Shown shown{};
  const std::size_t n = std::min(rules.specials.size(), shown.size());
  for (std::size_t s = 0; s < n; ++s) {
    const Special& sp = rules.specials[s];
    for (int r = 0; r < kReels; ++r)
      if (onReel(sp.reels, r) && classes[r].isWhole() && inSet(sp.classes, classes[r].value))
        shown[s] = static_cast<ReelMask>(shown[s] | (1u << r));
  }
  return shown;
}

// Checking one class for whole is enough, since the other two must equal it. Three equal gaps are
// not three alike.
bool threeAlike(const Classes& c) { return c[0].isWhole() && c[0] == c[1] && c[1] == c[2]; }

// All parts must hold together: the three-of-a-kind demand and every count range, both ends
// included. A condition with no demand and no counts holds for any spin, so a section carrying it
// hides the sections after it.
bool conditionHolds(const SectionCondition& when, const Shown& shown, bool three) {
  if (when.threeOfAKind == ThreeOfAKind::Required && !three) return false;
  if (when.threeOfAKind == ThreeOfAKind::Excluded && three) return false;
  for (const SpecialCount& c : when.counts) {
    // Tested before the index is used on shown; an unknown special makes the condition fail.
    if (c.special < 0 || c.special >= kMaxSpecials) return false;
    const int n = count(shown[static_cast<std::size_t>(c.special)]);
    if (n < c.min || n > c.max) return false;
  }
  return true;
}

// The classes a section's rows look at, with the reels they stand on.
struct Remaining {
  int size = 0;
  std::array<int, 3> reel{};
  std::array<SymbolClass, 3> cls{};
};

// Drops the reels showing any special that the section removes and packs the rest to the front in
// reel order. If special 0 shows on reel 1 and removes is 1, removed is 2, size is 2 and reel
// holds 0 and 2. Entries from size on are only defaults.
Remaining remainingAfter(const Section& section, const Shown& shown, const Classes& classes) {
  ReelMask removed = 0;
  for (int s = 0; s < kMaxSpecials; ++s)
    if (((section.removes >> s) & 1u) != 0) removed = static_cast<ReelMask>(removed | shown[s]);
  Remaining rem;
  for (int r = 0; r < kReels; ++r) {
    if (onReel(removed, r)) continue;
    rem.reel[rem.size] = r;
    rem.cls[rem.size] = classes[r];
    ++rem.size;
  }
  return rem;
}

// Arity and reels are tested before the kind, so they bind every kind, Anything included. An arity
// of 0 accepts any number of remaining classes, and each remaining reel must be in the row's mask.
bool rowMatches(const RowMatcher& m, const Remaining& rem, const Shown& shown) {
  if (m.arity != 0 && m.arity != rem.size) return false;
  for (int i = 0; i < rem.size; ++i)
    if (!onReel(m.reels, rem.reel[i])) return false;
  using Kind = RowMatcher::Kind;
  switch (m.kind) {
    case Kind::AllEqual:
      for (int i = 0; i < rem.size; ++i)
        if (!rem.cls[i].is(m.cls)) return false;
      // With no classes left the loop finds nothing to reject, so this test keeps an empty
      // remainder from matching.
      return rem.size > 0;
    case Kind::AllInGroup:
      for (int i = 0; i < rem.size; ++i) {
        if (!rem.cls[i].isWhole() || !inSet(m.group, rem.cls[i].value)) return false;
        // Comparing each class with those before it covers every pair.
        if (m.different)
          for (int j = 0; j < i; ++j)
            if (rem.cls[j] == rem.cls[i]) return false;
      }
      return rem.size > 0;
    // Unlike the kinds around it, this one can match an empty remainder, when min is 0 or less.
    case Kind::CountOf: {
      int n = 0;
      for (int i = 0; i < rem.size; ++i) n += rem.cls[i].is(m.cls);
      return n >= m.min && n <= m.max;
    }
    case Kind::Gap:
      for (int i = 0; i < rem.size; ++i)
        if (!rem.cls[i].isGap()) return false;
      return rem.size > 0;
    // Looks only at the remaining reels, so a special that the section removes can never satisfy
    // the row.
    case Kind::Shows:
      if (m.special < 0 || m.special >= kMaxSpecials) return false;
      for (int i = 0; i < rem.size; ++i)
        if (onReel(shown[static_cast<std::size_t>(m.special)], rem.reel[i])) return true;
      return false;
    case Kind::Anything:
      return true;
  }
  return false;
}

int highlightNumber(const RuleSet& rules, HalfId id, const SymbolClass& cls) {
  // Ids are never negative, so halving truncates toward zero: 2.5 passes 2.
  if (rules.highlight.numbers == HighlightRule::Numbers::ReelIds) return id / 2;
  switch (cls.kind) {
    case SymbolClass::Kind::Whole:
      return cls.value;
    case SymbolClass::Kind::Gap:
      return cls.value / 2;
    case SymbolClass::Kind::Wheel:
      break;
  }
  return id / 2;
}

}  // namespace

// The reel's class table comes first, and its first entry listing the id wins. Otherwise parity
// decides: id 8 becomes whole class 4, while id 7 becomes a gap that keeps 7 as its value.
SymbolClass classOf(const RuleSet& rules, int reelIndex, HalfId id) {
  checkReel(reelIndex);
  checkStop(rules, reelIndex, id);
  for (const ClassEntry& e : rules.classTables[static_cast<std::size_t>(reelIndex)])
    if (contains(e.ids, id)) return e.cls;
  return id % 2 != 0 ? SymbolClass::gap(id) : SymbolClass::whole(id / 2);
}

// Tests this section's condition alone. Scoring uses the first section that holds, so true here
// does not mean the spin is scored by it.
bool sectionApplies(const RuleSet& rules, const Section& section, const Classes& classes) {
  return conditionHolds(section.when, specialsShown(rules, classes), threeAlike(classes));
}

Outcome score(const RuleSet& rules, const HalfIds& ids) {
  Classes classes;
  for (int r = 0; r < kReels; ++r) classes[r] = classOf(rules, r, ids[r]);
  return scoreClasses(rules, ids, classes);
}

namespace {

// What a spin's ids decide before the paytable: the classes, the highlight and the wheel.
Outcome beforePaytable(const RuleSet& rules, const HalfIds& ids, const Classes& classes) {
  Outcome out;
  out.ids = ids;
  out.classes = classes;
  const Classes& c = out.classes;

  const HighlightRule& hl = rules.highlight;
  for (int r = 0; r < kReels; ++r) out.highlight[r] = highlightNumber(rules, ids[r], c[r]);
  // Three equal classes lift the limit, even when they are the limiting class itself.
  const bool allEqual = c[0] == c[1] && c[1] == c[2];
  const bool limited = !allEqual && (c[0].is(hl.limitingClass) || c[1].is(hl.limitingClass) ||
                                     c[2].is(hl.limitingClass));
  if (limited)
    for (int r = 0; r < kReels; ++r) out.active[r] = contains(hl.activeIds[r], ids[r]);

  // The wheel test compares the reel id itself, before any row.
  if (ids[2] == rules.wheelStop) out.wheel = true;
  return out;
}

// The paytable's part of an outcome. It reads the classes only as whole classes (their numbers),
// gaps and the wheel: never a gap's id, so every gap reads alike here.
PaytableMatch matchPaytable(const RuleSet& rules, const Classes& c) {
  PaytableMatch m;
  const Shown shown = specialsShown(rules, c);
  const bool three = threeAlike(c);
  const Section* section = nullptr;
  // The first section whose condition holds is final. If none of its rows match, later sections
  // are not tried.
  for (std::size_t s = 0; s < rules.paytable.size(); ++s) {
    if (conditionHolds(rules.paytable[s].when, shown, three)) {
      section = &rules.paytable[s];
      m.section = static_cast<int>(s);
      break;
    }
  }
  if (section == nullptr) return m;

  std::size_t column = 0;
  // The picker comes from all three classes, not the remaining ones, so a removed reel can still
  // choose the column. A negative columnReel means column 0 is used and m.column stays at its
  // default.
  if (section->columnReel >= 0) {
    const SymbolClass& picker = c[static_cast<std::size_t>(section->columnReel)];
    const auto it = std::find_if(section->columns.begin(), section->columns.end(),
                                 [&](const Column& col) { return picker.is(col.cls); });
    // Without a column no row is tried, but the match still carries the section found.
    if (it == section->columns.end()) return m;
    column = static_cast<std::size_t>(it - section->columns.begin());
    m.column = static_cast<int>(column);
  }

  const Remaining rem = remainingAfter(*section, shown, c);
  // Rows are tried in order and the first match ends the search, so a narrow row must stand before
  // a broader one.
  for (std::size_t i = 0; i < section->rows.size(); ++i) {
    const Row& row = section->rows[i];
    if (!rowMatches(row.match, rem, shown)) continue;
    m.row = static_cast<int>(i);
    m.multiple = column < row.multiples.size() ? row.multiples[column] : 0;
    m.coin = row.coin;
    break;
  }
  return m;
}

void apply(const PaytableMatch& m, Outcome& out) {
  out.section = m.section;
  out.row = m.row;
  out.column = m.column;
  out.multiple = m.multiple;
  out.coin = m.coin;
}

}  // namespace

Outcome scoreClasses(const RuleSet& rules, const HalfIds& ids, const Classes& classes) {
  Outcome out = beforePaytable(rules, ids, classes);
  if (!out.wheel) apply(matchPaytable(rules, out.classes), out);
  return out;
}

// Classifies every stop once and sizes the match cache. The object keeps a pointer to the rule
// set, which must outlive it and stay unchanged, or the stored classes and matches go stale.
StopClasses::StopClasses(const RuleSet& rules) : rules_(&rules) {
  std::size_t cells = 1;
  for (int r = 0; r < kReels; ++r) {
    const auto reelIndex = static_cast<std::size_t>(r);
    std::vector<SymbolClass>& reel = classes_[reelIndex];
    reel.reserve(static_cast<std::size_t>(std::max(rules.stopCount, 0)));
    for (HalfId id = 0; id < rules.stopCount; ++id) reel.push_back(classOf(rules, r, id));
    // The paytable's classes of the reel: every gap one, as the paytable reads them.
    std::vector<SymbolClass> kinds;
    for (const SymbolClass& cls : reel) {
      // Folding all gaps into one kind keeps the cache small.
      const SymbolClass kind = cls.isGap() ? SymbolClass::gap(1) : cls;
      const auto at = std::find(kinds.begin(), kinds.end(), kind);
      // A new kind gets index kinds.size(), which is where the push_back below puts it. The index
      // must be taken first, because push_back can invalidate the iterator.
      paytableClass_[reelIndex].push_back(static_cast<std::uint16_t>(at - kinds.begin()));
      if (at == kinds.end()) kinds.push_back(kind);
    }
    paytableClasses_[reelIndex] = kinds.size();
    cells *= kinds.size();
  }
  matches_.resize(cells);
}

// Gives the same result as scoring from the ids directly, but reads stored classes. Though const,
// a call may fill an entry of matches_.
Outcome StopClasses::score(const HalfIds& ids) const {
  Classes classes;
  std::size_t cell = 0;
  for (int r = 0; r < kReels; ++r) {
    if (ids[r] < 0 || ids[r] >= rules_->stopCount) checkStop(*rules_, r, ids[r]);  // throws
    const auto reelIndex = static_cast<std::size_t>(r);
    const auto stop = static_cast<std::size_t>(ids[r]);
    classes[r] = classes_[reelIndex][stop];
    // Mixed-radix index, unique per combination of kinds. With 5, 4 and 6 kinds and indexes 2, 1
    // and 3, cell goes 2, 9, 57, and the largest is 119 of 120 cells.
    cell = cell * paytableClasses_[reelIndex] + paytableClass_[reelIndex][stop];
  }
  // Redone on each call because highlight and wheel depend on the ids themselves, which spins
  // sharing a cell may not share.
  Outcome out = beforePaytable(*rules_, ids, classes);
  if (out.wheel) return out;
  // Worked out the first time its classes come up, then read.
  std::optional<PaytableMatch>& match = matches_[cell];
  if (!match) match = matchPaytable(*rules_, out.classes);
  apply(*match, out);
  return out;
}

Outcome score(const RuleSet& rules, float id1, float id2, float id3) {
  return score(rules, HalfIds{halfSteps(id1), halfSteps(id2), halfSteps(id3)});
}

// The outcome must come from the same rule set. The pointer refers into that set's paytable, and
// is null when no row matched or an index is out of range.
const Row* matchedRow(const RuleSet& rules, const Outcome& outcome) {
  if (outcome.section < 0 || outcome.row < 0) return nullptr;
  const auto s = static_cast<std::size_t>(outcome.section);
  const auto r = static_cast<std::size_t>(outcome.row);
  if (s >= rules.paytable.size() || r >= rules.paytable[s].rows.size()) return nullptr;
  return &rules.paytable[s].rows[r];
}

// Multiple 100 at bet 50, doubled, with a pending multiplier of 3, gives 5000, then 10000, then
// 30000. A pending multiplier of 1 or less changes nothing, and a win too large stops at
// 2147483647.
std::int32_t winAmount(int multiple, int bet, bool doubled, int pendingMultiplier) {
  if (multiple < 0 || bet < 0)
    throw std::invalid_argument("winAmount: multiple " + std::to_string(multiple) + " and bet " +
                                std::to_string(bet) + " must not be negative");
  constexpr std::int64_t cap = std::numeric_limits<std::int32_t>::max();
  // Every factor is at least 1 once applied, so bounding after each step bounds the product and
  // keeps every intermediate within 64 bits.
  std::int64_t win = std::min<std::int64_t>(std::int64_t{multiple} * bet, cap);
  if (doubled) win = std::min<std::int64_t>(win * 2, cap);
  if (pendingMultiplier > 1) win = std::min<std::int64_t>(win * pendingMultiplier, cap);
  return static_cast<std::int32_t>(win);
}

bool isJackpotStop(const RuleSet& rules, int reelIndex, HalfId id) {
  checkReel(reelIndex);
  checkStop(rules, reelIndex, id);
  return contains(rules.jackpotStops[static_cast<std::size_t>(reelIndex)], id);
}

bool isFastSpinStop(const RuleSet& rules, int reelIndex, HalfId id) {
  if (reelIndex != 0 && reelIndex != 1)
    throw std::out_of_range("reel index " + std::to_string(reelIndex) + "; the fast spin's stops are of reels 0 and 1");
  checkStop(rules, reelIndex, id);
  return contains(rules.fastSpinStops[static_cast<std::size_t>(reelIndex)], id);
}

bool fastSpinDue(const RuleSet& rules, HalfId id1, HalfId id2) {
  // Both ids are checked up front, since && would skip the second check whenever the first stop is
  // not a fast-spin one.
  checkStop(rules, 0, id1);
  checkStop(rules, 1, id2);
  return isFastSpinStop(rules, 0, id1) && isFastSpinStop(rules, 1, id2);
}

std::optional<int> highlightPicture(const RuleSet& rules, int reelIndex, int number) {
  checkReel(reelIndex);
  // The substitution on the middle reel runs before the range test, so the replacement number is
  // the one that must be in range.
  if (reelIndex == 1 && rules.reel2Picture && number == rules.reel2Picture->from) number = rules.reel2Picture->to;
  if (number < 0 || number > rules.highestPictureIndex) return std::nullopt;
  if (reelIndex == 2 && number == rules.unhighlightedReel3Index) return std::nullopt;
  return number;
}

}  // namespace velmora
