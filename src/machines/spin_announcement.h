// The sentence that announces a scored spin to a player who cannot see the reels.
#pragma once

#include <cstdint>
#include <string>

#include "machines/rule_set.h"
#include "machines/spin_model.h"

namespace velmora {

// "Seven, seven, bar: you win 300 credits, 100 times the bet." The symbols on the pay line in
// the words the paytable uses ("blank" for a gap), then the win as paid, or "no win", or the
// bonus wheel's opening.
std::string spinSentence(const RuleSet& rules, const HalfIds& ids, const SpinWin& win, std::int32_t bet);

}  // namespace velmora
