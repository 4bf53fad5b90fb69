// Kills the headless game with SIGKILL at random moments of auto play and checks the store after each kill.
//
// Which states are sound: the game runs with VELMORA_TRACE_STORE=1, so the store prints
// `setting "key" = v` before each transaction and `stored "key" = v` after its commit returned.
// Sets are strictly one after another on one thread, so after a kill each key must hold either
// the last value confirmed stored (or, with none in this run, the value found after the run
// before), or the value of a set announced but not confirmed: its commit may or may not have
// happened before the kill (a commit that completed before its line was printed looks the same).
// Anything else — a value never written, an older value than the last confirmed one, a mix —
// is a failure, and so is a store that does not open cleanly or fails PRAGMA integrity_check.
// A change of several keys (a level-up: points and level; a multiplied win: balance and the
// multiplier used up) is one line and must land whole, and keys that belong together must never
// change apart: every other run is seeded with points past the threshold and a multiplier
// pending, so that level-ups and multiplied wins are cut by kills too.
//
// The spin history is checked as one more key, "spin": the id of its newest row, announced with
// the change that pays the spin. So a kill loses at most the spin under way, never one stored
// before it, and the rows below the newest run on without a gap.
//
// The check runs on a copy of the database and its -wal (the -shm index is rebuilt), so that the
// restarted game recovers the original file itself, as a player's next launch would.
//
// Environment: VELMORA_KILLS (default 1000), VELMORA_KILL_SEED (default fixed),
// VELMORA_KILL_WINDOW_MS (default 50: kills land in [0, start-up + max(window, start-up)] after the start).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "robust_world.h"

namespace velmora::robust {
namespace {

using Clock = std::chrono::steady_clock;

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const long n = std::strtol(v, &end, 10);
  return end && *end == '\0' && n > 0 ? n : fallback;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Child {
  pid_t pid = -1;
  Clock::time_point started;
};

// Starts the game on the data directory with its store trace going to `trace`.
Child startGame(const fs::path& dataDir, const fs::path& script, const fs::path& trace, const std::string& scene,
                std::uint64_t seed) {
  // Emptied here, not only by the child: one killed before it opened the file must not leave the
  // run before's lines to be read again.
  std::ofstream(trace, std::ios::trunc).close();
  Child c;
  c.started = Clock::now();
  c.pid = ::fork();
  if (c.pid == 0) {
    ::setenv("VELMORA_TRACE_STORE", "1", 1);
    const int err = ::open(trace.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (err < 0 || null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(126);
    std::vector<std::string> args = {VELMORA_BINARY, "--headless", "--script", script.string(),
                                      "--data-dir", dataDir.string(), "--seed", std::to_string(seed)};
    if (!scene.empty()) {
      args.push_back("--scene");
      args.push_back(scene);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return c;
}

// What a trace says each key may hold now.
struct Expectation {
  std::map<std::string, std::string> confirmed;  // per key: value the store must at least have
  // Changes announced and not confirmed, each with all its keys: stored whole or not at all.
  std::vector<std::map<std::string, std::string>> pending;
};

struct TraceSummary {
  int sets = 0;
  int spins = 0;  // changes confirmed with a spin's row
  bool cutInsideASet = false;
  std::vector<std::string> faults;  // changes that split what belongs together
};

// The pseudo-key of the spin history in the trace: the newest row's id.
constexpr std::string_view kSpinKey = "spin";

// Keys that change together or not at all: a level-up spends the points and raises the level;
// the box multiplier is used up by the change that pays the win it multiplied.
std::string splitChange(const std::map<std::string, std::string>& sets) {
  const auto level = sets.find(std::string(profile::kLevelNumber));
  if (level != sets.end() && level->second != "1" && !sets.count(std::string(profile::kDiamond)))
    return "the level was raised to " + level->second + " in a change apart from its points";
  const auto multiplier = sets.find(std::string(profile::kMultiBoxVal));
  if (multiplier != sets.end() && multiplier->second == "1" && !sets.count(std::string(profile::kBalance)))
    return "the box multiplier was used up in a change apart from the win it multiplied";
  if (multiplier != sets.end() && multiplier->second == "1" && !sets.count(std::string(kSpinKey)))
    return "the box multiplier was used up in a change apart from its spin's row";
  return {};
}

// `"key" = value, "key2" = value2 ...` as printed by the store's trace; values never hold `, "`.
std::map<std::string, std::string> parseSets(const std::string& text) {
  std::map<std::string, std::string> sets;
  std::size_t pos = 0;
  while (pos < text.size() && text[pos] == '"') {
    const std::size_t close = text.find("\" = ", pos + 1);
    if (close == std::string::npos) return {};
    const std::size_t next = text.find(", \"", close + 4);
    std::string key = text.substr(pos + 1, close - pos - 1);
    // Totals ride with the spin's row, which is checked; alone they carry no credit.
    if (key != "play totals")
      sets[std::move(key)] = text.substr(close + 4, next == std::string::npos ? std::string::npos : next - close - 4);
    if (next == std::string::npos) break;
    pos = next + 2;
  }
  return sets;
}

// Reads complete lines only: a line cut by the kill was never fully printed.
TraceSummary applyTrace(const std::string& text, Expectation& e) {
  TraceSummary s;
  std::size_t pos = 0;
  while (true) {
    const std::size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) break;
    const std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    static const std::string prefixes[] = {"store: setting ", "store: stored ", "store: failed "};
    int phase = -1;
    std::string rest;
    for (int i = 0; i < 3; ++i) {
      if (line.rfind(prefixes[i], 0) == 0) {
        phase = i;
        rest = line.substr(prefixes[i].size());
      }
    }
    if (phase < 0) continue;
    const auto sets = parseSets(rest);
    if (sets.empty()) continue;
    if (phase == 0) {
      if (const std::string split = splitChange(sets); !split.empty()) s.faults.push_back(split + ": " + rest);
      e.pending.push_back(sets);
      continue;
    }
    // Changes run one after another: the one that ends is the one announced last.
    if (!e.pending.empty() && e.pending.back() == sets) e.pending.pop_back();
    if (phase == 1) {
      for (const auto& [key, value] : sets) e.confirmed[key] = value;
      ++s.sets;
      if (sets.count(std::string(kSpinKey))) ++s.spins;
    }
  }
  s.cutInsideASet = !e.pending.empty();
  return s;
}

void copyForCheck(const fs::path& dataDir, const fs::path& checkDir) {
  std::error_code ec;
  fs::remove_all(checkDir, ec);
  fs::create_directories(checkDir);
  const fs::path db = storeFile(dataDir);
  for (const char* suffix : {"", "-wal"}) {
    const fs::path from = db.string() + suffix;
    if (fs::exists(from)) fs::copy_file(from, checkDir / (std::string(profile::kStoreFileName) + suffix));
  }
}

// Opens the copy as the game would and compares every key; returns the faults found.
std::vector<std::string> checkStore(const fs::path& checkDir, Expectation& e) {
  std::vector<std::string> faults;
  if (!fs::exists(storeFile(checkDir))) {
    // Killed before the store file was created: nothing may have been confirmed either.
    if (!e.confirmed.empty()) faults.push_back("the store file is gone after values were stored");
    return faults;
  }
  std::vector<std::string> lines;
  std::unique_ptr<SqliteStore> store;
  try {
    store = SqliteStore::open(storeFile(checkDir), [&](const std::string& l) { lines.push_back(l); });
  } catch (const std::exception& ex) {
    faults.push_back(std::string("the store does not open: ") + ex.what());
    return faults;
  }
  for (const auto& l : lines) faults.push_back("opening logged: " + l);
  if (!store->integrityOk()) faults.push_back("PRAGMA integrity_check did not report ok");
  std::map<std::string, std::string> now;
  for (const auto& k : profile::kKeys) now[std::string(k.name)] = RecordingStore::describe(*store, k);
  // The hint's key beside them: the game stores it as it stores them, and a kill may cut it too.
  const profile::KeyInfo hint{profile::kAutoSpinHintSeen, profile::KeyKind::integer, "the SPIN hint seen"};
  now[std::string(hint.name)] = RecordingStore::describe(*store, hint);
  const std::vector<SpinRecord> rows = store->spins({.machine = std::nullopt, .last = kSpinHistoryLimit, .id = std::nullopt});
  now[std::string(kSpinKey)] = rows.empty() ? "(absent)" : std::to_string(rows.back().id);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].id != rows[i - 1].id + 1) {
      faults.push_back("the spin history lacks the rows between " + std::to_string(rows[i - 1].id) + " and " +
                       std::to_string(rows[i].id));
      break;
    }
  }
  auto confirmedOf = [&](const std::string& key) {
    const auto it = e.confirmed.find(key);
    return it == e.confirmed.end() ? std::string("(absent)") : it->second;
  };
  // At most the change announced last may be cut: its keys hold all its values or none of them.
  const std::map<std::string, std::string>* cut = e.pending.empty() ? nullptr : &e.pending.back();
  bool allNew = cut != nullptr, allOld = true;
  if (cut) {
    for (const auto& [key, value] : *cut) {
      allNew = allNew && now[key] == value;
      allOld = allOld && now[key] == confirmedOf(key);
    }
    if (!allNew && !allOld) {
      std::string mix;
      for (const auto& [key, value] : *cut) mix += " " + key + " holds " + now[key] + " (was " + confirmedOf(key) + ", storing " + value + ");";
      faults.push_back("a change of several keys was stored in part:" + mix);
    }
  }
  for (const auto& [key, value] : now) {
    const bool inCut = cut && cut->count(key) != 0;
    const bool ok = value == confirmedOf(key) || (inCut && value == cut->at(key));
    if (!ok) {
      faults.push_back(key + " holds " + value + ", but the game had stored " + confirmedOf(key) +
                       (inCut ? " and was storing " + cut->at(key) : ""));
    }
  }
  for (const auto& [key, value] : now) e.confirmed[key] = value;
  for (auto it = e.confirmed.begin(); it != e.confirmed.end();)
    it = it->second == "(absent)" ? e.confirmed.erase(it) : std::next(it);
  e.pending.clear();
  return faults;
}

// The check itself: what it accepts after a kill, and what it must not.
TEST(KillTest, TheCheckAcceptsOnlyTheConfirmedOrTheAnnouncedValue) {
  const std::string five = "store: setting \"balance\" = 5\nstore: stored \"balance\" = 5\n";
  const std::string sevenAnnounced = five + "store: setting \"balance\" = 7\n";
  struct Case {
    std::string trace;
    std::int32_t inFile;
    bool sound;
  };
  const Case cases[] = {
      {five, 5, true},
      {sevenAnnounced, 7, true},  // committed; killed before its confirmation was printed
      {sevenAnnounced, 5, true},  // killed before the commit
      {sevenAnnounced, 6, false},  // a value never written
      {sevenAnnounced + "store: stored \"balance\" = 7\n", 5, false},  // a confirmed set lost
      {sevenAnnounced + "store: sto", 7, true},  // a line cut by the kill counts as not printed
      {sevenAnnounced + "store: failed \"balance\" = 7\n", 7, false},  // a failed set cannot be in
  };
  for (const Case& c : cases) {
    ScratchDir dir("killcheck");
    SqliteStore::open(storeFile(dir.path), {})->setInt(profile::kBalance, c.inFile);
    Expectation e;
    applyTrace(c.trace, e);
    EXPECT_EQ(checkStore(dir.path, e).empty(), c.sound) << c.trace << "in the file: " << c.inFile;
  }
}

// The SPIN hint's key beside the seven: its write cut by a kill is in or not, never a fault.
TEST(KillTest, TheCheckReadsTheHintsKeyToo) {
  const std::string announced = "store: setting \"autoSpinHintSeen\" = 1\n";
  struct Case {
    std::string trace;
    bool written;  // the key holds 1 in the file; else it is absent
    bool sound;
  };
  const Case cases[] = {
      {announced, false, true},  // killed before the commit
      {announced, true, true},   // committed; killed before its confirmation was printed
      {announced + "store: stored \"autoSpinHintSeen\" = 1\n", false, false},  // a confirmed set lost
  };
  for (const Case& c : cases) {
    ScratchDir dir("killhint");
    auto store = SqliteStore::open(storeFile(dir.path), {});
    if (c.written) store->setInt(profile::kAutoSpinHintSeen, 1);
    store.reset();
    Expectation e;
    applyTrace(c.trace, e);
    EXPECT_EQ(checkStore(dir.path, e).empty(), c.sound) << c.trace << "written: " << c.written;
  }
}

// A change of two keys (a level-up, a multiplied win) cut by a kill: both or neither.
TEST(KillTest, TheCheckAcceptsAChangeOfTwoKeysOnlyWhole) {
  const std::string before =
      "store: setting \"diamond\" = 41, \"levelNumber\" = 1\nstore: stored \"diamond\" = 41, \"levelNumber\" = 1\n";
  const std::string levelUp = before + "store: setting \"diamond\" = 1, \"levelNumber\" = 2\n";
  struct Case {
    std::string trace;
    std::int32_t diamond, level;
    bool sound;
  };
  const Case cases[] = {
      {levelUp, 1, 2, true},    // committed, confirmation cut
      {levelUp, 41, 1, true},   // killed before the commit
      {levelUp, 1, 1, false},   // the points spent, the level not raised
      {levelUp, 41, 2, false},  // the level raised, the points kept
      {levelUp + "store: stored \"diamond\" = 1, \"levelNumber\" = 2\n", 41, 1, false},
  };
  // The old way, two changes where one belongs: the trace alone shows it.
  Expectation split;
  EXPECT_FALSE(applyTrace(before + "store: setting \"diamond\" = 1\nstore: stored \"diamond\" = 1\n"
                          "store: setting \"levelNumber\" = 2\n", split).faults.empty());
  EXPECT_FALSE(applyTrace("store: setting \"multiBoxVal\" = 1\n", split).faults.empty());
  for (const Case& c : cases) {
    ScratchDir dir("killpair");
    auto store = SqliteStore::open(storeFile(dir.path), {});
    store->setInt(profile::kDiamond, c.diamond);
    store->setInt(profile::kLevelNumber, c.level);
    store.reset();
    Expectation e;
    applyTrace(c.trace, e);
    EXPECT_EQ(checkStore(dir.path, e).empty(), c.sound) << c.trace << "in the file: " << c.diamond << ", " << c.level;
  }
}

// A damaged store with its log, as a game killed while it played and a damaged disk leave it.
std::map<std::string, std::string> damagedStoreWithLog(const fs::path& dir) {
  const fs::path live = dir / "live";
  fs::create_directories(live);
  auto store = SqliteStore::open(storeFile(live), {});
  store->setInt(profile::kBalance, 1);
  RawDb(storeFile(live)).exec("PRAGMA wal_checkpoint(TRUNCATE)");  // the file holds its pages
  store->setInt(profile::kBalance, 123456);  // and the log the latest changes
  store->setText(profile::kSoundStatus, "off");
  std::map<std::string, std::string> files;
  for (const char* suffix : {"", "-wal", "-shm"}) files[suffix] = slurp(storeFile(live).string() + suffix);
  files[""].replace(0, 16, "not a database!!");  // the header torn
  return files;
}

// The files that hold the store: the database and its log (the -shm index is rebuilt by any
// reader, so its bytes do not last; it is moved with the others all the same).
bool holdsData(const std::string& suffix) { return suffix != "-shm"; }

TEST(KillTest, AKillAtAnyStepOfMovingADamagedStoreAsideKeepsEveryFile) {
  ScratchDir scratch("killaside");
  const std::map<std::string, std::string> original = damagedStoreWithLog(scratch.path);
  ASSERT_FALSE(original.at("-wal").empty());
  // Every file of the damaged store is somewhere in the folder, byte for byte.
  auto missing = [&](const fs::path& dir) {
    std::vector<std::string> lost;
    for (const auto& [suffix, bytes] : original) {
      if (!holdsData(suffix)) continue;
      bool found = false;
      for (const auto& entry : fs::directory_iterator(dir)) found = found || slurp(entry.path()) == bytes;
      if (!found) lost.push_back("profile.sqlite3" + suffix);
    }
    return lost;
  };
  for (int survive = 0;; ++survive) {
    SCOPED_TRACE("killed after step " + std::to_string(survive));
    const fs::path dir = scratch.path / ("run" + std::to_string(survive));
    fs::create_directories(dir);
    for (const auto& [suffix, bytes] : original) std::ofstream(storeFile(dir).string() + suffix, std::ios::binary) << bytes;
    const pid_t pid = ::fork();
    if (pid == 0) {
      int steps = 0;
      SqliteStoreOptions options;
      options.onMoveAsideStep = [&](std::string_view) {
        if (++steps > survive) ::raise(SIGKILL);
      };
      SqliteStore::open(storeFile(dir), {}, options);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const bool completed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_EQ(missing(dir), std::vector<std::string>{}) << "right after the kill";
    // The next launch opens a sound store and still keeps every file of the damaged one.
    std::unique_ptr<SqliteStore> next;
    ASSERT_NO_THROW(next = SqliteStore::open(storeFile(dir), {}));
    EXPECT_TRUE(next->integrityOk());
    EXPECT_EQ(next->getInt(profile::kBalance, -1), -1) << "the damaged store's log was replayed into the fresh one";
    next.reset();
    EXPECT_EQ(missing(dir), std::vector<std::string>{}) << "after the next launch";
    if (completed) break;
    ASSERT_LT(survive, 20) << "the move aside never completed";
  }
}

TEST(KillTest, EveryKillLeavesAStoreHoldingAStateTheGameStored) {
  const long kills = envNumber("VELMORA_KILLS", 1000);
  const long windowMs = envNumber("VELMORA_KILL_WINDOW_MS", 50);
  const auto seed = static_cast<std::uint64_t>(envNumber("VELMORA_KILL_SEED", 20260101));
  std::mt19937_64 rng(seed);

  ScratchDir scratch("kill");
  const fs::path dataDir = scratch.path / "data";
  const fs::path checkDir = scratch.path / "check";
  const fs::path trace = scratch.path / "trace";
  const fs::path script = scratch.path / "auto-spin.txt";
  fs::create_directories(dataDir);
  // A long press starts auto spin, which plays on by itself until a box game or the wheel.
  std::ofstream(script) << "press spinBtn\nwait 1.6\nrelease spinBtn\nwait 100000\n";

  // Start-up time: how long until the first stored set shows in the trace; the median of three
  // launches, since one launch on a busy machine (or under the sanitizers) can be far off.
  Expectation expect;
  std::vector<double> startups;
  for (int run = 0; run < 3; ++run) {
    Child c = startGame(dataDir, script, trace, "machine1", seed + static_cast<std::uint64_t>(run));
    while (slurp(trace).find("store: stored ") == std::string::npos &&
           Clock::now() - c.started < std::chrono::seconds(20))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    startups.push_back(std::chrono::duration<double, std::milli>(Clock::now() - c.started).count());
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, nullptr, 0);
    applyTrace(slurp(trace), expect);
    copyForCheck(dataDir, checkDir);
    auto calibrationFaults = checkStore(checkDir, expect);
    ASSERT_TRUE(calibrationFaults.empty()) << calibrationFaults.front();
  }
  std::sort(startups.begin(), startups.end());
  const double startupMs = startups[1];

  const std::string scenes[] = {"machine1", "machine2", "machine3", "machine4",
                                "machine5", "machine6", "machine7", "machine8"};
  // Past the start-up the window is at least as long again, so that a slow start-up (the
  // sanitizers make it several times longer) still leaves most kills landing while the game stores.
  const double windowEnd = startupMs + std::max(static_cast<double>(windowMs), startupMs);
  std::uniform_real_distribution<double> delay(0, windowEnd);
  long restarts = 0, failures = 0, insideASet = 0, insideAPair = 0, beforeAnySet = 0, endedEarly = 0;
  long long setsConfirmed = 0, spinsConfirmed = 0, cutASpin = 0;
  for (long i = 0; i < kills; ++i) {
    const std::string& scene = scenes[rng() % 8];
    const auto at = std::chrono::duration<double, std::milli>(delay(rng));
    if (i % 2 == 0) {
      // Every other run starts with points past its level's threshold and a box multiplier
      // pending: its scene start raises the level (points and level in one change) and its first
      // win uses the multiplier (balance and multiplier in one change).
      auto store = SqliteStore::open(storeFile(dataDir), {});
      const std::int32_t level = std::max(store->getInt(profile::kLevelNumber), 0);
      const auto diamond = static_cast<std::int32_t>(40 * level + 1 + static_cast<int>(rng() % 5));
      const auto multiplier = static_cast<std::int32_t>(2 + rng() % 18);
      ASSERT_TRUE(store->update([&](KeyValueStore& view) {
        view.setInt(profile::kDiamond, diamond);
        view.setInt(profile::kMultiBoxVal, multiplier);
      }));
      expect.confirmed[std::string(profile::kDiamond)] = std::to_string(diamond);
      expect.confirmed[std::string(profile::kMultiBoxVal)] = std::to_string(multiplier);
    }
    Child c = startGame(dataDir, script, trace, scene, rng());
    ++restarts;
    std::this_thread::sleep_until(c.started + std::chrono::duration_cast<Clock::duration>(at));
    int status = 0;
    if (::waitpid(c.pid, &status, WNOHANG) == c.pid) {
      ++endedEarly;  // ended by itself: only a failure can make it do that here
      ADD_FAILURE() << "run " << i << " ended before its kill with status " << status << ":\n" << slurp(trace);
      ++failures;
    } else {
      ::kill(c.pid, SIGKILL);
      ::waitpid(c.pid, &status, 0);
    }
    const TraceSummary s = applyTrace(slurp(trace), expect);
    setsConfirmed += s.sets;
    spinsConfirmed += s.spins;
    if (s.cutInsideASet && expect.pending.back().count(std::string(kSpinKey))) ++cutASpin;
    if (s.cutInsideASet) ++insideASet;
    if (s.cutInsideASet && expect.pending.back().size() > 1) ++insideAPair;
    if (s.sets == 0 && !s.cutInsideASet) ++beforeAnySet;
    copyForCheck(dataDir, checkDir);
    auto faults = checkStore(checkDir, expect);
    faults.insert(faults.end(), s.faults.begin(), s.faults.end());
    if (!faults.empty()) {
      ++failures;
      std::string all;
      for (const auto& f : faults) all += "\n  " + f;
      ADD_FAILURE() << "after kill " << i << " (" << scene << ", " << at.count() << " ms):" << all;
    }
  }

  std::cout << "kill test: " << kills << " kills, " << restarts << " restarts, " << failures << " failures; "
            << insideASet << " kills cut a set between its announcement and its confirmation (" << insideAPair
            << " of them a change of two keys), " << beforeAnySet
            << " came before the run's first set, " << endedEarly << " runs ended early; " << setsConfirmed
            << " sets confirmed, " << spinsConfirmed << " of them with a spin's row (" << cutASpin
            << " kills cut one); start-up " << startupMs << " ms, kills in [0, " << windowEnd << "] ms, seed "
            << seed << "\n";
  RecordProperty("kills", static_cast<int>(kills));
  RecordProperty("failures", static_cast<int>(failures));
  EXPECT_EQ(failures, 0);
  EXPECT_GT(setsConfirmed, kills) << "the kills should land while the game is storing, not before";
}

}  // namespace
}  // namespace velmora::robust
