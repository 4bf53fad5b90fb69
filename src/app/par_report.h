// A machine's par sheet in exact fractions: return, hit frequency, spread, award odds, row shares.
//
// Everything is derived from the enumeration in par_sheet.h (every stop combination through the
// nudge and the one scoring procedure), so no paytable is written down twice. The return at a
// bet adds what the paytable cannot see: the wheel's fixed prizes and the box-pick multiplier
// that every 25th spin leaves for the next spin's win (both bounded the way the cabinet bounds a
// win, so the figures hold at the largest bets too).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machines/par_sheet.h"
#include "machines/rule_set.h"

namespace velmora {

// An exact non-negative fraction over 128-bit integers, kept in lowest terms. Par-sheet sums
// stay far inside the range: 26^3 combinations times 32-bit wins times small factors.
class Exact {
 public:
  using Int = __int128;
  Exact() = default;
  Exact(std::int64_t n) : num_(n) {}  // NOLINT: a whole number is a fraction
  Exact(Int num, Int den);

  Int num() const { return num_; }
  Int den() const { return den_; }
  double toDouble() const;
  // Rounded half up to `digits` decimals: "1.234567".
  std::string decimal(int digits = 6) const;
  // "num/den", or "num" for a whole number.
  std::string fraction() const;

  friend Exact operator+(const Exact& a, const Exact& b);
  friend Exact operator-(const Exact& a, const Exact& b);  // throws std::domain_error below 0
  friend Exact operator*(const Exact& a, const Exact& b);
  friend Exact operator/(const Exact& a, const Exact& b);  // throws std::domain_error for / 0
  friend bool operator==(const Exact& a, const Exact& b) { return a.num_ == b.num_ && a.den_ == b.den_; }
  friend bool operator<(const Exact& a, const Exact& b);

 private:
  Int num_ = 0;
  Int den_ = 1;
};

std::string toString(Exact::Int v);

// One paytable row (one column of it where the section has columns) with its hits.
struct ParRow {
  int section = 0;
  int row = 0;
  int column = -1;
  std::string sectionLabel;
  std::string label;  // the row's label, with the column's label after " / " where there is one
  int multiple = 0;
  bool coin = false;
  std::int64_t hits = 0;
  Exact share;  // of the base return (0 when the machine returns nothing)
};

// A multiple of the bet that some combinations pay, and how many do.
struct ParAward {
  int multiple = 0;
  std::int64_t combinations = 0;
};

// The exact return at one bet, per credit bet.
struct BetReturn {
  int bet = 0;
  Exact paytable;        // the paytable part, with the box multiplier's share
  Exact wheel;           // the wheel's mean prize times its probability, per credit
  Exact total;           // paytable + wheel
  Exact paytableDoubled; // the same with the double-win timer on (the wheel prize is not doubled)
  Exact totalDoubled;
};

struct ParReport {
  int machine = 0;
  std::string name;
  std::int64_t combinations = 0;
  std::int64_t wheel = 0;
  std::int64_t coin = 0;
  std::int64_t paying = 0;
  std::int64_t totalMultiple = 0;
  Exact::Int sumOfSquares = 0;  // of the multiple over all combinations
  int maxMultiple = 0;
  std::vector<ParRow> rows;      // paytable order; rows that pay nothing are left out
  std::vector<ParAward> awards;  // by multiple, largest first

  Exact baseReturn() const { return {totalMultiple, combinations}; }
  Exact hitFrequency() const { return {paying, combinations}; }
  Exact wheelProbability() const { return {wheel, combinations}; }
  Exact coinProbability() const { return {coin, combinations}; }
  Exact variance() const;  // of the multiple per spin (the wheel paying 0)
  double stdDev() const;
  // Combinations per award: one spin in this many pays it.
  Exact oneIn(std::int64_t combinations) const { return {this->combinations, combinations}; }
  // The per-combination distribution of the paytable's multiple: every award and the zeros.
  std::vector<ParAward> distribution() const;

  BetReturn atBet(int bet) const;
};

ParReport parReport(const RuleSet& rules);
// For machine 1 to 8; std::out_of_range otherwise.
ParReport parReport(int machine);

// The wheel's mean prize (its twelve segments are equally likely), in credits.
Exact wheelMeanPrize();

}  // namespace velmora
