// The game-services layer: the local board's ranking and file, delayed answers, the screen and focus.
#include "platform/game_services.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/sqlite_store.h"
#include "test_runtime.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("velmora-gs-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

std::vector<std::int64_t> scores(const std::vector<LeaderboardEntry>& entries) {
  std::vector<std::int64_t> out;
  for (auto& e : entries) out.push_back(e.score);
  return out;
}

TEST(LocalLeaderboardTest, RanksBestFirstAndNewestFirstOnTies) {
  auto board = LocalLeaderboard::inMemory();
  ASSERT_TRUE(board->report("lb", "a", 500, 10));
  ASSERT_TRUE(board->report("lb", "b", 900, 20));
  ASSERT_TRUE(board->report("lb", "c", 500, 30));
  ASSERT_TRUE(board->report("other", "d", 10000, 40));
  auto top = board->top("lb", 10);
  EXPECT_EQ(scores(top), (std::vector<std::int64_t>{900, 500, 500}));
  ASSERT_EQ(top.size(), 3u);
  EXPECT_EQ(top[1].player, "c") << "the newer of a tie first";
  EXPECT_EQ(top[1].reportedUtc, 30);
  EXPECT_EQ(scores(board->top("lb", 1)), (std::vector<std::int64_t>{900}));
  EXPECT_TRUE(board->top("lb", -3).empty());
}

TEST(LocalLeaderboardTest, KeepsOnlyTheBestScoresOfABoard) {
  auto board = LocalLeaderboard::inMemory();
  for (int i = 0; i < LocalLeaderboard::kKeep + 20; ++i) ASSERT_TRUE(board->report("lb", "p", i, i));
  auto top = board->top("lb", 1000);
  ASSERT_EQ(top.size(), static_cast<std::size_t>(LocalLeaderboard::kKeep));
  EXPECT_EQ(top.front().score, LocalLeaderboard::kKeep + 19);
  EXPECT_EQ(top.back().score, 20);
}

TEST(LocalLeaderboardTest, TextIsBoundNotSpliced) {
  auto board = LocalLeaderboard::inMemory();
  const std::string id = "x'); DROP TABLE leaderboard_scores; --";
  ASSERT_TRUE(board->report(id, "O'Brien", 42, 1));
  auto top = board->top(id, 5);
  ASSERT_EQ(top.size(), 1u);
  EXPECT_EQ(top[0].player, "O'Brien");
}

TEST(LocalLeaderboardTest, SharesTheStoreFileInWalModeAndSurvivesAReopen) {
  TempDir dir;
  fs::path file = dir.path / "profile.sqlite3";
  auto store = SqliteStore::open(file, {});
  ASSERT_TRUE(store->setInt("balance", 777));
  {
    LocalLeaderboard board(file.string());
    ASSERT_TRUE(board.report("lb", "You", 777, 5));
    ASSERT_TRUE(store->setInt("balance", 778)) << "the store still writes beside the board";
  }
  LocalLeaderboard again(file.string());
  EXPECT_EQ(scores(again.top("lb", 10)), (std::vector<std::int64_t>{777}));
  EXPECT_EQ(store->getInt("balance"), 778);
  EXPECT_TRUE(store->integrityOk());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(LocalLeaderboardTest, AnUnusablePathIsAClearError) {
  TempDir dir;
  try {
    LocalLeaderboard board((dir.path / "missing" / "dir" / "x.sqlite3").string());
    FAIL() << "opened a file in a directory that does not exist";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
  }
}

// Records the focus changes that reach the scene.
class focusRecorder : public Component {
 public:
  std::vector<bool> seen;
  void onFocus(bool hasFocus) override { seen.push_back(hasFocus); }
};

struct GameServicesTest : ::testing::Test {
  testing::TestRuntime t;
  focusRecorder* focus = nullptr;
  std::shared_ptr<GameServices> services;

  void install(GameServicesOptions options = {}) {
    t.rt().registerScene("s", [this](Scene& s) { focus = &s.root().addChild("f").addComponent<focusRecorder>(); });
    t.rt().loadSceneNow("s");
    services = GameServices::install(t.rt(), LocalLeaderboard::inMemory(), options);
    t.frame();
  }
  void signIn() {
    services->authenticate({});
    t.run(0.6);
    ASSERT_TRUE(services->isSignedIn());
  }
};

struct SignInCase {
  SignInMode mode;
  bool success;
};

class SignInTest : public GameServicesTest, public ::testing::WithParamInterface<SignInCase> {};

TEST_P(SignInTest, AnswersHalfASecondLater) {
  GameServicesOptions options;
  options.signIn = GetParam().mode;
  install(options);
  std::optional<bool> answer;
  services->authenticate([&](bool ok) { answer = ok; });
  t.run(0.45);
  EXPECT_FALSE(answer.has_value());
  t.run(0.1);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(*answer, GetParam().success);
  EXPECT_EQ(services->isSignedIn(), GetParam().success);
}

INSTANTIATE_TEST_SUITE_P(Modes, SignInTest,
                         ::testing::Values(SignInCase{SignInMode::Ok, true}, SignInCase{SignInMode::Fail, false}));

TEST_F(GameServicesTest, ScoresAreRecordedOnlyWhileSignedIn) {
  install();
  std::vector<bool> answers;
  services->reportScore(100, "lb", [&](bool ok) { answers.push_back(ok); });
  signIn();
  services->reportScore(200, "lb", [&](bool ok) { answers.push_back(ok); });
  services->reportScore(300, "", [&](bool ok) { answers.push_back(ok); });
  EXPECT_EQ(answers, (std::vector<bool>{false})) << "answers come later";
  t.run(0.6);
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(scores(services->board().top("lb", 10)), (std::vector<std::int64_t>{200}));
}

TEST_F(GameServicesTest, TheScreenTakesTheFocusAndGivesItBackAfterTwoSeconds) {
  install();
  services->showLeaderboardUI("lb");
  EXPECT_FALSE(services->leaderboardScreenShown()) << "signed out: no screen";
  signIn();
  services->showLeaderboardUI("lb");
  EXPECT_TRUE(services->leaderboardScreenShown());
  double opened = t.rt().gameTime();
  t.frame();
  EXPECT_EQ(focus->seen, (std::vector<bool>{false}));
  double back = t.runUntil([&] { return !services->leaderboardScreenShown(); });
  EXPECT_NEAR(back - opened, 2.0, 1.5 / 60);
  EXPECT_EQ(focus->seen, (std::vector<bool>{false, true})) << "the focus returns in the frame the screen closes";
}

TEST_F(GameServicesTest, AScriptClosesTheScreen) {
  GameServicesOptions options;
  options.screenAutoClose.reset();
  install(options);
  signIn();
  services->showLeaderboardUI("lb");
  t.run(10);
  EXPECT_TRUE(services->leaderboardScreenShown()) << "no auto close in a window";
  EXPECT_FALSE(services->handleScriptCommand("leaderboard open"));
  EXPECT_TRUE(services->handleScriptCommand("leaderboard close"));
  t.frame();
  EXPECT_FALSE(services->leaderboardScreenShown());
  EXPECT_EQ(focus->seen, (std::vector<bool>{false, true}));
  EXPECT_TRUE(services->handleScriptCommand("close"));
  t.frame();
  EXPECT_EQ(focus->seen.size(), 2u) << "closing a closed screen returns no second focus";
}

TEST(SignInModeTest, ParsesModeWords) {
  EXPECT_EQ(parseSignInMode("ok"), SignInMode::Ok);
  EXPECT_EQ(parseSignInMode("fail"), SignInMode::Fail);
  EXPECT_THROW(parseSignInMode("yes"), std::invalid_argument);
}

}  // namespace
}  // namespace velmora
