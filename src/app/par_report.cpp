// Exact fractions, and the par sheet's figures derived from the enumeration.
#include "app/par_report.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "machines/spin_model.h"
#include "progression/multi_game.h"
#include "progression/spin_wheel.h"

namespace velmora {

namespace {

using Int = Exact::Int;

// Euclid's algorithm on the magnitudes, so the result is never negative. gcd(12, 18) steps through
// (18, 12), (12, 6) and (6, 0) to 6. A zero beside a nonzero value gives that value's magnitude,
// which is how 0/5 later reduces to 0/1.
Int gcd(Int a, Int b) {
  if (a < 0) a = -a;
  if (b < 0) b = -b;
  while (b != 0) {
    Int t = a % b;
    a = b;
    b = t;
  }
  return a;
}

}  // namespace

// Digits come off the low end and are reversed on return. Each digit is negated rather than v
// itself, because the most negative 128-bit value has no positive counterpart.
std::string toString(Int v) {
  if (v == 0) return "0";
  bool negative = v < 0;
  std::string digits;
  while (v != 0) {
    int d = static_cast<int>(v % 10);
    digits.push_back(static_cast<char>('0' + (d < 0 ? -d : d)));
    v /= 10;
  }
  if (negative) digits.push_back('-');
  return {digits.rbegin(), digits.rend()};
}

// Brings every fraction to one form: lowest terms, sign on the numerator, denominator above 0.
// operator== compares the two fields directly and operator< cross-multiplies, so both depend on
// this. 6/-4 becomes -6/4 and then -3/2.
Exact::Exact(Int num, Int den) {
  if (den == 0) throw std::domain_error("a fraction over 0");
  if (den < 0) {
    num = -num;
    den = -den;
  }
  const Int g = gcd(num, den);
  num_ = g == 0 ? 0 : num / g;
  den_ = g == 0 ? 1 : den / g;
}

double Exact::toDouble() const { return static_cast<double>(num_) / static_cast<double>(den_); }

// Works in integers, so no double rounding creeps in; num * 2 * 10^digits has to fit 128 bits. 2/3
// at two digits: (2 * 100 * 2 + 3) / 6 = 67, printed as 0.67.
std::string Exact::decimal(int digits) const {
  digits = std::clamp(digits, 0, 30);
  Int scale = 1;
  for (int i = 0; i < digits; ++i) scale *= 10;
  const bool negative = num_ < 0;
  const Int n = negative ? -num_ : num_;
  // Round half up on the last digit.
  const Int scaled = (n * scale * 2 + den_) / (den_ * 2);
  std::string out;
  // The sign depends on the rounded value, so -1/1000 at two digits prints 0.00 and not -0.00.
  if (negative && scaled != 0) out.push_back('-');
  out.append(toString(scaled / scale));
  if (digits > 0) {
    const std::string frac = toString(scaled % scale);
    out.push_back('.');
    // toString drops leading zeros, so they are put back here: 1/20 at three digits scales to 50
    // and needs one zero to read 0.050.
    out.append(static_cast<std::size_t>(digits) - frac.size(), '0');
    out.append(frac);
  }
  return out;
}

std::string Exact::fraction() const { return den_ == 1 ? toString(num_) : toString(num_) + "/" + toString(den_); }

// Uses the least common denominator instead of the plain product to keep the terms small. 1/6 +
// 1/4: g is 2, the numerator 1 * 2 + 1 * 3 = 5, the denominator 3 * 4 = 12.
Exact operator+(const Exact& a, const Exact& b) {
  const Int g = gcd(a.den_, b.den_);
  return {a.num_ * (b.den_ / g) + b.num_ * (a.den_ / g), a.den_ / g * b.den_};
}

Exact operator-(const Exact& a, const Exact& b) {
  const Int g = gcd(a.den_, b.den_);
  Exact d{a.num_ * (b.den_ / g) - b.num_ * (a.den_ / g), a.den_ / g * b.den_};
  // The denominator is positive after construction, so the numerator alone tells the sign; equal
  // operands give 0 and pass.
  if (d.num_ < 0) throw std::domain_error("a par-sheet difference below 0");
  return d;
}

Exact operator*(const Exact& a, const Exact& b) {
  // Cross-reduce first so the products stay small.
  const Int g1 = gcd(a.num_, b.den_), g2 = gcd(b.num_, a.den_);
  // For 2/3 * 3/4, g1 is 2 and g2 is 3, leaving 1 * 1 over 1 * 2.
  const Int an = g1 == 0 ? a.num_ : a.num_ / g1, bd = g1 == 0 ? b.den_ : b.den_ / g1;
  const Int bn = g2 == 0 ? b.num_ : b.num_ / g2, ad = g2 == 0 ? a.den_ : a.den_ / g2;
  return {an * bn, ad * bd};
}

Exact operator/(const Exact& a, const Exact& b) {
  if (b.num_ == 0) throw std::domain_error("a division by 0");
  return a * Exact{b.den_, b.num_};
}

// Cross-multiplying keeps the order only because both denominators are above 0.
bool operator<(const Exact& a, const Exact& b) { return a.num_ * b.den_ < b.num_ * a.den_; }

Exact wheelMeanPrize() {
  std::int64_t sum = 0;
  for (std::int32_t prize : kWheelPrizes) sum += prize;
  return {sum, static_cast<std::int64_t>(kWheelPrizes.size())};
}

// Mean of the squares minus the square of the mean, over the common denominator c * c. Four
// combinations paying 0, 0, 0 and 4 give (16 * 4 - 4 * 4) / 16 = 3.
Exact ParReport::variance() const {
  if (combinations == 0) return {};
  const Int c = combinations, t = totalMultiple;
  return {sumOfSquares * c - t * t, c * c};
}

double ParReport::stdDev() const { return std::sqrt(variance().toDouble()); }

// The zeros are whatever the awards leave over. Their entry goes last, which keeps the list in
// descending order of multiple.
std::vector<ParAward> ParReport::distribution() const {
  std::vector<ParAward> all = awards;
  std::int64_t zero = combinations;
  for (const ParAward& a : awards) zero -= a.combinations;
  if (zero > 0) all.push_back({0, zero});
  return all;
}

BetReturn ParReport::atBet(int bet) const {
  if (bet < 1) throw std::invalid_argument("a bet of " + std::to_string(bet) + "; bets are 1 or more");
  BetReturn r;
  r.bet = bet;
  // Without combinations the divisions below would be over 0, so the result keeps its zero
  // returns.
  if (combinations == 0) return r;
  // One spin in 25 carries a pending multiplier, uniform over the box draw; the others none.
  const std::int64_t boxDraws = kBoxPastHighest - kBoxLowest;
  // Sums whole credits and divides once at the end, so the result stays exact. Each combination is
  // weighed over kSpinsPerBoxGame * boxDraws equal cases: with 25 spins and 4 draws, 96 plain wins
  // and one boxed win for each draw, 100 in all.
  auto paytablePart = [&](bool doubled) {
    Int credits = 0;  // over combinations x 25 x boxDraws
    for (const ParAward& a : awards) {
      Int plain = static_cast<Int>(winAmount(a.multiple, bet, doubled, 1)) * (kSpinsPerBoxGame - 1) * boxDraws;
      Int boxed = 0;
      // winAmount is asked again for each multiplier instead of scaling the plain win, since a
      // bounded win does not grow in proportion.
      for (int m = kBoxLowest; m < kBoxPastHighest; ++m) boxed += winAmount(a.multiple, bet, doubled, m);
      credits += static_cast<Int>(a.combinations) * (plain + boxed);
    }
    return Exact{credits, static_cast<Int>(combinations) * kSpinsPerBoxGame * boxDraws * bet};
  };
  r.paytable = paytablePart(false);
  r.paytableDoubled = paytablePart(true);
  // Wheel prizes are fixed credits, so their return per credit bet halves when the bet goes from 1
  // to 2.
  r.wheel = wheelProbability() * wheelMeanPrize() / Exact{bet};
  r.total = r.paytable + r.wheel;
  r.totalDoubled = r.paytableDoubled + r.wheel;
  return r;
}

ParReport parReport(const RuleSet& rules) {
  const ParSheet sheet = parSheet(rules);
  ParReport rep;
  rep.machine = rules.machine;
  rep.name = rules.displayName;
  rep.combinations = sheet.combinations;
  rep.wheel = sheet.wheel;
  rep.coin = sheet.coin;
  rep.paying = sheet.paying;
  rep.totalMultiple = sheet.totalMultiple;

  // Rows that pay the same multiple share one entry, and the descending order of the keys becomes
  // the order of awards.
  std::map<int, std::int64_t, std::greater<>> byMultiple;
  for (std::size_t s = 0; s < sheet.sections.size(); ++s) {
    const Section& section = rules.paytable[s];
    // Tallies are matched to the paytable by position alone: section s, row i and column col must
    // mean the same in both.
    const SectionTally& tally = sheet.sections[s];
    for (std::size_t i = 0; i < tally.rowHits.size(); ++i) {
      const Row& row = section.rows[i];
      for (std::size_t col = 0; col < tally.rowHits[i].size(); ++col) {
        const int multiple = col < row.multiples.size() ? row.multiples[col] : 0;
        const std::int64_t hits = tally.rowHits[i][col];
        rep.sumOfSquares += static_cast<Int>(hits) * multiple * multiple;
        // Past this point a paying row is listed even with 0 hits, while awards and maxMultiple
        // take only multiples that were hit.
        if (multiple <= 0) continue;
        if (hits > 0) {
          byMultiple[multiple] += hits;
          rep.maxMultiple = std::max(rep.maxMultiple, multiple);
        }
        ParRow pr;
        pr.section = static_cast<int>(s);
        pr.row = static_cast<int>(i);
        pr.column = section.columns.empty() ? -1 : static_cast<int>(col);
        pr.sectionLabel = section.label;
        pr.label = row.label;
        if (pr.column >= 0) pr.label += " / " + section.columns[col].label;
        pr.multiple = multiple;
        pr.coin = row.coin;
        pr.hits = hits;
        // Ten hits of multiple 5 in a total of 200 make a share of 50/200, or 1/4. The test keeps
        // a machine that returns nothing from dividing by 0.
        if (sheet.totalMultiple > 0) pr.share = Exact{static_cast<std::int64_t>(hits) * multiple, sheet.totalMultiple};
        rep.rows.push_back(std::move(pr));
      }
    }
  }
  for (const auto& [multiple, n] : byMultiple) rep.awards.push_back({multiple, n});
  return rep;
}

ParReport parReport(int machine) { return parReport(ruleSet(machine)); }

}  // namespace velmora
