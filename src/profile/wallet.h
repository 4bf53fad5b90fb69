// The player's credits: every change one read-and-write transaction, and what could not be
// stored kept owed until it is.
//
// The balance the game shows and bets from is the stored one plus what is owed: a win whose
// write failed stays on the meter and rides along with the next change the wallet stores (a
// debit settles it first, in the same transaction); settle() tries it on its own, and the
// runtime's wallet does that once a second while it owes. Every sum is bounded to the 32-bit
// range inside the transaction, so no interleaving of writers can lose or wrap a credit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/play_record.h"
#include "platform/store.h"

namespace velmora {
class Runtime;
}

namespace velmora::profile {

// What a payment records beside its credits: a spin's row of the history (its balance after is
// filled in by the payment), and totals that no row carries (a wheel's prize, time played).
struct PlayEntry {
  std::optional<SpinRecord> spin;
  std::optional<PlayTotals> totals;
  bool empty() const { return !spin && !totals; }
};

class Wallet {
 public:
  explicit Wallet(KeyValueStore& store) : store_(store) {}

  // The stored balance plus what is owed, within 32 bits.
  std::int32_t balance();
  // Credits won but not yet stored.
  std::int64_t owed() const { return owed_; }
  // A spin's row is owed as its credits are; totals alone (time played) only ride along.
  bool owes() const { return owed_ != 0 || owedMultiplierUse_ || owedSpins_ != 0; }
  // The box multiplier left for the next win: the stored one, unless its use is still owed.
  std::int32_t pendingMultiplier();

  // Adds `amount` (0 or more) to the balance; with `useMultiplier` the pending box multiplier
  // is marked used (1) in the same transaction, and so is `entry` recorded. Returns the balance
  // after, owed included. What cannot be stored stays owed, the entry with its credits.
  std::int32_t pay(std::int64_t amount, bool useMultiplier = false, PlayEntry entry = {});
  // Records an entry without credits (time played), stored with what is owed, or owed itself.
  void record(PlayEntry entry);
  // Credits won less credits bet through this wallet: the session's net result.
  std::int64_t sessionNet() const { return sessionNet_; }
  // Takes `bet` off the balance when the balance (owed included) covers it, storing what is
  // owed in the same transaction. False when it does not cover it or the write failed: nothing
  // is taken, and what was owed stays owed.
  bool debit(std::int32_t bet);
  // Any other change of the profile, stored together with what is owed; false when nothing was
  // stored.
  bool change(const KeyValueStore::Change& change);
  // Stores what is owed; true once nothing is owed.
  bool settle();
  // Why the game cannot save, for the player; empty while it can.
  std::string cannotSave() const;
  // The same, cheaply, for a check made every frame.
  bool canSave() const { return !owes() && store_.lastWriteFailure().empty(); }

  KeyValueStore& store() { return store_; }

  // Hears why the game cannot save whenever that changes (empty: it can again). The runtime's
  // wallet checks at the start of every frame; the scene's cannot-save line listens.
  using Listener = std::function<void(const std::string& why)>;
  void setListener(Listener listener) { listener_ = std::move(listener); }
  void clearListener() { listener_ = nullptr; }
  // Hears every change of the session's net result (a bet taken, a credit paid): the machine's
  // session line, which redraws on it rather than each frame.
  using NetListener = std::function<void()>;
  void setNetListener(NetListener listener) { netListener_ = std::move(listener); }
  void clearNetListener() { netListener_ = nullptr; }
  // Tells the listener when the reason changed since the last call.
  void checkTrouble() {
    if (toldWhy_.empty() && canSave()) return;  // the common frame: nothing to tell
    tellTrouble();
  }

 private:
  void tellTrouble();
  // Runs `change` after adding what is owed, in one transaction; forgets the debt once stored.
  bool commit(const KeyValueStore::Change& change);

  KeyValueStore& store_;
  std::int64_t owed_ = 0;
  bool owedMultiplierUse_ = false;
  std::vector<PlayEntry> owedEntries_;  // in the order they were made
  std::size_t owedSpins_ = 0;           // of them, the ones with a spin's row
  std::int64_t sessionNet_ = 0;
  NetListener netListener_;
  Listener listener_;
  std::string toldWhy_;
};

// The runtime's wallet, made on first use and shared by every scene of the run; while it owes,
// it tries to store the debt once a second of real time.
Wallet& wallet(Runtime& runtime);

}  // namespace velmora::profile
