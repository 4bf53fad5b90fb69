// Credits in one transaction each, the debt of what could not be stored, and the runtime's wallet.
#include "profile/wallet.h"

#include <limits>
#include <memory>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/profile.h"

namespace velmora::profile {

namespace {
constexpr double kRetrySeconds = 1;
constexpr std::int32_t kNoMultiplier = 1;
}  // namespace

std::int32_t Wallet::balance() {
  return saturateToInt32(static_cast<std::int64_t>(store_.getInt(kBalance)) + owed_);
}

std::int32_t Wallet::pendingMultiplier() { return owedMultiplierUse_ ? kNoMultiplier : store_.getInt(kMultiBoxVal); }

bool Wallet::commit(const KeyValueStore::Change& change) {
  const std::int64_t owed = owed_;
  const bool useMultiplier = owedMultiplierUse_;
  const bool stored = store_.update([&](KeyValueStore& view) {
    if (owed != 0) view.setInt(kBalance, saturateToInt32(static_cast<std::int64_t>(view.getInt(kBalance)) + owed));
    if (useMultiplier) view.setInt(kMultiBoxVal, kNoMultiplier);
    change(view);
  });
  if (stored) {
    owed_ -= owed;
    owedMultiplierUse_ = owedMultiplierUse_ && !useMultiplier;
  }
  return stored;
}

std::int32_t Wallet::pay(std::int64_t amount, bool useMultiplier) {
  const bool stored = commit([&](KeyValueStore& view) {
    // A multiplied spin that won nothing is still paid (0): its multiplier goes with its pay.
    if (amount != 0 || useMultiplier) {
      view.setInt(kBalance, saturateToInt32(static_cast<std::int64_t>(view.getInt(kBalance)) + amount));
    }
    if (useMultiplier) view.setInt(kMultiBoxVal, kNoMultiplier);
  });
  if (!stored) {
    owed_ += amount;
    owedMultiplierUse_ = owedMultiplierUse_ || useMultiplier;
  }
  return balance();
}

bool Wallet::debit(std::int32_t bet) {
  bool covered = false;
  const bool stored = commit([&](KeyValueStore& view) {
    const std::int32_t before = view.getInt(kBalance);
    covered = before >= bet;
    if (covered) view.setInt(kBalance, before - bet);
  });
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

bool Wallet::canSave() const { return !owes() && store_.lastWriteFailure().empty(); }

void Wallet::checkTrouble() {
  if (toldWhy_.empty() && canSave()) return;  // the common frame: nothing to tell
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
