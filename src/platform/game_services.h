// Our game-services layer in the SDK's place: sign-in, score reports and the leaderboard screen.
//
// The leaderboard is local, kept in the game's database file.
//
// Timing contract:
// - Sign-in and score-report answers arrive `answerDelay` seconds of game time after the call,
//   delivered by pump() at the start of a frame's input step (install() registers it); never
//   inside the call.
// - Opening the leaderboard screen takes the application's focus (queued at once); closing it
//   gives the focus back through runtime.queueFocus(true). With `screenAutoClose` set (headless
//   runs) the screen closes by itself that many seconds of game time after it opened; a script
//   or the window closes it with closeLeaderboardUI().
// - Sign-in lasts for the life of the process: every launch starts signed out, as the game
//   never signs in silently.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

namespace sqlite {
class Database;
}

class Runtime;

enum class SignInMode { Ok, Fail };

// "ok" or "fail"; throws std::invalid_argument naming the word otherwise.
SignInMode parseSignInMode(std::string_view word);

struct LeaderboardEntry {
  std::string player;
  std::int64_t score = 0;
  std::int64_t reportedUtc = 0;  // seconds since 1970 UTC
};

// The local board: every reported score in table leaderboard_scores of an SQLite file (the
// store's own file, through a connection of its own), ranked best first, newest first on ties,
// pruned to the best kKeep per board. WAL mode; every statement binds its values. A table of
// that name of another layout (or a view in its place) is moved aside, rows kept, and a fresh
// one made, so that the file's credits stay in play.
class LocalLeaderboard {
 public:
  static constexpr int kKeep = 100;
  using LogFn = std::function<void(const std::string&)>;

  // Opens or creates the table in the database file at `path` (":memory:" for a private
  // in-memory database). Throws std::runtime_error naming the profile and what is wrong when
  // it cannot be used.
  explicit LocalLeaderboard(const std::string& path, LogFn log = {});
  static std::unique_ptr<LocalLeaderboard> inMemory() { return std::make_unique<LocalLeaderboard>(":memory:"); }
  ~LocalLeaderboard();
  LocalLeaderboard(const LocalLeaderboard&) = delete;
  LocalLeaderboard& operator=(const LocalLeaderboard&) = delete;

  // Returns false, with the reason in lastError(), when the write failed; nothing stored is lost.
  bool report(const std::string& leaderboardId, const std::string& player, std::int64_t score, std::int64_t utc);
  std::vector<LeaderboardEntry> top(const std::string& leaderboardId, int limit) const;
  const std::string& lastError() const { return lastError_; }

 private:
  std::unique_ptr<sqlite::Database> db_;
  mutable std::string lastError_;
};

struct GameServicesOptions {
  SignInMode signIn = SignInMode::Ok;
  double answerDelay = 0.5;
  // Headless: the screen closes itself after 2 s of game time. The window sets nullopt.
  std::optional<double> screenAutoClose = 2.0;
  std::string playerName = "You";
};

class GameServices {
 public:
  // The client settings of the platform's service; the game leaves all at their defaults.
  struct ClientConfiguration {};

  GameServices(Runtime& runtime, std::unique_ptr<LocalLeaderboard> board, GameServicesOptions options = {});
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // Creates the layer, provides it as the runtime's GameServices service and pumps it each frame.
  static std::shared_ptr<GameServices> install(Runtime& runtime, std::unique_ptr<LocalLeaderboard> board,
                                               GameServicesOptions options = {});

  void initialize(const ClientConfiguration& config);
  bool initialized() const { return initialized_; }
  void activate();
  bool active() const { return active_; }

  bool isSignedIn() const { return signedIn_; }
  // Interactive sign-in; `done` hears the success flag later. Signing in while signed in succeeds.
  void authenticate(std::function<void(bool)> done);
  // Records the score on the local board for the leaderboard; `done` hears later whether it was
  // recorded (false when signed out, for an empty identifier or when the write failed).
  void reportScore(std::int64_t score, const std::string& leaderboardId, std::function<void(bool)> done);

  // The leaderboard screen (only while signed in; a second open while it shows does nothing).
  void showLeaderboardUI(const std::string& leaderboardId);
  void closeLeaderboardUI();
  bool leaderboardScreenShown() const { return screenShown_; }
  const std::string& screenLeaderboardId() const { return screenId_; }
  // What the screen lists: the board's best scores, best first, newest first on ties.
  std::vector<LeaderboardEntry> screenEntries(int limit = 10) const;
  // The local player's name on the board.
  const std::string& playerName() const { return options_.playerName; }

  // "leaderboard close" (or "close"): closes the screen at once. False for other words.
  bool handleScriptCommand(const std::string& words);

  void pump(double gameTime);
  // The game time at which the earliest answer waiting for pump() falls due (infinity when none).
  double nextDueTime() const;

  LocalLeaderboard& board() { return *board_; }

 private:
  struct Answer {
    double due;
    std::uint64_t order;
    std::function<void()> run;
  };
  void later(double delay, std::function<void()> run);

  Runtime& runtime_;
  std::unique_ptr<LocalLeaderboard> board_;
  GameServicesOptions options_;
  bool initialized_ = false;
  bool active_ = false;
  bool signedIn_ = false;
  bool screenShown_ = false;
  std::string screenId_;
  std::uint64_t screenStamp_ = 0;
  double now_ = 0;
  std::uint64_t nextOrder_ = 1;
  std::vector<Answer> answers_;
};

}  // namespace velmora
