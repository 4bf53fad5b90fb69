// "velmora replay ID": a recorded spin played again through the real machine scene, on a store of its own.
#pragma once

#include <memory>

#include "app/history_command.h"

namespace velmora {

// What a replay finds: the stops and win it played, against the record's.
struct ReplayResult {
  bool played = false;  // the spin ran to its scoring
  std::array<int, 3> stops{};
  std::int32_t win = 0;
};

// The commands a player's finger would give to play `spin` again from a fresh machine scene:
// the video for the doubling, BET ONE up to its bet, SPIN, and time for its count.
std::string replayScript(const SpinRecord& spin);
// Why a record cannot be played at all (a machine, bet or multiplier the game does not have,
// no draws), or empty.
std::string unplayable(const SpinRecord& spin);
// "stops 1<>2<>7.5 and win 30 as recorded", or what differs.
bool sameAsRecord(const SpinRecord& spin, const ReplayResult& played, std::string& words);

// Plays a playable `spin` again on a memory store of its own, in the window or headless (its log
// on `out`), and logs what it found; 0 when the stops and win are the record's, else 1 after a
// line on `err` (2 when the game could not start).
int replaySpin(const SpinRecord& spin, bool headless, std::ostream& out, std::ostream& err);
std::unique_ptr<Subcommand> defineReplayCommand(CLI::App& app, DataDirFn topDataDir);

}  // namespace velmora
