// The game-services layer: delayed sign-in and score answers, the leaderboard screen, the local board.
#include "platform/game_services.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/runtime.h"
#include "platform/sqlite_db.h"

namespace velmora {

namespace {

// Seconds by which an answer may be early and still count as due, so that rounding in summed frame
// times does not cost it a frame: one due at 10.5 is delivered at 10.4999999995.
constexpr double kDueSlack = 1e-9;

}  // namespace

SignInMode parseSignInMode(std::string_view word) {
  if (word == "ok") return SignInMode::Ok;
  if (word == "fail") return SignInMode::Fail;
  throw std::invalid_argument("unknown sign-in mode \"" + std::string(word) + "\" (ok or fail)");
}

// --- the local board ----------------------------------------------------------------------------

LocalLeaderboard::LocalLeaderboard(const std::string& path, LogFn log) {
  const bool inMemory = path == ":memory:";
  const std::string what = inMemory ? "the leaderboard in memory" : "the profile " + path;
  try {
    db_ = std::make_unique<sqlite::Database>(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, what);
    // The store's connection may hold the write lock for a moment; wait for it as the store does.
    db_->setBusyTimeout(std::chrono::milliseconds(100));
    // SQLite has no write-ahead log for a database in memory, so only a file is switched to it.
    if (!inMemory) db_->useBoundedWal();
    // This must come before the CREATE below: IF NOT EXISTS would accept a table of any layout
    // under this name, and the later statements would then fail on its columns.
    if (sqlite::tableState(*db_, "leaderboard_scores", {"entry", "leaderboard_id", "player", "score", "reported_utc"}) ==
        sqlite::TableState::odd) {
      const std::string aside = sqlite::moveAside(*db_, "leaderboard_scores", sqlite::utcStamp());
      if (log) log("leaderboard: table leaderboard_scores in " + path + " is not ours; moved it aside to " + aside);
    }
    // Entry numbers grow with every report, so the higher one of a tie is the newer.
    db_->exec(
        "CREATE TABLE IF NOT EXISTS leaderboard_scores ("
        " entry INTEGER PRIMARY KEY AUTOINCREMENT,"
        " leaderboard_id TEXT NOT NULL,"
        " player TEXT NOT NULL,"
        " score INTEGER NOT NULL,"
        " reported_utc INTEGER NOT NULL);"
        "CREATE INDEX IF NOT EXISTS leaderboard_scores_rank"
        " ON leaderboard_scores (leaderboard_id, score DESC, entry DESC)");
  } catch (const sqlite::Error& e) {
    // The profile is what cannot be used (the disk full, a lock): said first, the table after.
    throw std::runtime_error(what + " cannot be used: " + sqlite::describe(e.code()) + " (at its leaderboard table" +
                             ((e.code() & 0xff) == SQLITE_ERROR ? std::string(": ") + e.what() : std::string()) + ")");
  }
}

// Defined here because the header only declares sqlite::Database, and unique_ptr needs the
// complete type to delete it.
LocalLeaderboard::~LocalLeaderboard() = default;

bool LocalLeaderboard::report(const std::string& leaderboardId, const std::string& player, std::int64_t score,
                              std::int64_t utc) {
  try {
    // The insert and the pruning share one transaction, so the commit makes both take effect
    // together.
    sqlite::Transaction t(*db_);
    db_->prepare("INSERT INTO leaderboard_scores (leaderboard_id, player, score, reported_utc) VALUES (?1, ?2, ?3, ?4)")
        .bind(1, leaderboardId)
        .bind(2, player)
        .bind(3, score)
        .bind(4, utc)
        .run();
    // Keeps the best kKeep rows of this board alone. With 100 rows held, a new score equal to the
    // lowest pushes out the oldest row of that score, while a still lower one is deleted right
    // after its insert and the report still returns true.
    db_->prepare(
           "DELETE FROM leaderboard_scores WHERE leaderboard_id = ?1 AND entry NOT IN"
           " (SELECT entry FROM leaderboard_scores WHERE leaderboard_id = ?1"
           "  ORDER BY score DESC, entry DESC LIMIT ?2)")
        .bind(1, leaderboardId)
        .bind(2, std::int64_t{kKeep})
        .run();
    t.commit();
    return true;
  } catch (const sqlite::Error& e) {
    lastError_ = db_->what() + ": " + sqlite::describe(e.code());
    return false;
  }
}

std::vector<LeaderboardEntry> LocalLeaderboard::top(const std::string& leaderboardId, int limit) const {
  std::vector<LeaderboardEntry> out;
  try {
    sqlite::Statement select = db_->prepare(
        "SELECT player, score, reported_utc FROM leaderboard_scores WHERE leaderboard_id = ?1"
        " ORDER BY score DESC, entry DESC LIMIT ?2");
    // SQLite reads a negative LIMIT as no limit, so a limit of -1 is turned into 0 and gives no
    // rows.
    select.bind(1, leaderboardId).bind(2, std::int64_t{std::max(limit, 0)});
    while (select.step()) out.push_back({select.text(0), select.integer(1), select.integer(2)});
  } catch (const sqlite::Error& e) {
    lastError_ = db_->what() + ": " + sqlite::describe(e.code());
  }
  // After an error this holds the rows read before it, perhaps none. Success does not clear
  // lastError_, so an old message there says nothing about this call.
  return out;
}

// --- the service -------------------------------------------------------------------------------

GameServices::GameServices(Runtime& runtime, std::unique_ptr<LocalLeaderboard> board, GameServicesOptions options)
    : runtime_(runtime), board_(std::move(board)), options_(std::move(options)) {
  if (!board_) board_ = LocalLeaderboard::inMemory();
}

std::shared_ptr<GameServices> GameServices::install(Runtime& runtime, std::unique_ptr<LocalLeaderboard> board,
                                                    GameServicesOptions options) {
  auto services = std::make_shared<GameServices>(runtime, std::move(board), std::move(options));
  runtime.provide<GameServices>(services);
  // As the ad network's pump: a test of the count in place of a lock() in every frame.
  std::weak_ptr<GameServices> weak = services;
  // The raw pointer is used only after the weak one proves not expired. The callbacks hold no
  // owning reference, so they do not keep the services alive.
  GameServices* raw = services.get();
  runtime.addServicePump(
      // Most frames no answer is pending: no call.
      [weak, raw](const Clocks& clocks) {
        if (!weak.expired() && !raw->answers_.empty()) raw->pump(clocks.game);
      },
      [weak, raw](const Clocks&) {
        // Reports when pump() next has work; infinity means that no answer is waiting.
        return weak.expired() || raw->answers_.empty() ? std::numeric_limits<double>::infinity() : raw->nextDueTime();
      });
  return services;
}

void GameServices::initialize(const ClientConfiguration&) { initialized_ = true; }
void GameServices::activate() { active_ = true; }

void GameServices::later(double delay, std::function<void()> run) {
  // The order number settles ties: two calls at game time 10 with a delay of 0.5 both fall due at
  // 10.5 and are answered in call order.
  answers_.push_back({runtime_.gameTime() + delay, nextOrder_++, std::move(run)});
}

void GameServices::authenticate(std::function<void(bool)> done) {
  later(options_.answerDelay, [this, done = std::move(done)] {
    bool success = options_.signIn == SignInMode::Ok;
    // Set before done runs, so the callback may report a score or open the leaderboard at once. A
    // failed attempt leaves an earlier sign-in standing.
    if (success) signedIn_ = true;
    if (done) done(success);
  });
}

void GameServices::reportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
  // Recorded now, so that a scene change before the answer loses nothing; answered later.
  bool recorded = false;
  // The sign-in state counts at the moment of the call: a score reported while the sign-in answer
  // is still pending is not recorded, and done later hears false.
  if (signedIn_ && !leaderboardId.empty()) {
    recorded = board_->report(leaderboardId, options_.playerName, score, runtime_.wallClock().now().utcSeconds);
    if (!recorded) runtime_.writeLog("leaderboard: score not recorded: " + board_->lastError());
  }
  later(options_.answerDelay, [recorded, done = std::move(done)] {
    if (done) done(recorded);
  });
}

void GameServices::showLeaderboardUI(const std::string& leaderboardId) {
  if (!signedIn_ || screenShown_) return;
  screenShown_ = true;
  screenId_ = leaderboardId;
  // Each opening gets its own stamp, so a leftover timer cannot close a later screen. With a 2 s
  // auto-close, a screen opened at 10, closed at 11 and reopened at 11.5 ignores the timer due at
  // 12 and closes at 13.5.
  std::uint64_t stamp = ++screenStamp_;
  runtime_.queueFocus(false);
  if (options_.screenAutoClose) {
    later(*options_.screenAutoClose, [this, stamp] {
      if (screenShown_ && screenStamp_ == stamp) closeLeaderboardUI();
    });
  }
}

void GameServices::closeLeaderboardUI() {
  // Without this test a second close, by a script or a timer, would queue the focus gain again.
  if (!screenShown_) return;
  screenShown_ = false;
  runtime_.queueFocus(true);
}

std::vector<LeaderboardEntry> GameServices::screenEntries(int limit) const {
  // Depends on the identifier, not on the screen showing: closing keeps screenId_, so the last
  // board can still be listed.
  if (screenId_.empty()) return {};
  return board_->top(screenId_, limit);
}

bool GameServices::handleScriptCommand(const std::string& words) {
  std::istringstream in(words);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  if (!w.empty() && w[0] == "leaderboard") w.erase(w.begin());
  if (w.size() != 1 || w[0] != "close") return false;
  // The command was understood even with no screen open, so this only logs and the result is still
  // true; the close below then does nothing.
  if (!screenShown_) runtime_.writeLog("leaderboard: no screen open");
  closeLeaderboardUI();
  return true;
}

double GameServices::nextDueTime() const {
  double t = std::numeric_limits<double>::infinity();
  for (const Answer& a : answers_) t = std::min(t, a.due);
  return t;
}

void GameServices::pump(double gameTime) {
  // The earliest answer is searched for afresh on each pass, because a callback may queue more;
  // one that is already due is delivered in this same call.
  for (;;) {
    auto due = std::min_element(answers_.begin(), answers_.end(), [](const Answer& a, const Answer& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (due == answers_.end() || due->due > gameTime + kDueSlack) break;
    // Moved out and erased before it runs: the callback may call later(), and growing answers_
    // would invalidate the iterator and move the function being run.
    auto run = std::move(due->run);
    answers_.erase(due);
    run();
  }
}

}  // namespace velmora
