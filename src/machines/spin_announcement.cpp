// A scored spin in words.
#include "machines/spin_announcement.h"

#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "platform/number_format.h"

namespace velmora {

namespace {

// Puts one reel's id into a word. Gaps and the wheel are settled by the class alone; other symbols
// are looked up with a mask holding just this reel's bit (reel index 2 gives 4), and a symbol
// without a name there falls back to "blank".
std::string symbolWord(const RuleSet& rules, int reel, HalfId id) {
  const SymbolClass cls = classOf(rules, reel, id);
  if (cls.kind == SymbolClass::Kind::Gap) return "blank";
  if (cls.kind == SymbolClass::Kind::Wheel) return "bonus wheel";
  const SymbolName* name = symbolName(rules, cls.value, static_cast<ReelMask>(1u << reel));
  return name ? name->name : "blank";
}

}  // namespace

std::string spinSentence(const RuleSet& rules, const HalfIds& ids, const SpinWin& win, std::int32_t bet) {
  std::string s;
  for (int r = 0; r < kReels; ++r) {
    if (r > 0) s += ", ";
    s += symbolWord(rules, r, ids[static_cast<std::size_t>(r)]);
  }
  if (!s.empty()) s[0] = static_cast<char>(s[0] >= 'a' && s[0] <= 'z' ? s[0] - 'a' + 'A' : s[0]);
  // Tested before the win, because a wheel spin wins 0 and would otherwise read as "no win".
  if (win.outcome.wheel) return s + ": the bonus wheel opens.";
  if (win.win < 1) return s + ": no win.";
  s += ": you win " + formatN0(std::int64_t{win.win}) + (win.win == 1 ? " credit" : " credits");
  // The ratio is given only when it is whole, and it is taken from the paid win: a multiple of 10
  // that was doubled reads "20 times the bet, doubled". The test of bet comes first to keep the
  // remainder from dividing by zero.
  if (bet > 0 && win.win % bet == 0) s += ", " + formatN0(std::int64_t{win.win / bet}) + " times the bet";
  if (win.doubled) s += ", doubled";
  if (win.usesMultiplier()) s += ", multiplied by " + formatPlain(win.multiplier);
  return s + ".";
}

}  // namespace velmora
