// The end of a run: a signal mid-count stores the count, and credits still owed are stored or
// reported in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>

#include "app/end_on_signals.h"
#include "app/play.h"
#include "platform/headless/script.h"
#include "platform/number_format.h"
#include "profile/wallet.h"
#include "robust_world.h"

namespace velmora::robust {
namespace {

// A headless game on a disk profile in machine1 whose first spin wins, as `velmora --headless` builds it.
struct DiskRun {
  // Members are destroyed in reverse order, so the game and its store are gone before this folder
  // object is.
  ScratchDir dir{"endofrun"};
  // The draws that make the first spin win, and the credits that spin pays.
  std::pair<std::vector<std::int32_t>, std::int32_t> win = machineOneWin();
  PlayOptions options;
  Game game;
  std::ostringstream out, err;

  DiskRun() {
    options.game.headless = true;
    options.game.dataDir = dir.path;
    options.game.draws = win.first;
    options.game.scene = "machine1";
    options.game.seed = 1;
    options.script = "test";
    game = makeGame(options.game);
  }
  KeyValueStore& store() { return *game.store; }
  // Null until a scene with a machine is up. Looked up anew each time, so no pointer is held
  // across a scene change.
  cabinet* cab() {
    Scene* scene = game.runtime->scene();
    Object* m = scene ? scene->find("machine") : nullptr;
    return m ? m->getComponent<cabinet>() : nullptr;
  }
  int run(const std::string& script, std::function<void()> afterFrame) {
    ScriptHooks hooks;
    hooks.afterFrame = std::move(afterFrame);
    return runScript(game, options, parseScript(script), hooks, out, err);
  }
};

TEST(EndOfRun, ASignalDuringACountStoresTheCountThenEnds) {
  DiskRun r;
  // Must exist before the run: with no handler set, the raise below would kill the test process
  // itself.
  EndOnSignals signals(*r.game.runtime);
  // Balances read here are not negative, so -1 means the count has not been seen; it also keeps
  // the signal to one raise.
  std::int32_t beforeWin = -1;
  // The wait is far longer than the 100 seconds of game time allowed below, so a run that ignores
  // the signal is noticed.
  const int status = r.run("tap spinBtn\nwait 100000\n", [&] {
    cabinet* c = r.cab();
    if (beforeWin < 0 && c && c->countPending()) {
      // The bet is already off this balance and the win not yet on it, so the final balance must
      // be exactly this plus the win.
      beforeWin = r.store().getInt(profile::kBalance);
      std::raise(SIGTERM);  // as `kill` would, with the win counted but not yet stored
    }
  });
  EXPECT_EQ(status, 0);
  ASSERT_GE(beforeWin, 0) << "the spin never reached its count";
  EXPECT_EQ(finishGame(r.game, r.err), 0) << r.err.str();
  EXPECT_EQ(EndOnSignals::status(), 128 + SIGTERM);
  EXPECT_LT(r.game.runtime->gameTime(), 100) << "the run went on after the signal";
  EXPECT_EQ(r.store().getInt(profile::kBalance), beforeWin + r.win.second) << "the count under way was lost";
}

TEST(EndOfRun, CreditsStillOwedAtTheEndAreStoredOrReportedInOneLine) {
  DiskRun r;
  std::unique_ptr<RawDb> other;
  std::int32_t beforeWin = -1;
  bool warned = false;
  r.run("tap spinBtn\nwait 4\n", [&] {
    cabinet* c = r.cab();
    if (!other && c && c->countPending()) {
      beforeWin = r.store().getInt(profile::kBalance);
      // Another program takes the write lock while the win is counted, and keeps it.
      other = std::make_unique<RawDb>(storeFile(r.dir.path));
      // IMMEDIATE takes SQLite's write lock at once; a plain BEGIN would take none until its first
      // statement.
      other->exec("BEGIN IMMEDIATE");
    }
    if (Object* panel = r.game.runtime->scene()->find("saveWarningPanel"))
      warned = warned || (panel->shownInHierarchy() && panel->findChild("saveWarningText")->text().value.find("cannot save") != std::string::npos);
  });
  ASSERT_TRUE(other) << "the spin never reached its count";
  EXPECT_TRUE(warned) << "the player was not told on screen that the game cannot save";
  // The wallet counts the owed win, while the store, read further down, still lacks it.
  EXPECT_EQ(profile::wallet(*r.game.runtime).balance(), beforeWin + r.win.second) << "the meter lost the win";

  // The other connection still holds the lock, so this last attempt to store fails and the status
  // is 1.
  EXPECT_EQ(finishGame(r.game, r.err), 1);
  const std::string report = r.err.str();
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
  EXPECT_NE(report.find(formatN0(std::int64_t{r.win.second}) + " credits won in this game could not be saved to the profile " +
                        storeFile(r.dir.path).string()),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("locked by another program"), std::string::npos) << report;
  EXPECT_EQ(r.store().getInt(profile::kBalance), beforeWin);

  // With the lock released, a second finish of the same game must store what the first could not.
  other->exec("ROLLBACK");
  r.err.str("");
  EXPECT_EQ(finishGame(r.game, r.err), 0) << r.err.str();
  EXPECT_EQ(r.store().getInt(profile::kBalance), beforeWin + r.win.second) << "the owed win was not stored at the end";
}

}  // namespace
}  // namespace velmora::robust
