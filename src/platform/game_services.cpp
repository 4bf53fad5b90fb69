// The game-services layer: delayed sign-in and score answers, the leaderboard screen, the local board.
#include "platform/game_services.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <sstream>
#include <stdexcept>

#include "platform/runtime.h"

namespace velmora {

namespace {

constexpr double kDueSlack = 1e-9;

// One prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return rc_ == SQLITE_OK && stmt_; }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int rc_ = SQLITE_ERROR;
};

}  // namespace

SignInMode parseSignInMode(std::string_view word) {
  if (word == "ok") return SignInMode::Ok;
  if (word == "fail") return SignInMode::Fail;
  throw std::invalid_argument("unknown sign-in mode \"" + std::string(word) + "\" (ok or fail)");
}

// --- the local board ----------------------------------------------------------------------------

LocalLeaderboard::LocalLeaderboard(const std::string& path) : path_(path) {
  int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("leaderboard: cannot open " + path + ": " + why);
  }
  // The store's connection may hold the write lock for a moment; wait for it as the store does.
  sqlite3_busy_timeout(db_, 3000);
  // Entry numbers grow with every report, so the higher one of a tie is the newer.
  bool ok = exec("PRAGMA journal_mode=WAL") && exec("PRAGMA synchronous=NORMAL") &&
            exec("CREATE TABLE IF NOT EXISTS leaderboard_scores ("
                 " entry INTEGER PRIMARY KEY AUTOINCREMENT,"
                 " leaderboard_id TEXT NOT NULL,"
                 " player TEXT NOT NULL,"
                 " score INTEGER NOT NULL,"
                 " reported_utc INTEGER NOT NULL)") &&
            exec("CREATE INDEX IF NOT EXISTS leaderboard_scores_rank"
                 " ON leaderboard_scores (leaderboard_id, score DESC, entry DESC)");
  if (!ok) {
    std::string why = lastError_;
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("leaderboard: cannot use " + path + ": " + why);
  }
}

LocalLeaderboard::~LocalLeaderboard() { sqlite3_close(db_); }

bool LocalLeaderboard::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  lastError_ = err ? err : sqlite3_errmsg(db_);
  sqlite3_free(err);
  return false;
}

bool LocalLeaderboard::report(const std::string& leaderboardId, const std::string& player, std::int64_t score,
                              std::int64_t utc) {
  if (!exec("BEGIN IMMEDIATE")) return false;
  bool ok = false;
  {
    Statement insert(db_,
                     "INSERT INTO leaderboard_scores (leaderboard_id, player, score, reported_utc)"
                     " VALUES (?1, ?2, ?3, ?4)");
    Statement prune(db_,
                    "DELETE FROM leaderboard_scores WHERE leaderboard_id = ?1 AND entry NOT IN"
                    " (SELECT entry FROM leaderboard_scores WHERE leaderboard_id = ?1"
                    "  ORDER BY score DESC, entry DESC LIMIT ?2)");
    if (insert.ok() && prune.ok()) {
      sqlite3_bind_text(insert.get(), 1, leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert.get(), 2, player.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(insert.get(), 3, score);
      sqlite3_bind_int64(insert.get(), 4, utc);
      sqlite3_bind_text(prune.get(), 1, leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(prune.get(), 2, kKeep);
      ok = sqlite3_step(insert.get()) == SQLITE_DONE && sqlite3_step(prune.get()) == SQLITE_DONE;
    }
    if (!ok) lastError_ = sqlite3_errmsg(db_);
  }
  if (ok && exec("COMMIT")) return true;
  std::string why = lastError_;
  exec("ROLLBACK");
  lastError_ = why;
  return false;
}

std::vector<LeaderboardEntry> LocalLeaderboard::top(const std::string& leaderboardId, int limit) const {
  std::vector<LeaderboardEntry> out;
  Statement select(db_,
                   "SELECT player, score, reported_utc FROM leaderboard_scores WHERE leaderboard_id = ?1"
                   " ORDER BY score DESC, entry DESC LIMIT ?2");
  if (!select.ok()) {
    lastError_ = sqlite3_errmsg(db_);
    return out;
  }
  sqlite3_bind_text(select.get(), 1, leaderboardId.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(select.get(), 2, std::max(limit, 0));
  while (sqlite3_step(select.get()) == SQLITE_ROW) {
    LeaderboardEntry e;
    if (auto* text = sqlite3_column_text(select.get(), 0)) e.player = reinterpret_cast<const char*>(text);
    e.score = sqlite3_column_int64(select.get(), 1);
    e.reportedUtc = sqlite3_column_int64(select.get(), 2);
    out.push_back(std::move(e));
  }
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
  std::weak_ptr<GameServices> weak = services;
  runtime.addServicePump(
      [weak](const Clocks& clocks) {
        if (auto s = weak.lock()) s->pump(clocks.game);
      },
      [weak](const Clocks&) {
        auto s = weak.lock();
        return s ? s->nextDueTime() : std::numeric_limits<double>::infinity();
      });
  return services;
}

void GameServices::initialize(const ClientConfiguration&) { initialized_ = true; }
void GameServices::activate() { active_ = true; }

void GameServices::later(double delay, std::function<void()> run) {
  answers_.push_back({runtime_.gameTime() + delay, nextOrder_++, std::move(run)});
}

void GameServices::authenticate(std::function<void(bool)> done) {
  later(options_.answerDelay, [this, done = std::move(done)] {
    bool success = options_.signIn == SignInMode::Ok;
    if (success) signedIn_ = true;
    if (done) done(success);
  });
}

void GameServices::reportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool)> done) {
  // Recorded now, so that a scene change before the answer loses nothing; answered later.
  bool recorded = false;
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
  std::uint64_t stamp = ++screenStamp_;
  runtime_.queueFocus(false);
  if (options_.screenAutoClose) {
    later(*options_.screenAutoClose, [this, stamp] {
      if (screenShown_ && screenStamp_ == stamp) closeLeaderboardUI();
    });
  }
}

void GameServices::closeLeaderboardUI() {
  if (!screenShown_) return;
  screenShown_ = false;
  runtime_.queueFocus(true);
}

std::vector<LeaderboardEntry> GameServices::screenEntries(int limit) const {
  if (screenId_.empty()) return {};
  return board_->top(screenId_, limit);
}

bool GameServices::handleScriptCommand(const std::string& words) {
  std::istringstream in(words);
  std::vector<std::string> w;
  for (std::string s; in >> s;) w.push_back(s);
  if (!w.empty() && w[0] == "leaderboard") w.erase(w.begin());
  if (w.size() != 1 || w[0] != "close") return false;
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
  for (;;) {
    auto due = std::min_element(answers_.begin(), answers_.end(), [](const Answer& a, const Answer& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (due == answers_.end() || due->due > gameTime + kDueSlack) break;
    auto run = std::move(due->run);
    answers_.erase(due);
    run();
  }
}

}  // namespace velmora
