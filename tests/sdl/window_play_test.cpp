// The whole game in the window back end offscreen: a scripted session's screenshots, and meters at 2^31 - 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/game_setup.h"
#include "machines/cabinet.h"
#include "platform/ads.h"
#include "platform/headless/script.h"
#include "platform/headless/script_runner.h"
#include "profile/play_settings.h"
#include "profile/profile.h"
#include "sdl/sdl_test_support.h"

namespace velmora::test {
namespace {

constexpr int kDesignWidth = 1280, kDesignHeight = 720;

// One game in one offscreen window: the real scenes, a memory store, draws given up front.
class WindowPlay : public ::testing::Test {
 protected:
  void SetUp() override { useOffscreenDrivers(); }

  void start(std::vector<std::int32_t> draws, const std::string& scene = "") {
    WindowOptions wo;
    wo.softwareRenderer = true;
    std::string error;
    window = createWindow(wo, error);
    ASSERT_TRUE(window) << error;
    GameOptions go;
    go.headless = true;
    go.memoryStore = true;
    go.seed = 4;
    go.draws = std::move(draws);
    game = makeGame(go, window->audio());
    // A player of level 2: the lobby's second machine is open; the reminder offer was answered.
    game.store->setInt(profile::kLevelNumber, 2);
    game.store->setInt(profile::kReminderMinutes, 0);
    game.runtime->log().setCapture(true);
    startGame(game, scene);
    runner = std::make_unique<ScriptRunner>(rt(), 1.0 / 60, game.settableClock.get());
    // Events every frame as the window loop takes them; drawing only for the screenshots.
    hooks.afterFrame = [this] { window->pumpEvents(rt()); };
    hooks.geometry = &window->geometry();
    hooks.shot = [this](const std::string& name) { return check(name); };
    runner->frame();
  }

  Runtime& rt() { return *game.runtime; }
  Object& find(const std::string& name) {
    Object* o = rt().scene()->find(name);
    if (!o) throw std::runtime_error("no object " + name + " in " + rt().scene()->name());
    return *o;
  }
  void play(const std::string& script) { runner->run(parseScript(script), hooks); }
  template <class Pred>
  void runUntil(Pred pred, double seconds, const std::string& what) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !pred(); ++i) runner->frame();
    ASSERT_TRUE(pred()) << what << " within " << seconds << " s";
  }

  // Cuts a button's rectangle to its ancestors' clip windows; false when nothing is left.
  bool visiblePart(const Object& o, PixelRect& r) {
    for (const Object* at = o.parent(); at; at = at->parent()) {
      PixelRect c;
      if (!at->clipsChildren() || !window->pixelRect(*at, c)) continue;
      float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
      float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
      if (x1 <= x0 || y1 <= y0) return false;
      r = {x0, y0, x1 - x0, y1 - y0};
    }
    return true;
  }

  // Per process: the test programs may run side by side.
  std::string pathOf(const std::string& name) {
    return ::testing::TempDir() + "velmora_play_" + std::to_string(getpid()) + "_" + name + ".png";
  }

  // Saves the frame and checks the picture: the design size, not blank, every shown button
  // inside it, and the buttons this moment is about reachable by a press at their centre.
  std::string check(const std::string& name) {
    window->render(rt());
    std::string error;
    const std::string path = pathOf(name);
    if (!window->savePng(path, error)) return error;
    PixelImage img;
    if (!readImage(path, img, error)) return error;
    shots.push_back(name);
    EXPECT_EQ(img.width, kDesignWidth) << name;
    EXPECT_EQ(img.height, kDesignHeight) << name;
    std::map<std::uint32_t, int> colours;
    for (const Rgba& p : img.pixels) ++colours[(p.r << 16) | (p.g << 8) | p.b];
    int most = 0;
    for (const auto& [c, n] : colours) most = std::max(most, n);
    EXPECT_GT(colours.size(), 200u) << name << " is (nearly) blank";
    EXPECT_LT(most, static_cast<int>(img.pixels.size()) / 2) << name << " is mostly one colour";

    rt().scene()->root().visit([&](Object& o) {
      if (!o.hasButton() || !o.shownInHierarchy()) return;
      PixelRect r;
      if (!window->pixelRect(o, r) || !visiblePart(o, r)) return;  // paged away behind a clip window
      EXPECT_TRUE(r.x >= -0.5f && r.y >= -0.5f && r.x + r.w <= img.width + 0.5f && r.y + r.h <= img.height + 0.5f)
          << name << ": " << o.name() << " at " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    });
    for (const std::string& b : reachable[name]) {
      Object& o = find(b);
      PixelRect r;
      EXPECT_TRUE(window->pixelRect(o, r)) << name << ": " << b;
      Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
      EXPECT_EQ(window->buttonAt(rt(), centre), &o) << name << ": a press on " << b << " lands elsewhere";
    }
    return "";
  }

  std::unique_ptr<Window> window;  // declared first: the game goes first
  Game game;
  std::unique_ptr<ScriptRunner> runner;
  ScriptHooks hooks;
  std::map<std::string, std::vector<std::string>> reachable;
  std::vector<std::string> shots;
};

TEST_F(WindowPlay, FromStartUpThroughAWinTheSettingsTheWheelAndTheBoxGame) {
  start({0, 0, 14, 4, 4,       // machine2 on 7, 2, 2: three 2 pay 4 times the bet
         0, 0, 2, 4, 14, 3,    // reel 3 on 7 opens the wheel; the wheel's draw
         0, 0, 4, 6, 8, 5});   // the 25th spin, then the box's multiplier
  reachable = {
      {"splash", {}},
      {"lobby", {"machine1", "machine2", "nextBtn", "openMenu"}},
      {"machine", {"spinBtn", "betOneBtn", "betMaxBtn", "openMenu", "openPaytable", "watchBtn"}},
      {"win", {}},
      {"settings", {"removeMenu", "openLeaderBoard"}},
      {"paytable", {"closePaytable", "nextPaytablePage"}},
      {"wheel", {"spinWheelBtn"}},
      {"prize", {"removeSpinPop"}},
      {"box", {"openBox"}},
      {"houseAd", {"closeAd"}},
  };
  play("wait 1\nshot splash\nwait 2.3\nshot lobby\ntap machine2\nwait 1.6\nshot machine\n");
  ASSERT_EQ(rt().scene()->name(), "machine2");
  cabinet& cab = *find("machine").getComponent<cabinet>();

  play("tap spinBtn\nwait 1.6\nshot win\n");
  EXPECT_EQ(cab.reel1Id, 7);
  EXPECT_EQ(find("winText").text().value != "0" || cab.countPending(), true) << "the win is counting";
  runUntil([&] { return cab.spinBtn->button().interactable; }, 5, "the count's end");

  play("tap openMenu\nwait 0.3\nshot settings\ntap removeMenu\nwait 0.2\n"
       "tap openPaytable\nwait 0.2\nshot paytable\ntap closePaytable\nwait 0.2\n");

  play("tap spinBtn\n");
  runUntil([&] { return cab.spinWheelGame->shownSelf() && cab.spinWheelGame->localPosition().y == 0; }, 5,
           "the wheel's panel in place");
  play("shot wheel\ntap spinWheelBtn\n");
  runUntil([&] { return cab.spinWheelPop->shownSelf(); }, 20, "the wheel's prize");
  play("wait 0.3\nshot prize\ntap removeSpinPop\n");
  runUntil([&] { return cab.spinBtn->button().interactable; }, 10, "the cabinet back after the wheel");
  // The wheel's interstitial covers the cabinet and closes itself after 2 s.
  AdNetwork& ads = *rt().service<AdNetwork>();
  ASSERT_TRUE(ads.screen().interstitial);
  play("wait 0.2\nshot houseAd\ntap spinBtn\n");
  EXPECT_EQ(rt().log().lines().back().text, "tap spinBtn: taken by serviceScreens/houseAd");
  runUntil([&] { return !ads.screen().interstitial; }, 3, "the interstitial's close");

  cab.totalSpin = 24;  // the next spin is the 25th: the box game follows its count
  play("tap spinBtn\n");
  runUntil([&] { return !cab.object().children().empty() && cab.object().children().back()->name() == "multiGame"; },
           6, "the box game");
  play("wait 0.3\nshot box\ntap openBox\nwait 0.3\n");
  EXPECT_EQ(rt().store().getInt(profile::kMultiBoxVal), 5);

  EXPECT_EQ(shots.size(), reachable.size());
}

// The lobby's covering screens drawn in the window, each catching presses over the lobby: the
// rate box, the leaderboard screen and the interstitial that follows it.
TEST_F(WindowPlay, TheLobbysCoveringScreensAreDrawnAndTakeThePressesOverIt) {
  start({}, "lobby");
  reachable = {
      {"rateBox", {"rateGame", "exitGame", "closeRatePage"}},
      {"leaderboard", {"closeLeaderboard"}},
      {"interstitial", {"closeAd"}},
  };
  Object& collect = find("collectBonus");
  auto takerOfCollect = [&]() -> std::string {
    PixelRect r;
    if (!window->pixelRect(collect, r)) return "";
    Object* o = window->buttonAt(rt(), {r.x + r.w / 2, r.y + r.h / 2});
    return o ? o->name() : "";
  };
  ASSERT_EQ(takerOfCollect(), "collectBonus");
  play("wait 0.6\nback\nwait 0.2\nshot rateBox\n");
  EXPECT_EQ(takerOfCollect(), "ratePage");
  play("tap closeRatePage\ntap openMenu\ntap openLeaderBoard\nwait 1\ntap openLeaderBoard\nwait 0.6\nshot leaderboard\n");
  EXPECT_EQ(takerOfCollect(), "leaderboardScreen");
  play("tap closeLeaderboard\nwait 0.1\nshot interstitial\n");
  EXPECT_EQ(takerOfCollect(), "houseAd");
  EXPECT_EQ(shots.size(), reachable.size());
}

// The rewarded video drawn in the window over the machine: its X takes a press at its centre,
// SPIN is covered, and a video closed before its reward doubles nothing.
TEST_F(WindowPlay, TheRewardedVideoCoversTheMachineAndItsXClosesItWithoutAReward) {
  start({}, "machine1");
  reachable = {{"video", {"closeVideo"}}};
  play("wait 1.6\ntap watchBtn\nwait 1\nshot video\ntap spinBtn\n");
  AdNetwork& ads = *rt().service<AdNetwork>();
  EXPECT_TRUE(ads.screen().video);
  EXPECT_EQ(rt().log().lines().back().text, "tap spinBtn: taken by serviceScreens/houseVideo");
  play("tap closeVideo\nwait 0.2\n");
  EXPECT_FALSE(ads.screen().video);
  EXPECT_EQ(find("timeLeftText").text().value, "60 Sec") << "the timer has not started";
  EXPECT_EQ(shots.size(), reachable.size());
}

// The largest 32-bit count drawn in each meter stays inside that meter's own box: the text
// shrinks to fit rather than running into its neighbours.
TEST_F(WindowPlay, MetersHoldTheLargestCount) {
  for (const std::string scene : {"machine1", "lobby"}) {
    start({}, scene);
    game.store->setInt(profile::kBalance, 2147483647);
    play("wait 0.5\n");
    window->render(rt());
    const std::vector<std::string> meters =
        scene == "lobby" ? std::vector<std::string>{"creditText"} : std::vector<std::string>{"creditText", "winText", "betText"};
    for (const std::string& name : meters) {
      Object& meter = find(name);
      std::string error;
      PixelImage empty, full;
      meter.setText("");
      ASSERT_TRUE(window->savePng(pathOf("meter_empty"), error) && readImage(pathOf("meter_empty"), empty, error)) << error;
      meter.setText(name == "betText" ? "50,000" : "2,147,483,647");
      ASSERT_TRUE(window->savePng(pathOf("meter_full"), error) && readImage(pathOf("meter_full"), full, error)) << error;
      PixelRect box;
      ASSERT_TRUE(window->pixelRect(meter, box));
      int inside = 0, outside = 0;
      for (int y = 0; y < full.height; ++y)
        for (int x = 0; x < full.width; ++x) {
          if (full.at(x, y) == empty.at(x, y)) continue;
          bool in = x >= box.x - 1 && x <= box.x + box.w + 1 && y >= box.y - 1 && y <= box.y + box.h + 1;
          (in ? inside : outside) += 1;
        }
      EXPECT_GT(inside, 200) << scene << " " << name << " shows the number";
      EXPECT_EQ(outside, 0) << scene << " " << name << " runs out of its box";
    }
    runner.reset();
    game = Game{};
    window.reset();
  }
}

}  // namespace
}  // namespace velmora::test
