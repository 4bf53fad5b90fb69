// The per-user key-value store: integers and texts with defaults, and changes stored together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/play_record.h"

namespace velmora {

class KeyValueStore {
 public:
  // Runs on a view of the store inside one transaction (see update); it may run more than once,
  // so it must take its inputs from the view alone.
  using Change = std::function<void(KeyValueStore& view)>;

  virtual ~KeyValueStore() = default;
  // A key holds one kind at a time: a set replaces value and kind; reading a key stored as the
  // other kind returns the default (and the store logs it).
  virtual std::int32_t getInt(std::string_view key, std::int32_t def = 0) = 0;
  virtual std::string getText(std::string_view key, std::string_view def = "") = 0;
  // Each set is durable before it returns. Returns false (and logs) when the write failed;
  // the previously stored value is then still in place. Game code may ignore the result.
  virtual bool setInt(std::string_view key, std::int32_t value) = 0;
  virtual bool setText(std::string_view key, std::string_view value) = 0;
  // One read-and-write transaction: `change` reads through the view what is stored (and its own
  // sets) and sets through it; the sets are stored together, all or none, and no other writer
  // comes between its reads and its sets. Returns true when they were stored (or none was made),
  // false (and logs) when none was.
  virtual bool update(const Change& change) = 0;
  // The spin history and the totals of play (play_record.h), kept beside the keys. Made through
  // the view inside update(), they are stored with the change's sets, all or none; made on the
  // store itself, each is a change of its own (true when stored). appendSpin gives the spin the
  // next id, adds it to its machine's totals and lets the oldest rows past kSpinHistoryLimit go;
  // addToTotals adds what no spin row carries (wheel prizes, time played). A store that keeps no
  // history ignores both and reads none.
  virtual bool appendSpin(const SpinRecord& spin) {
    (void)spin;
    return true;
  }
  virtual bool addToTotals(const PlayTotals& more) {
    (void)more;
    return true;
  }
  // The spins the query asks for, oldest first.
  virtual std::vector<SpinRecord> spins(const SpinQuery& query) {
    (void)query;
    return {};
  }
  // Every machine's totals that has any, by machine.
  virtual std::vector<PlayTotals> totals() { return {}; }
  // Why the latest write failed, in words a player can act on ("the disk is full"); empty once
  // a write succeeded. Valid until the store's next write.
  virtual std::string_view lastWriteFailure() const { return {}; }
};

}  // namespace velmora
