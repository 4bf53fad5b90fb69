// Write faults of the disk store while the real game plays, and a data directory the game cannot write.
//
// What every case must show: a log line that names the fault, the game still running (spins
// end, scenes answer), the meters never showing a credit that is not in the store once a count
// has ended, and the store holding, key by key, the last value whose set succeeded — also after
// the fault has gone and the file is opened again.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "app/run_velmora.h"
#include "platform/number_format.h"
#include "profile/wallet.h"

#include "fault_vfs.h"
#include "robust_world.h"

namespace velmora::robust {
namespace {

using namespace std::chrono_literals;

// A profile on disk, a game over it through a recording store, and the checks every fault shares.
class DiskGame : public ::testing::Test {
 protected:
  void SetUp() override {
    auto store = SqliteStore::open(storeFile(dir_.path), {});
    profile::applyFirstRunDefaults(*store);
    store->setInt(profile::kBalance, 20000);
  }

  void start(const SqliteStoreOptions& options, std::uint64_t seed = 3, std::vector<std::int32_t> draws = {}) {
    disk_ = SqliteStore::open(storeFile(dir_.path), relay_.fn(), options);
    recorder_ = std::make_shared<RecordingStore>(disk_);
    world_ = std::make_unique<World>(recorder_, seed, &relay_, std::move(draws));
  }
  // What the player reads on the cannot-save line; empty while it is hidden.
  std::string warning() {
    Object* panel = w().tryFind("saveWarningPanel");
    Object* text = w().tryFind("saveWarningText");
    return panel && text && panel->shownInHierarchy() ? text->text().value : "";
  }
  // One winning spin of machine1 with `fault` on from its count's start to its end: the win is
  // owed, shown, told and not reported stored; once `clear` has run it reaches the store.
  void winWhileTheStoreFails(const std::function<void()>& fault, const std::function<void()>& clear,
                             const std::string& says) {
    const auto [draws, win] = machineOneWin();
    world_.reset();
    testing::FaultVfs::get();  // registered before its name is used
    start({.vfs = testing::FaultVfs::kName}, 3, draws);
    ASSERT_TRUE(w().launch());
    ASSERT_TRUE(w().enterMachine(1));
    w().tap("spinBtn");
    ASSERT_TRUE(w().runUntil([&] { return w().cab().countPending(); }, 10));
    const std::int32_t before = disk_->getInt(profile::kBalance);
    const int failuresBefore = recorder_->failures();
    const std::size_t rowsBefore = disk_->spins({}).size();
    fault();
    auto longest = std::chrono::steady_clock::duration::zero();
    ASSERT_TRUE(w().runUntil([&] {
      const auto t0 = std::chrono::steady_clock::now();
      const bool idle = w().machineIdle();
      longest = std::max(longest, std::chrono::steady_clock::now() - t0);
      return idle;
    }, 10));
    for (int i = 0; i < 120; ++i) {  // two more seconds of the fault: the retries come and fail
      const auto t0 = std::chrono::steady_clock::now();
      w().frame();
      longest = std::max(longest, std::chrono::steady_clock::now() - t0);
    }
    EXPECT_GT(recorder_->failures(), failuresBefore) << "the win's write did not fail";
    EXPECT_EQ(disk_->getInt(profile::kBalance), before) << "a write the store refused was stored";
    EXPECT_EQ(profile::wallet(w().rt()).owed(), win);
    expectMeterShowsTheStore("while the store fails");
    EXPECT_EQ(w().find("creditText").text().value, formatN0(std::int64_t{before} + win)) << "the meter lost the win";
    EXPECT_NE(warning().find("cannot save"), std::string::npos) << "the player is not told: " << warning();
    EXPECT_NE(warning().find(says), std::string::npos) << warning();
    EXPECT_TRUE(w().logHas("could not save \"balance\""));
    EXPECT_EQ(disk_->spins({}).size(), rowsBefore) << "the spin's row was stored without its win";
    // A frame waits for a lock a little, never for seconds.
    EXPECT_LT(std::chrono::duration<double>(longest).count(), 1.0);

    clear();
    w().run(1.2);
    EXPECT_EQ(disk_->getInt(profile::kBalance), before + win) << "the owed win did not reach the store";
    EXPECT_EQ(profile::wallet(w().rt()).owed(), 0);
    // Its row came with it, holding the balance the win left.
    const std::vector<SpinRecord> rows = disk_->spins({});
    ASSERT_EQ(rows.size(), rowsBefore + 1);
    EXPECT_EQ(rows.back().win, win);
    EXPECT_EQ(rows.back().balanceAfter, before + win);
    EXPECT_EQ(warning(), "") << "the line stays after the game could save again";
    expectMeterShowsTheStore("after the fault");
    expectReopenedIntact();
  }
  World& w() { return *world_; }

  // The meter the player reads shows what the store holds plus what the game still owes
  // (checked once counts have ended).
  void expectMeterShowsTheStore(const std::string& where) {
    Object* meter = w().tryFind("creditText");
    ASSERT_NE(meter, nullptr) << where;
    const std::int64_t owed = profile::wallet(w().rt()).owed();
    EXPECT_EQ(meter->text().value, formatN0(static_cast<std::int64_t>(disk_->getInt(profile::kBalance)) + owed))
        << where << ": the meter shows a credit that is neither stored nor owed";
  }
  void expectStoreHoldsTheLastStored(KeyValueStore& store, const std::string& where) {
    for (const auto& k : profile::kKeys) {
      EXPECT_EQ(RecordingStore::describe(store, k), recorder_->lastStored().at(std::string(k.name)))
          << where << ": key " << k.name;
    }
  }
  // Ends the game and opens the file again without any fault.
  void expectReopenedIntact() {
    world_.reset();
    disk_.reset();
    auto again = SqliteStore::open(storeFile(dir_.path), {});
    EXPECT_TRUE(again->integrityOk());
    expectStoreHoldsTheLastStored(*again, "reopened");
  }
  void collectHourlyBonus() {
    Object* collect = w().tryFind("collectBonus");
    ASSERT_TRUE(collect && collect->shownInHierarchy()) << "the hourly bonus is not collectable";
    w().tap(*collect);
    EXPECT_TRUE(w().logHas("Identifier: ")) << "the collection did not run";
  }
  void spins(int n, const std::string& where) {
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(w().machineIdle()) << where << ": spin " << i;
      ASSERT_TRUE(w().spinOnce()) << where << ": the cabinet did not come to rest after spin " << i;
      w().run(1.0);  // counts of level-ups and the like end too
      expectMeterShowsTheStore(where + ", spin " + std::to_string(i));
    }
  }

  ScratchDir dir_{"faults"};
  LogRelay relay_;
  std::shared_ptr<SqliteStore> disk_;
  std::shared_ptr<RecordingStore> recorder_;
  std::unique_ptr<World> world_;
};

TEST_F(DiskGame, ALockedDatabaseFailsTheSetsAndTheGamePlaysOnAfterwards) {
  start({.busyTimeout = 20ms});
  ASSERT_TRUE(w().launch());
  ASSERT_TRUE(w().enterMachine(1));
  spins(2, "before the lock");
  EXPECT_EQ(recorder_->failures(), 0);

  {
    // Another process takes the write lock and holds it while the player spins.
    RawDb other(storeFile(dir_.path));
    other.exec("BEGIN IMMEDIATE");
    spins(3, "while locked");
    EXPECT_GT(recorder_->failures(), 0);
    EXPECT_TRUE(w().logHas("could not save \"balance\"")) << "no clear line for the lost write";
    EXPECT_TRUE(w().logHas("locked"));
    EXPECT_TRUE(w().logHas("spin refused: the bet could not be stored"));
    expectStoreHoldsTheLastStored(*disk_, "while locked");
    other.exec("ROLLBACK");
  }

  const int failed = recorder_->failures();
  spins(3, "after the lock");
  EXPECT_EQ(recorder_->failures(), failed) << "sets still fail once the lock is gone";
  EXPECT_EQ(w().sceneName(), "machine1");
  expectStoreHoldsTheLastStored(*disk_, "after the lock");
  expectReopenedIntact();
}

TEST_F(DiskGame, ABetThatCouldNotBeStoredPlaysNoSpin) {
  // The lock is held only while the spin button is tapped: the debit fails, the win's credit
  // later would land. A spin played on that bet would be free and its win real.
  const auto [draws, win] = machineOneWin();
  disk_ = SqliteStore::open(storeFile(dir_.path), relay_.fn(), {.busyTimeout = 20ms});
  recorder_ = std::make_shared<RecordingStore>(disk_);
  world_ = std::make_unique<World>(recorder_, 3, &relay_, draws);
  ASSERT_TRUE(w().launch());
  ASSERT_TRUE(w().enterMachine(1));
  const std::int32_t before = disk_->getInt(profile::kBalance);
  {
    RawDb other(storeFile(dir_.path));
    other.exec("BEGIN IMMEDIATE");
    w().tap("spinBtn");
    other.exec("ROLLBACK");
  }
  ASSERT_TRUE(w().runUntil([&] { return w().machineIdle(); }, 10));
  w().run(1.5);
  const std::int32_t after = disk_->getInt(profile::kBalance);
  EXPECT_NE(after, before + win) << "a spin whose bet was never stored paid its win";
  EXPECT_TRUE(after == before || after == before - 3 + win) << after;
  expectMeterShowsTheStore("after the spin");
  // The game plays on: the next spin is stored as usual.
  ASSERT_TRUE(w().spinOnce());
  w().run(1.5);
  expectMeterShowsTheStore("after the next spin");
  expectReopenedIntact();
}

TEST_F(DiskGame, AReadOnlyStoreSavesNothingAndShowsOnlyWhatIsStored) {
  start({.readOnly = true});
  EXPECT_TRUE(w().logHas("read-only; changes will not be saved")) << "no line says the store is read-only";
  ASSERT_TRUE(w().launch());
  // The hourly bonus is collectable (never collected): its time and its credits cannot be saved.
  collectHourlyBonus();
  w().run(2);
  expectMeterShowsTheStore("lobby after the bonus");
  ASSERT_TRUE(w().enterMachine(1));
  spins(3, "read-only");
  EXPECT_GT(recorder_->failures(), 0);
  EXPECT_EQ(recorder_->successes(), 0);
  EXPECT_TRUE(w().logHas("spin refused: the bet could not be stored"));
  EXPECT_TRUE(w().logHas("could not save \"balance\""));
  EXPECT_EQ(disk_->getInt(profile::kBalance), 20000);
  expectReopenedIntact();
}

TEST_F(DiskGame, AFullDatabaseKeepsWhatWasStoredAndTheGamePlaysOn) {
  // Fill the pages the file has, then forbid it to grow: new keys and growing rows no longer fit.
  std::int64_t pages = 0;
  {
    RawDb raw(storeFile(dir_.path));
    pages = std::stoll(raw.scalar("PRAGMA page_count"));
    raw.exec("PRAGMA max_page_count = " + std::to_string(pages));
    for (int i = 0; raw.tryExec("INSERT INTO kv VALUES('filler" + std::to_string(i) + "', 2, NULL, 'x')") == SQLITE_OK; ++i) {
    }
  }
  start({.maxPageCount = pages});
  ASSERT_TRUE(w().launch());
  // Collecting the hourly bonus stores its first "bonusOldTime": a new key, which cannot fit.
  collectHourlyBonus();
  w().run(2);
  EXPECT_TRUE(w().logHas("could not save \"bonusOldTime\"")) << "no clear line for the lost write";
  EXPECT_TRUE(w().logHas("full"));
  expectMeterShowsTheStore("lobby after the bonus");
  ASSERT_TRUE(w().enterMachine(1));
  spins(26, "full");
  // The 25th spin brings the box game, whose multiplier is a new key too.
  Object* box = w().tryFind("openBox");
  ASSERT_NE(box, nullptr) << "no box game after 25 spins";
  w().tap(*box);
  w().run(0.5);
  EXPECT_TRUE(w().logHas("could not save \"multiBoxVal\""));
  w().tap("closeMiniGame");
  w().run(0.5);
  spins(2, "after the box game");
  EXPECT_GT(recorder_->failures(), 0);
  expectStoreHoldsTheLastStored(*disk_, "full");
  expectReopenedIntact();
}

TEST_F(DiskGame, AWinStoredWhileTheDiskRefusesWritesIsOwedUntilItCan) {
  auto& vfs = testing::FaultVfs::get();
  winWhileTheStoreFails([&] { vfs.set(testing::FaultVfs::Fault::writeError); },
                        [&] { vfs.set(testing::FaultVfs::Fault::none); }, "the disk reported an error");
}

TEST_F(DiskGame, AWinStoredWhileTheDiskRefusesItsSyncIsOwedUntilItCan) {
  auto& vfs = testing::FaultVfs::get();
  winWhileTheStoreFails([&] { vfs.set(testing::FaultVfs::Fault::syncError); },
                        [&] { vfs.set(testing::FaultVfs::Fault::none); }, "sync failed");
}

TEST_F(DiskGame, AWinStoredWhileAnotherProgramHoldsTheLockForSecondsIsOwedUntilItCan) {
  std::unique_ptr<RawDb> other;
  winWhileTheStoreFails(
      [&] {
        other = std::make_unique<RawDb>(storeFile(dir_.path));
        other->exec("BEGIN IMMEDIATE");
      },
      [&] { other.reset(); }, "locked by another program");
}

TEST_F(DiskGame, AFolderRemovedUnderTheGameIsNoticedAndWhatItOwesIsKept) {
  const auto [draws, win] = machineOneWin();
  start({}, 3, draws);
  ASSERT_TRUE(w().launch());
  ASSERT_TRUE(w().enterMachine(1));
  w().tap("spinBtn");
  ASSERT_TRUE(w().runUntil([&] { return w().cab().countPending(); }, 10));
  const std::int32_t before = disk_->getInt(profile::kBalance);
  const int successes = recorder_->successes();
  fs::remove_all(dir_.path);
  ASSERT_TRUE(w().runUntil([&] { return w().machineIdle(); }, 10));
  w().run(2);
  EXPECT_EQ(recorder_->successes(), successes) << "a write into the removed file was reported stored";
  EXPECT_EQ(profile::wallet(w().rt()).owed(), win);
  EXPECT_EQ(w().find("creditText").text().value, formatN0(std::int64_t{before} + win));
  EXPECT_NE(warning().find("was the profile's folder removed?"), std::string::npos) << warning();
  // The win and the spin's row it pays, in one change.
  EXPECT_TRUE(w().logHas("could not save \"balance\" = " + std::to_string(before + win) + ", \"spin\" = "));
  EXPECT_TRUE(w().logHas(" to " + storeFile(dir_.path).string()));
  EXPECT_FALSE(profile::wallet(w().rt()).settle()) << "nothing can be stored where the file was";
}

// --- A small file system that fills up ---------------------------------------------------------

// Runs `body` in a child process with a tmpfs of `kib` KiB mounted at `at` in a mount namespace
// of its own (so nothing outlives the child). Returns the child's failures, one a line; nullopt
// when this machine cannot mount one (not root, or no namespaces).
std::optional<std::string> onSmallFileSystem(const fs::path& at, int kib,
                                             const std::function<void(std::vector<std::string>&)>& body) {
  const fs::path report = at.string() + ".report";
  fs::create_directories(at);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", at.c_str(), "tmpfs", 0, ("size=" + std::to_string(kib) + "k").c_str()) != 0)
      ::_exit(3);
    std::vector<std::string> failures;
    try {
      body(failures);
    } catch (const std::exception& e) {
      failures.push_back(std::string("threw: ") + e.what());
    }
    std::ofstream out(report);
    for (const auto& f : failures) out << f << "\n";
    out.close();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 3) return std::nullopt;
  return testing::slurp(report);
}

// Fills the file system at `dir` to the last byte.
void fill(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  const std::string block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, "f", 1) > 0) {
  }
  ::close(fd);
}

TEST(SmallFileSystem, TheGameSavesUntilTheDiskIsFullAndReadsAndCatchesUpOnAFullOne) {
  ScratchDir scratch("smallfs");
  const fs::path data = scratch.path / "data";
  auto failures = onSmallFileSystem(data, 512, [&](std::vector<std::string>& failed) {
    auto check = [&](bool ok, const std::string& what) {
      if (!ok) failed.push_back(what);
    };
    LogRelay relay;
    {
      auto setup = SqliteStore::open(storeFile(data), {});
      profile::applyFirstRunDefaults(*setup);
    }
    auto disk = std::shared_ptr<SqliteStore>(SqliteStore::open(storeFile(data), relay.fn()));
    auto recorder = std::make_shared<RecordingStore>(disk);
    // The same winning spin again and again: no wheel to stop at.
    std::vector<std::int32_t> draws;
    for (int i = 0; i < 80; ++i) {
      const auto one = machineOneWin().first;
      draws.insert(draws.end(), one.begin(), one.end());
    }
    World w(recorder, 11, &relay, draws);
    check(w.launch() && w.enterMachine(1), "the game did not reach machine1");
    // Far more commits than fit half a megabyte of log: the log must be folded back as it goes.
    for (int i = 0; i < 60; ++i) check(w.spinOnce(), "spin " + std::to_string(i) + " did not end");
    w.run(1.5);
    check(recorder->failures() == 0, std::to_string(recorder->failures()) + " writes failed on a disk with room");
    const auto wal = fs::file_size(data / "profile.sqlite3-wal");
    check(wal < 128 * 1024, "the log grew to " + std::to_string(wal) + " bytes");

    // The disk fills up to the last byte: the log keeps the room it has, so the game saves on.
    fill(data / "filler");
    for (int i = 0; i < 10; ++i) check(w.spinOnce(), "spin on a full disk " + std::to_string(i) + " did not end");
    w.run(1.5);
    check(recorder->failures() == 0, "a full disk stopped the saving although the log had its room");

    // The log's room taken too, while a win is counted: the win is owed, the game still reads,
    // and the win reaches the store once there is room again.
    w.tap("spinBtn");
    check(w.runUntil([&] { return w.cab().countPending(); }, 10), "no count began");
    RawDb(storeFile(data)).exec("PRAGMA wal_checkpoint(TRUNCATE)");
    fill(data / "filler2");
    check(w.runUntil([&] { return w.machineIdle(); }, 10), "the spin on a full disk did not end");
    w.run(1.5);
    const std::int64_t owed = profile::wallet(w.rt()).owed();
    check(owed > 0, "the win was stored on a disk without room, or lost");
    check(w.logHas("the disk is full"), "no line says the disk is full");
    check(!w.logHas("leaderboard"), "a full disk was blamed on the leaderboard");
    const auto show = testing::runVelmora({"profile", "show", "--data-dir", data.string()});
    check(show.status == 0 && show.out.find("balance = ") != std::string::npos,
          "profile show on a full disk: " + std::to_string(show.status) + " " + show.err);
    fs::remove(data / "filler");
    fs::remove(data / "filler2");
    w.run(1.2);
    check(!profile::wallet(w.rt()).owes(), "what was owed (" + std::to_string(owed) + ") did not reach the store");
    check(w.find("creditText").text().value == formatN0(std::int64_t{disk->getInt(profile::kBalance)}),
          "the meter shows " + w.find("creditText").text().value + " with nothing owed");
    check(disk->integrityOk(), "the store is not sound");

    // A profile whose other tables are still to be made, on a full disk: the game names the
    // profile and the full disk, not a table of its own.
    const fs::path other = data / "other";
    fs::create_directories(other);
    SqliteStore::open(storeFile(other), {})->setInt(profile::kBalance, 5);
    fill(data / "filler3");
    const auto play = testing::runVelmora({"--headless", "--script", "-", "--data-dir", other.string()}, "wait 1\n");
    check(play.status == 1, "a game on a full disk with nothing made yet: status " + std::to_string(play.status));
    check(play.err.rfind("velmora: the profile", 0) == 0 && play.err.find(other.string()) != std::string::npos &&
              play.err.find("the disk is full") != std::string::npos,
          "the message does not name the profile and the full disk: " + play.err);
  });
  if (!failures) GTEST_SKIP() << "this machine cannot mount a small file system here";
  EXPECT_EQ(*failures, "");
}

// --- The executable on a data directory it cannot write -------------------------------------

struct Run {
  int status = -1;
  std::string out, err;
};

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

constexpr uid_t kNobody = 65534;

// Runs velmora as a user whom permissions bind: "nobody" when the tests run as root (root writes
// through any mode), else the current user. No value when that user cannot run the binary.
std::optional<Run> runUnprivileged(const std::vector<std::string>& args, const fs::path& io) {
  const fs::path out = io / "out", err = io / "err";
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int n = ::open("/dev/null", O_RDONLY);
    if (o < 0 || e < 0 || n < 0 || ::dup2(n, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0) ::_exit(125);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(126);
    if (::access(VELMORA_BINARY, X_OK) != 0) ::_exit(126);
    std::vector<std::string> all = {VELMORA_BINARY};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 126) return std::nullopt;
  Run r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

class UnwritableDataDir : public ::testing::Test {
 protected:
  void SetUp() override {
    script_ = dir_.path / "spin.txt";
    std::ofstream(script_) << "tap spinBtn\nwait 3\nquit\n";
    fs::permissions(dir_.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(script_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
  }
  std::vector<std::string> play(const fs::path& data) {
    return {"--headless", "--script", script_.string(), "--scene", "machine1", "--data-dir", data.string()};
  }
  // Mode bits that take write access from the unprivileged runner (root's files are not its own).
  static void withoutWrite(const fs::path& p, bool directory) {
    auto perms = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    if (directory) perms |= fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(p, perms);
  }
  static void giveToRunner(const fs::path& p) {
    if (::geteuid() == 0 && ::chown(p.c_str(), kNobody, static_cast<gid_t>(-1)) != 0) FAIL() << "chown " << p;
  }

  ScratchDir dir_{"unwritable"};
  fs::path script_;
};

TEST_F(UnwritableDataDir, TheGameNamesTheDirectoryAndDoesNotStart) {
  const fs::path data = dir_.path / "data";
  fs::create_directories(data);
  withoutWrite(data, true);
  auto r = runUnprivileged(play(data), dir_.path);
  if (!r) GTEST_SKIP() << "the unprivileged user cannot run " << VELMORA_BINARY;
  EXPECT_EQ(r->status, 1);
  EXPECT_NE(r->err.find(data.string()), std::string::npos) << r->err;
  EXPECT_NE(r->err.find("cannot be written"), std::string::npos) << r->err;
  EXPECT_EQ(r->out.find("-- scene"), std::string::npos) << "the game started:\n" << r->out;
}

TEST_F(UnwritableDataDir, AReadOnlyStoreFileIsNamedAndTheGameDoesNotStart) {
  const fs::path data = dir_.path / "data";
  fs::create_directories(data);
  {
    auto store = SqliteStore::open(storeFile(data), {});
    profile::applyFirstRunDefaults(*store);
    store->setInt(profile::kBalance, 777);
  }
  giveToRunner(data);  // the directory is writable, the file is not
  withoutWrite(storeFile(data), false);
  auto r = runUnprivileged(play(data), dir_.path);
  if (!r) GTEST_SKIP() << "the unprivileged user cannot run " << VELMORA_BINARY;
  EXPECT_EQ(r->status, 1);
  EXPECT_NE(r->err.find(storeFile(data).string()), std::string::npos) << r->err;
  EXPECT_NE(r->err.find("read-only"), std::string::npos) << r->err;
  EXPECT_EQ(r->out.find("-- scene"), std::string::npos) << "the game started:\n" << r->out;
  fs::permissions(storeFile(data), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(SqliteStore::open(storeFile(data), {})->getInt(profile::kBalance), 777);
}

TEST_F(UnwritableDataDir, TheProfileToolStillReadsAFolderItCannotWrite) {
  const fs::path data = dir_.path / "data";
  fs::create_directories(data);
  {
    auto store = SqliteStore::open(storeFile(data), {});
    profile::applyFirstRunDefaults(*store);
    store->setInt(profile::kBalance, 777);
  }
  withoutWrite(data, true);
  auto show = runUnprivileged({"profile", "show", "--data-dir", data.string()}, dir_.path);
  if (!show) GTEST_SKIP() << "the unprivileged user cannot run " << VELMORA_BINARY;
  EXPECT_EQ(show->status, 0) << show->err;
  EXPECT_NE(show->out.find("balance = 777"), std::string::npos) << show->out << show->err;
  auto get = runUnprivileged({"profile", "get", "levelNumber", "--data-dir", data.string()}, dir_.path);
  EXPECT_EQ(get->out, "1\n") << get->err;
  auto set = runUnprivileged({"profile", "set", "balance", "5", "--data-dir", data.string()}, dir_.path);
  EXPECT_EQ(set->status, 1);
  EXPECT_NE(set->err.find("the profile's folder " + data.string() + " cannot be written: permission denied"),
            std::string::npos)
      << set->err;
}

}  // namespace
}  // namespace velmora::robust
