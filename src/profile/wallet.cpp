// Credits in one transaction each, the debt of what could not be stored, and the runtime's wallet.
#include "profile/wallet.h"

#include <functional>
#include <limits>
#include <memory>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/profile.h"

namespace velmora::profile {

// The changes below reach the store by std::ref: a std::function holds a reference in place,
// where a lambda of several captures would be copied to the heap at every credit.

namespace {
constexpr double kRetrySeconds = 1;
constexpr std::int32_t kNoMultiplier = 1;
}  // namespace

std::int32_t Wallet::balance() {
  return saturateToInt32(static_cast<std::int64_t>(store_.getInt(kBalance)) + owed_);
}

std::int32_t Wallet::pendingMultiplier() { return owedMultiplierUse_ ? kNoMultiplier : store_.getInt(kMultiBoxVal); }

namespace {
void recordIn(KeyValueStore& view, const PlayEntry& entry) {
  if (entry.spin) view.appendSpin(*entry.spin);
  if (entry.totals) view.addToTotals(*entry.totals);
}
}  // namespace

bool Wallet::commit(const KeyValueStore::Change& change) {
  const std::int64_t owed = owed_;
  const bool useMultiplier = owedMultiplierUse_;
  const std::size_t entries = owedEntries_.size();
  auto withDebt = [&](KeyValueStore& view) {
    if (owed != 0) view.setInt(kBalance, saturateToInt32(static_cast<std::int64_t>(view.getInt(kBalance)) + owed));
    if (useMultiplier) view.setInt(kMultiBoxVal, kNoMultiplier);
    // Owed rows go first: the history keeps the order in which the spins were paid.
    for (std::size_t i = 0; i < entries; ++i) recordIn(view, owedEntries_[i]);
    change(view);
  };
  const bool stored = store_.update(std::ref(withDebt));
  if (stored) {
    owed_ -= owed;
    owedMultiplierUse_ = owedMultiplierUse_ && !useMultiplier;
    owedEntries_.erase(owedEntries_.begin(), owedEntries_.begin() + static_cast<std::ptrdiff_t>(entries));
    owedSpins_ = 0;
    for (const PlayEntry& e : owedEntries_) owedSpins_ += e.spin ? 1 : 0;
  }
  return stored;
}

std::int32_t Wallet::pay(std::int64_t amount, bool useMultiplier, PlayEntry entry) {
  const std::int32_t before = balance();
  auto payIn = [&](KeyValueStore& view) {
    // A multiplied spin that won nothing is still paid (0): its multiplier goes with its pay.
    if (amount != 0 || useMultiplier) {
      view.setInt(kBalance, saturateToInt32(static_cast<std::int64_t>(view.getInt(kBalance)) + amount));
    }
    if (useMultiplier) view.setInt(kMultiBoxVal, kNoMultiplier);
    if (entry.spin) entry.spin->balanceAfter = view.getInt(kBalance);
    recordIn(view, entry);
  };
  const bool stored = commit(std::ref(payIn));
  if (!stored) {
    owed_ += amount;
    owedMultiplierUse_ = owedMultiplierUse_ || useMultiplier;
    if (!entry.empty()) {
      // The balance the player sees once this win is in: what the row will hold when stored.
      if (entry.spin) {
        entry.spin->balanceAfter = balance();
        ++owedSpins_;
      }
      owedEntries_.push_back(std::move(entry));
    }
  }
  const std::int32_t after = balance();
  if (after != before) {
    sessionNet_ += static_cast<std::int64_t>(after) - before;
    if (netListener_) netListener_();
  }
  return after;
}

void Wallet::record(PlayEntry entry) {
  if (entry.empty()) return;
  auto recordEntry = [&](KeyValueStore& view) { recordIn(view, entry); };
  if (commit(std::ref(recordEntry))) return;
  owedSpins_ += entry.spin ? 1 : 0;
  owedEntries_.push_back(std::move(entry));
}

bool Wallet::debit(std::int32_t bet) {
  bool covered = false;
  auto take = [&](KeyValueStore& view) {
    const std::int32_t before = view.getInt(kBalance);
    covered = before >= bet;
    if (covered) view.setInt(kBalance, before - bet);
  };
  const bool stored = commit(std::ref(take));
  if (stored && covered) {
    sessionNet_ -= bet;
    if (netListener_) netListener_();
  }
  return stored && covered;
}

bool Wallet::change(const KeyValueStore::Change& change) { return commit(change); }

bool Wallet::settle() {
  if (!owes()) return true;
  return commit([](KeyValueStore&) {});
}

std::string Wallet::cannotSave() const {
  const std::string_view why = store_.lastWriteFailure();
  if (why.empty() && owes()) return "a change could not be stored";
  return std::string(why);
}

void Wallet::tellTrouble() {
  std::string why = cannotSave();
  if (why == toldWhy_) return;
  toldWhy_ = std::move(why);
  if (listener_) listener_(toldWhy_);
}

Wallet& wallet(Runtime& runtime) {
  if (Wallet* existing = runtime.service<Wallet>()) return *existing;
  auto made = std::make_shared<Wallet>(runtime.store());
  runtime.provide(made);
  // The runtime ends its pumps before its services, so the pump may hold the wallet itself.
  Wallet* w = made.get();
  auto lastTry = std::make_shared<double>(0);
  runtime.addServicePump(
      [w, lastTry](const Clocks& clocks) {
        if (w->owes() && clocks.real >= *lastTry + kRetrySeconds) {
          *lastTry = clocks.real;
          w->settle();
        }
        w->checkTrouble();
      },
      // While it owes, every frame runs in full (a retry is due by real time, not by any event).
      [w](const Clocks& clocks) { return w->owes() ? clocks.game : std::numeric_limits<double>::infinity(); });
  return *made;
}

}  // namespace velmora::profile
