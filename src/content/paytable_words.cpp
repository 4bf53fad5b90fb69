// Row and section words: counts, names and reels, joined as a pay line reads.
#include "content/paytable_words.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "machines/rule_sets.h"

namespace velmora::paytable {

namespace {

// Zero reads as "no", so a count of none still forms a phrase such as "no bars". Numbers outside 0
// to 3 fall back to digits.
std::string number(int n) {
  static const char* const kWords[] = {"no", "one", "two", "three"};
  return n >= 0 && n <= 3 ? kWords[n] : std::to_string(n);
}

// A symbol may be named differently on some reels, so the name for these reels is tried first,
// then the class's name without a reel. The fallback is static because the result is a reference,
// and matcherWords keeps pointers to such names.
const SymbolName& named(const RuleSet& rules, int cls, ReelMask reels) {
  static const SymbolName kUnnamed{0, kAllReels, "symbol", "symbols"};
  if (const SymbolName* n = symbolName(rules, cls, reels)) return *n;
  if (const SymbolName* n = symbolName(rules, cls)) return *n;
  return kUnnamed;
}

// Only exactly one takes the singular; zero takes the plural.
std::string counted(int n, const std::string& one, const std::string& many) {
  return number(n) + " " + (n == 1 ? one : many);
}
std::string counted(int n, const SymbolName& s) { return counted(n, s.name, s.plural); }

// Class numbers come out in ascending order, which fixes the order in which names are listed.
std::vector<int> members(ClassSet set) {
  std::vector<int> out;
  for (int c = 0; c < 32; ++c)
    if (inSet(set, c)) out.push_back(c);
  return out;
}

// "bar, bell and triple bar" / "bars, bells and triple bars"
std::string list(const std::vector<std::string>& names, const std::string& last = " and ") {
  // The closing word goes before the last name only, and a single name gets no separator. Three
  // names with " or " give "crown, star or plum".
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out += (i == 0 ? "" : i + 1 == names.size() ? last : ", ") + names[i];
  return out;
}

// The names of a special's symbols, "crown, star or plum", singular or plural.
std::string specialNames(const RuleSet& rules, const Special& special, bool plural) {
  std::vector<std::string> names;
  for (int c : members(special.classes)) {
    const SymbolName& s = named(rules, c, special.reels);
    names.push_back(plural ? s.plural : s.name);
  }
  return list(names, " or ");
}

// The leading space is part of the result, so it can be appended directly to a name, and a mask of
// all reels adds nothing. Bit 0 is the left reel: a mask of 0b011 gives " on the left or middle
// reels".
std::string onReels(ReelMask reels) {
  if (reels == kAllReels) return "";
  std::vector<std::string> names;
  for (int r = 0; r < kReels; ++r)
    if ((reels >> r) & 1u) names.push_back(r == 0 ? "left" : r == 1 ? "middle" : "right");
  return " on the " + list(names, " or ") + (names.size() == 1 ? " reel" : " reels");
}

// The test is on the last three letters of the singular name, so "bar" and "triple bar" both
// count. Renaming a bar symbol can therefore change how its group's rows read.
bool allBars(const std::vector<const SymbolName*>& names) {
  for (const SymbolName* n : names)
    if (n->name.size() < 3 || n->name.compare(n->name.size() - 3, 3, "bar") != 0) return false;
  return true;
}

// Gives a count only where the section fixes it, with min equal to max. A special with a range
// yields 0, so rowWords takes no reels off for it.
int exactCount(const Section& section, int special) {
  for (const SpecialCount& c : section.when.counts)
    if (c.special == special && c.min == c.max) return c.min;
  return 0;
}

// Whether an earlier row of the section already takes n of class c (so this row pays fewer).
bool earlierRowTakes(const Section& section, const Row& row, int cls, int n) {
  for (const Row& r : section.rows) {
    // Rows are told apart by address, so the row passed in must be the section's own element. With
    // a copy the search would not stop here and would look at later rows too.
    if (&r == &row) return false;
    if (r.match.kind == RowMatcher::Kind::AllEqual && r.match.cls == cls && r.match.arity == n) return true;
  }
  return false;
}

// Words for the row's own symbols only; rowWords adds the specials around them. An empty result
// means that the row adds no part of its own.
std::string matcherWords(const RuleSet& rules, const Section& section, const Row& row, int remaining) {
  const RowMatcher& m = row.match;
  // A matcher without an arity covers whatever reels the section's specials have left.
  const int n = m.arity > 0 ? m.arity : remaining;
  switch (m.kind) {
    case RowMatcher::Kind::AllEqual: return counted(n, named(rules, m.cls, m.reels)) + onReels(m.reels);
    case RowMatcher::Kind::AllInGroup: {
      std::vector<const SymbolName*> names;
      for (int c : members(m.group)) names.push_back(&named(rules, c, m.reels));
      std::vector<std::string> singular, plural;
      for (const SymbolName* s : names) {
        singular.push_back(s->name);
        plural.push_back(s->plural);
      }
      if (allBars(names)) return m.different ? number(n) + " different bars" : "any " + number(n) + " bars";
      // When the row needs as many different symbols as the group has, each must appear once, so
      // they are joined as "one crown + one star".
      if (m.different && n == static_cast<int>(names.size())) {
        std::string ones;
        for (const std::string& s : singular) ones += (ones.empty() ? "one " : " + one ") + s;
        return ones;
      }
      if (m.different) return number(n) + " different of " + list(singular);
      return "any mix of " + list(plural);
    }
    case RowMatcher::Kind::CountOf: {
      // The upper count is lowered to what this row can really pay. With min 1, max 3 and three
      // reels left, a section that excludes three of a kind brings it to 2, and the row reads "one
      // or two" and not "one to three". After that cut hi no longer equals n, so the next test
      // cannot lower it again.
      int hi = std::min(m.max, n);
      if (hi == n && section.when.threeOfAKind == ThreeOfAKind::Excluded && n == kReels) --hi;
      if (hi == n && earlierRowTakes(section, row, m.cls, n)) --hi;
      const SymbolName& s = named(rules, m.cls, m.reels);
      // With no range left, a single count is named, and it is never less than the matcher's
      // minimum.
      if (hi <= m.min) return counted(m.min, s);
      return number(m.min) + (hi == m.min + 1 ? " or " : " to ") + number(hi) + " " + s.plural;
    }
    case RowMatcher::Kind::Gap: return counted(n, "blank", "blanks");
    case RowMatcher::Kind::Shows:
      if (m.special >= 0 && m.special < static_cast<int>(rules.specials.size()))
        return "one " + specialNames(rules, rules.specials[static_cast<std::size_t>(m.special)], false);
      return "";
    // rowWords writes "anything else" itself, because the wording depends on the other parts.
    case RowMatcher::Kind::Anything: return "";
  }
  return "";
}

}  // namespace

std::string reelWords(int reelIndex) {
  return reelIndex == 0 ? "the left reel" : reelIndex == 1 ? "the middle reel" : "the right reel";
}

std::string rowWords(const RuleSet& rules, const Section& section, const Row& row, int column) {
  // As the pictures are drawn: specials of several reels first, then the row's own symbols,
  // then specials of one reel.
  std::vector<std::string> front, back;
  // Reels already taken by specials with a fixed count. The rest go to the matcher: with one of
  // three reels taken, a matcher without an arity speaks of two symbols.
  int removed = 0;
  for (int s = 0; s < static_cast<int>(rules.specials.size()); ++s) {
    // Bit s of removes says whether this section takes special s away before the row is matched.
    if (((section.removes >> s) & 1u) == 0) continue;
    const int n = exactCount(section, s);
    removed += n;
    const Special& special = rules.specials[static_cast<std::size_t>(s)];
    auto& into = std::popcount(static_cast<unsigned>(special.reels)) > 1 ? front : back;
    if (members(special.classes).size() > 1 && section.columnReel >= 0) {
      // The column says which of the special's symbols; without one, the heading does.
      if (column >= 0 && static_cast<std::size_t>(column) < section.columns.size())
        into.push_back(counted(n, named(rules, section.columns[static_cast<std::size_t>(column)].cls, special.reels)));
      // The special's reels were already added to removed, so the matcher's count stays right even
      // when no column is given and nothing is named here.
      continue;
    }
    if (n > 0) into.push_back(number(n) + " " + specialNames(rules, special, n != 1));
  }
  std::vector<std::string> parts = front;
  const std::string own = matcherWords(rules, section, row, kReels - removed);
  if (!own.empty()) parts.push_back(own);
  parts.insert(parts.end(), back.begin(), back.end());
  if (row.match.kind == RowMatcher::Kind::Anything) {
    // This can only be said when no special has been named, since all three reels are then open.
    if (section.when.threeOfAKind == ThreeOfAKind::Required && parts.empty()) return "three of anything else";
    parts.push_back("anything else");
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " + ") + p;
  return out;
}

std::string sectionWords(const RuleSet& rules, const Section& section) {
  std::vector<std::string> parts;
  if (section.when.threeOfAKind == ThreeOfAKind::Required) parts.push_back("three of a kind");
  for (const SpecialCount& c : section.when.counts) {
    // A count that points at no special of the rule set is skipped, which also keeps the index
    // below in range.
    if (c.special < 0 || c.special >= static_cast<int>(rules.specials.size())) continue;
    const Special& special = rules.specials[static_cast<std::size_t>(c.special)];
    const bool several = members(special.classes).size() > 1;
    // A special with one symbol reads "no star"; one with several takes plurals, "no crowns, stars
    // or plums".
    if (c.min == c.max && c.max == 0) {
      parts.push_back("no " + specialNames(rules, special, !several));
    } else if (c.min == c.max) {
      parts.push_back(number(c.min) + " " + specialNames(rules, special, c.min != 1));
    } else if (c.min == 0 && c.max == 1) {
      parts.push_back("at most one " + specialNames(rules, special, false));
    } else {
      parts.push_back(number(c.min) + " to " + number(c.max) + " " + specialNames(rules, special, true));
    }
  }
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  if (section.columnReel >= 0) out += ", paid by " + reelWords(section.columnReel) + ":";
  // Excluding three of a kind adds no words above, so a section with that as its only condition
  // reads "any other line".
  return out.empty() ? "any other line" : out;
}

std::string columnWords(const RuleSet& rules, const Section& section, std::size_t column) {
  if (section.columnReel < 0 || column >= section.columns.size()) return "";
  // The reel index becomes a mask of one bit, so 2 gives 4, and a name particular to that reel is
  // preferred.
  return named(rules, section.columns[column].cls, static_cast<ReelMask>(1u << section.columnReel)).name;
}

}  // namespace velmora::paytable
