// The paytable in a player's words: rows and sections read off the rule set's data and names.
//
// A row reads as the pay line does: "two 7s + one diamond", "three different bars", "one
// cherry". The words come from the same data that scoring reads (the section's specials, the
// row's matcher) and the symbols' names, so they say what pays and never a class number.
#pragma once

#include <string>

#include "machines/rule_set.h"

namespace velmora::paytable {

// The words of a row. With a column (machine4's middle-reel symbols), the column's symbol is
// named in place of the section's choice of specials.
std::string rowWords(const RuleSet& rules, const Section& section, const Row& row, int column = -1);
// The words of a section's heading: "two 7s", "one 7, no star", "three of a kind".
std::string sectionWords(const RuleSet& rules, const Section& section);
// A column's symbol: "crown". Empty for a section without columns.
std::string columnWords(const RuleSet& rules, const Section& section, std::size_t column);
// "the middle reel"
std::string reelWords(int reelIndex);

}  // namespace velmora::paytable
