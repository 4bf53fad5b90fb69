// The machine scenes' layout in design units: on the screen, controls apart, reels in the bezel's openings.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>

#include "content/machine_scene.h"
#include "content/paytable_screen.h"
#include "content/shell_content.h"
#include "game_fixture.h"
#include "content/ui_manager.h"
#include "shell/ad_manager.h"

namespace velmora {
namespace {

using testing::GameFixture;

struct Rect {
  float x0, y0, x1, y1;
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  float cx() const { return (x0 + x1) / 2; }
  float cy() const { return (y0 + y1) / 2; }
};

// An object's size box in design units, its ancestors' positions and scales applied; nothing
// for an object without a size or under a turned ancestor (the wheel's segments).
std::optional<Rect> worldRect(const Object& o) {
  if (!(o.size().x > 0 && o.size().y > 0)) return std::nullopt;
  float cx = 0, cy = 0, hx = o.size().x / 2, hy = o.size().y / 2;
  for (const Object* at = &o; at; at = at->parent()) {
    if (at->rotation() != 0) return std::nullopt;
    const Vec3 s = at->localScale(), p = at->localPosition();
    cx = cx * s.x + p.x;
    cy = cy * s.y + p.y;
    hx *= std::fabs(s.x);
    hy *= std::fabs(s.y);
  }
  return Rect{cx - hx, cy - hy, cx + hx, cy + hy};
}

bool underClip(const Object& o) {
  for (const Object* at = o.parent(); at; at = at->parent())
    if (at->clipsChildren()) return true;
  return false;
}

// Every shown object with a size that no clip window limits lies on the 1280 x 720 screen.
void expectOnScreen(Object& root, const std::string& when) {
  root.visit([&](Object& o) {
    if (!o.shownInHierarchy() || underClip(o)) return;
    auto r = worldRect(o);
    if (!r) return;
    EXPECT_TRUE(r->x0 >= -640.5f && r->x1 <= 640.5f && r->y0 >= -360.5f && r->y1 <= 360.5f)
        << when << ": " << o.name() << " spans x " << r->x0 << ".." << r->x1 << ", y " << r->y0 << ".." << r->y1;
  });
}

// Shows what a machine shows only now and then, so that the layout is checked with it.
void showEverything(GameFixture& g) {
  auto& ui = *g.find("uiManager").getComponent<uiManager>();
  if (ui.timerObj) ui.timerObj->setShown(true);
  ui.multiValText->setText("19x");
  ui.spinStopButton->setShown(true);
  g.cab().coinAnim->setShown(true);
}

class EveryMachineLayout : public ::testing::TestWithParam<int> {
 protected:
  GameFixture g;
  void SetUp() override {
    g.open("machine" + std::to_string(GetParam()));
    showEverything(g);
  }
  Rect rectOf(const std::string& name) {
    auto r = worldRect(g.find(name));
    EXPECT_TRUE(r) << name;
    return r.value_or(Rect{0, 0, 0, 0});
  }
};

TEST_P(EveryMachineLayout, EverythingShownFitsTheScreen) {
  expectOnScreen(g.t.scene().root(), "the cabinet");
  g.tap("openMenu");
  expectOnScreen(g.t.scene().root(), "with the settings popup");
  g.cab().menuPage.lock()->destroy();
  g.tap("openPaytable");
  auto& screen = *g.cab().paytablePage.lock()->getComponent<paytableScreen>();
  for (std::size_t p = 0; p < screen.pages.size(); ++p) {
    expectOnScreen(g.t.scene().root(), "paytable page " + std::to_string(p + 1));
    screen.nextPaytablePage();
  }
}

// The controls of the cabinet, each apart from every other (spin and stop share their place and
// never show together).
TEST_P(EveryMachineLayout, ControlsAndMetersDoNotOverlap) {
  const std::vector<std::string> names = {
      "soundOn",     "levelStar",   "levelBarBack", "title",      "videoTimer", "openMenu",  "jackpotLight1",
      "jackpotLight2", "jackpotLight3", "reelWindow", "multiValText", "creditLabel", "creditText", "betLabel",
      "betText",     "winLabel",    "winText",      "openPaytable", "betOneBtn", "betMaxBtn", "spinBtn",
      "watchBtn"};
  std::vector<Rect> rects;
  for (const std::string& n : names) rects.push_back(rectOf(n));
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      EXPECT_FALSE(rects[i].overlaps(rects[j])) << names[i] << " overlaps " << names[j];
}

// The strips scroll behind the bezel: the clip window is the span of its three openings (600 x
// 280, 205 apart), the bezel is drawn over the strips at its own size, and each reel, its win
// picture and its lamp stand over one opening.
TEST_P(EveryMachineLayout, ReelsShowThroughTheBezelsOpenings) {
  Object& bezel = g.find("reelWindow");
  Object& clip = g.find("reelClip");
  EXPECT_EQ(bezel.size(), (Vec2{660, 320}));
  EXPECT_EQ(clip.size(), (Vec2{600, 280}));
  EXPECT_TRUE(clip.clipsChildren());
  ASSERT_EQ(bezel.parent(), clip.parent());
  const auto& siblings = bezel.parent()->children();
  auto indexOf = [&](const Object& o) {
    for (std::size_t i = 0; i < siblings.size(); ++i)
      if (siblings[i].get() == &o) return i;
    return siblings.size();
  };
  EXPECT_LT(indexOf(clip), indexOf(bezel)) << "the bezel is drawn over the strips";
  const Rect b = rectOf("reelWindow"), c = rectOf("reelClip");
  EXPECT_FLOAT_EQ(c.cx(), b.cx());
  EXPECT_FLOAT_EQ(c.cy(), b.cy());
  for (int i = 0; i < 3; ++i) {
    const float opening = b.cx() + 205.0f * static_cast<float>(i - 1);
    Object& reel = g.find("reel" + std::to_string(i + 1));
    const Rect picture = *worldRect(*reel.children().front());  // a stop's picture, centred on its reel
    EXPECT_NEAR(picture.cx(), opening, 0.01) << "reel " << i + 1;
    EXPECT_LE(picture.x1 - picture.x0, 190) << "wider than an opening";
    EXPECT_NEAR(rectOf("animSymbol" + std::to_string(i + 1)).cx(), opening, 0.01);
    EXPECT_NEAR(rectOf("jackpotLight" + std::to_string(i + 1)).cx(), opening, 0.01);
  }
  EXPECT_NEAR(rectOf("fastSpinLight").cx(), b.cx() + 205, 0.01) << "around the third reel";
}

// The popups the cabinet copies under its object cover everything it draws (tree order is draw
// order), and their backdrops catch presses.
TEST_P(EveryMachineLayout, PopupsCoverTheCabinetAndCatchPresses) {
  g.tap("openMenu");
  Object& menu = *g.cab().menuPage.lock();
  EXPECT_EQ(g.cab().object().children().back().get(), &menu);
  EXPECT_TRUE(menu.hasButton());
  menu.destroy();
  g.tap("openPaytable");
  Object& screen = *g.cab().paytablePage.lock();
  EXPECT_EQ(g.cab().object().children().back().get(), &screen);
  EXPECT_TRUE(screen.hasButton());
  EXPECT_EQ(worldRect(screen)->x1 - worldRect(screen)->x0, 1280);
}

TEST_P(EveryMachineLayout, UsesItsOwnCabinetAndTheLobbyButtonOfItsLook) {
  const int m = GetParam();
  EXPECT_EQ(g.find("background").image().sprite, "cabinet_" + std::to_string(m));
  GameFixture lobby;
  lobby.open("lobby");
  EXPECT_EQ(lobby.find("machine" + std::to_string(m)).image().sprite, "lobbyButton_" + std::to_string(m));
  // Each picture says in its first line whose look it draws: the two must name the same one.
  auto look = [](const std::string& sprite) {
    std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / "src/content/art" / (sprite + ".svg"));
    std::string first;
    std::getline(in, first);
    std::smatch match;
    return std::regex_search(first, match, std::regex("\\(([^)]*)\\)")) ? match[1].str() : std::string();
  };
  const std::string cabinetLook = look("cabinet_" + std::to_string(m));
  EXPECT_FALSE(cabinetLook.empty());
  EXPECT_EQ(cabinetLook, look("lobbyButton_" + std::to_string(m)));
}

INSTANTIATE_TEST_SUITE_P(Machines, EveryMachineLayout, ::testing::Range(1, 9));

TEST(MachineLooks, EveryMachineLooksDifferent) {
  std::set<std::string> looks;
  for (int m = 1; m <= 8; ++m) {
    std::ifstream in(std::filesystem::path(VELMORA_SOURCE_DIR) / "src/content/art" /
                     ("cabinet_" + std::to_string(m) + ".svg"));
    std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::smatch colour;
    ASSERT_TRUE(std::regex_search(svg, colour, std::regex("stop-color=\"(#[0-9a-fA-F]+)\""))) << m;
    looks.insert(colour[1].str());
  }
  EXPECT_EQ(looks.size(), 8u);
}

}  // namespace
}  // namespace velmora
