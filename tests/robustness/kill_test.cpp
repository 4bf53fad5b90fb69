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
//
// The check runs on a copy of the database and its -wal (the -shm index is rebuilt), so that the
// restarted game recovers the original file itself, as a player's next launch would.
//
// Environment: VELMORA_KILLS (default 1000), VELMORA_KILL_SEED (default fixed),
// VELMORA_KILL_WINDOW_MS (default 50: kills land in [0, start-up + window] after the start).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
  std::map<std::string, std::string> pending;    // per key: a set announced, not confirmed
};

struct TraceSummary {
  int sets = 0;
  bool cutInsideASet = false;
};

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
    // "key" = value
    const std::size_t close = rest.find("\" = ");
    if (rest.empty() || rest[0] != '"' || close == std::string::npos) continue;
    const std::string key = rest.substr(1, close - 1);
    const std::string value = rest.substr(close + 4);
    if (phase == 0) {
      e.pending[key] = value;
    } else {
      e.pending.erase(key);
      if (phase == 1) {
        e.confirmed[key] = value;
        ++s.sets;
      }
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
  for (const auto& k : profile::kKeys) {
    const std::string key(k.name);
    const std::string now = RecordingStore::describe(*store, k);
    const auto confirmed = e.confirmed.find(key);
    const std::string before = confirmed == e.confirmed.end() ? "(absent)" : confirmed->second;
    const auto pending = e.pending.find(key);
    const bool ok = now == before || (pending != e.pending.end() && now == pending->second);
    if (!ok) {
      faults.push_back(key + " holds " + now + ", but the game had stored " + before +
                       (pending != e.pending.end() ? " and was storing " + pending->second : ""));
    }
    e.confirmed[key] = now;
  }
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

  // Start-up time: how long until the first stored set shows in the trace.
  double startupMs = 0;
  {
    Child c = startGame(dataDir, script, trace, "machine1", seed);
    while (slurp(trace).find("store: stored ") == std::string::npos &&
           Clock::now() - c.started < std::chrono::seconds(20))
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    startupMs = std::chrono::duration<double, std::milli>(Clock::now() - c.started).count();
    ::kill(c.pid, SIGKILL);
    ::waitpid(c.pid, nullptr, 0);
  }
  Expectation expect;
  applyTrace(slurp(trace), expect);
  copyForCheck(dataDir, checkDir);
  auto calibrationFaults = checkStore(checkDir, expect);
  ASSERT_TRUE(calibrationFaults.empty()) << calibrationFaults.front();

  const std::string scenes[] = {"machine1", "machine2", "machine3", "machine4",
                                "machine5", "machine6", "machine7", "machine8"};
  const double windowEnd = startupMs + static_cast<double>(windowMs);
  std::uniform_real_distribution<double> delay(0, windowEnd);
  long restarts = 0, failures = 0, insideASet = 0, beforeAnySet = 0, endedEarly = 0;
  long long setsConfirmed = 0;
  for (long i = 0; i < kills; ++i) {
    const std::string& scene = scenes[rng() % 8];
    const auto at = std::chrono::duration<double, std::milli>(delay(rng));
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
    if (s.cutInsideASet) ++insideASet;
    if (s.sets == 0 && !s.cutInsideASet) ++beforeAnySet;
    copyForCheck(dataDir, checkDir);
    const auto faults = checkStore(checkDir, expect);
    if (!faults.empty()) {
      ++failures;
      std::string all;
      for (const auto& f : faults) all += "\n  " + f;
      ADD_FAILURE() << "after kill " << i << " (" << scene << ", " << at.count() << " ms):" << all;
    }
  }

  std::cout << "kill test: " << kills << " kills, " << restarts << " restarts, " << failures << " failures; "
            << insideASet << " kills cut a set between its announcement and its confirmation, " << beforeAnySet
            << " came before the run's first set, " << endedEarly << " runs ended early; " << setsConfirmed
            << " sets confirmed; start-up " << startupMs << " ms, kills in [0, " << windowEnd << "] ms, seed "
            << seed << "\n";
  RecordProperty("kills", static_cast<int>(kills));
  RecordProperty("failures", static_cast<int>(failures));
  EXPECT_EQ(failures, 0);
  EXPECT_GT(setsConfirmed, kills) << "the kills should land while the game is storing, not before";
}

}  // namespace
}  // namespace velmora::robust
