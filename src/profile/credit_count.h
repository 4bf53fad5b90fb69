// The one rule by which the cabinet's win, the level-up reward, the hourly bonus and the wheel
// prize count credits onto the balance.
//
// Their running values stay floats, as the meters animate them, but everything that reaches
// the player is exact: a meter shows the wallet's balance (stored plus owed) plus the running
// value summed in 64 bits, and the wallet gets the exact integer amount; both are bounded to
// the 32-bit range (a credit that would carry the balance past INT32_MAX stops there instead of
// wrapping). The caller writes the meter: this layer knows no widgets.
#pragma once

#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/number_format.h"
#include "profile/wallet.h"

namespace velmora::credit {

// The increment of one count step: the amount divided by ten, rounded up, in 32-bit floats.
inline float stepOf(float amt) { return std::ceil(amt / 10.0f); }

// A running value as whole credits (it only ever holds whole numbers).
inline std::int64_t whole(float running) { return static_cast<std::int64_t>(std::floor(static_cast<double>(running))); }

// The credit meter's value while a count runs: the balance plus the running value, never past
// what the store can hold.
inline std::int32_t meterValue(profile::Wallet& wallet, float running) {
  return saturateToInt32(static_cast<std::int64_t>(wallet.balance()) + whole(running));
}

// What the counts of one component have begun but not yet stored. A component adds an amount
// when its count starts, settles it in the count's final step, and pays whatever is left from
// its destructor, so a count cut short by the end of its scene still reaches the store.
class Unpaid {
 public:
  void begin(std::int64_t amount) { total_ += amount; }
  void settle(std::int64_t amount) { total_ -= amount; }
  std::int64_t total() const { return total_; }
  // Pays the rest (when there is any) and forgets it; `useMultiplier` as Wallet::pay.
  void payRest(profile::Wallet& wallet, bool useMultiplier = false, profile::PlayEntry entry = {}) {
    if (total_ > 0) wallet.pay(total_, useMultiplier, std::move(entry));
    total_ = 0;
  }

 private:
  std::int64_t total_ = 0;
};

// One step of a count, after its wait.
struct Step {
  bool rising = false;     // the count goes on: the caller starts the next step
  std::int32_t meter = 0;  // what the credit meter shows now
};

// Below the amount the running value rises by a tenth and the meter shows the stored balance
// plus it; otherwise the count settles on the amount, pays the exact credit in one transaction
// (with `useMultiplier`, using up the box multiplier in it, and `entry` recorded with it), and
// the meter shows the new balance.
inline Step step(profile::Wallet& wallet, float& running, float amt, std::int64_t exact, Unpaid& unpaid,
                 bool useMultiplier = false, profile::PlayEntry entry = {}) {
  if (running < amt) {
    running += stepOf(amt);
    return {true, meterValue(wallet, running)};
  }
  running = amt;
  unpaid.settle(exact);
  return {false, wallet.pay(exact, useMultiplier, std::move(entry))};
}

}  // namespace velmora::credit
