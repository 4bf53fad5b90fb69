// Legibility: every text of every screen against what is drawn behind it, and every label in its button.
//
// How a text's background is read: the screen is drawn as the window draws it (software
// renderer, the design size) with every text made transparent, and the pixels under the
// text's glyph box (its measured width in the game's font, at most its box, by its alignment,
// and the middle 70 % of its font size in height) are what lies behind it. The text's colour,
// dimmed as the drawer dims a button that is not interactable and blended by its alpha, is
// held against each of those pixels; the contrast that 90 % of them reach must be WCAG AA:
// 4.5:1, or 3:1 for large text (the font is bold: 14 pt, 18.67 px, and above).
// The label of a dimmed button is exempt from the contrast rule, as WCAG exempts inactive
// controls (its dimness says "not now"); every other text inside it, a locked machine's name,
// is not.
// A label fits its button when its width at the design size leaves a quarter of the button's
// height free at each end (a pill's rounded end); every other text fits its own box unshrunk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "content/paytable_screen.h"
#include "game_fixture.h"
#include "content/ui_manager.h"
#include "machines/win_celebration.h"
#include "progression/level_info.h"
#include "profile/play_settings.h"
#include "platform/sdl/scene_drawer.h"
#include "sdl/sdl_test_support.h"

namespace velmora {
namespace {

using testing::GameFixture;

double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double luminance(double r, double g, double b) { return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b); }
double contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

bool operates(Object& o) {
  if (!o.hasButton()) return false;
  const ButtonWidget& b = o.button();
  return !b.onClick.empty() || !b.onPointerDown.empty() || !b.onPointerUp.empty();
}

struct Finding {
  std::string where;
  std::string what;
};

class Measure {
 public:
  Measure() {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 1280, 720, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    drawer_ = std::make_unique<SceneDrawer>(renderer_);
    drawer_->setViewport(Viewport::fit(1280, 720));
  }
  ~Measure() {
    drawer_.reset();
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  bool ready() const { return renderer_ != nullptr; }

  void check(const std::string& state, Object& root, std::vector<Finding>& out) {
    const ScreenGeometry& geometry = drawer_->geometry();
    struct Shown {
      Object* o;
      Color colour;
      Bounds box;
      Object* button;  // the operating button it labels, if any
    };
    std::vector<Shown> texts;
    // Only the topmost screen is read: texts under a popup's shade or a covering page are not
    // meant to be, and are measured in the states without it.
    std::size_t topmost = 0;
    const Bounds area = geometry.viewport().area();
    std::vector<float> dims{1};
    std::vector<Object*> buttons{nullptr};
    geometry.walk(
        root,
        [&](const Object& co, const Placement&) {
          Object& o = const_cast<Object&>(co);
          float dim = dims.back();
          if (o.hasButton() && !o.button().interactable) dim *= 0.55f;
          Object* button = operates(o) ? &o : buttons.back();
          if (auto drawn = geometry.drawnBounds(o); drawn && !button && drawn->x0 <= area.x0 && drawn->y0 <= area.y0 &&
                                                       drawn->x1 >= area.x1 && drawn->y1 >= area.y1 &&
                                                       ((o.hasImage() && o.image().color.a > 0.05f) || o.hasButton()))
            topmost = texts.size();
          if (o.hasText() && !o.text().value.empty() && o.text().color.a > 0.01f)
            if (auto drawn = geometry.drawnBounds(o)) {
              Color c = o.text().color;
              const bool dimmed = dim < 1;
              texts.push_back({&o, {c.r * dim, c.g * dim, c.b * dim, c.a * (dimmed ? 0.8f : 1)}, *drawn, button});
            }
          dims.push_back(dim);
          buttons.push_back(button);
          return true;
        },
        [&](const Object&) {
          dims.pop_back();
          buttons.pop_back();
        });
    texts.erase(texts.begin(), texts.begin() + static_cast<std::ptrdiff_t>(topmost));
    // The background: everything but the texts.
    std::vector<float> alphas;
    for (Shown& t : texts) {
      alphas.push_back(t.o->text().color.a);
      t.o->text().color.a = 0;
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    drawer_->draw(root, nullptr);
    SDL_RenderPresent(renderer_);
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i].o->text().color.a = alphas[i];

    for (const Shown& t : texts) {
      const TextWidget& w = t.o->text();
      const std::string where = state + " " + path(*t.o) + " \"" + w.value + "\"";
      const float boxW = t.o->size().x;
      const int need = drawer_->textWidth(w.value.substr(0, w.value.find('\n')), static_cast<int>(std::lround(w.fontSize)));
      if (t.button && t.o->parent() == t.button && t.o->name() == "label") {
        const Vec2 size = t.button->size();
        if (need + size.y / 2 > size.x)
          out.push_back({where, "does not fit its button: " + std::to_string(need) + " px of text in " +
                                    std::to_string(static_cast<int>(size.x)) + " x " +
                                    std::to_string(static_cast<int>(size.y))});
      } else if (boxW > 0 && need > boxW + 0.5f) {
        out.push_back({where, "is shrunk to fit its box: " + std::to_string(need) + " px in " +
                                  std::to_string(static_cast<int>(boxW))});
      }
      const float shown = boxW > 0 ? std::min<float>(static_cast<float>(need), boxW) : static_cast<float>(need);
      const float size = w.fontSize * (need > 0 && boxW > 0 && need > boxW ? boxW / static_cast<float>(need) : 1.0f);
      const float cx = (t.box.x0 + t.box.x1) / 2, cy = (t.box.y0 + t.box.y1) / 2;
      float x0 = cx - shown / 2;
      if (w.align == TextAlign::Left) x0 = t.box.x0;
      if (w.align == TextAlign::Right) x0 = t.box.x1 - shown;
      const float h = size * 0.7f;
      std::vector<double> ratios;
      SDL_LockSurface(surface_);
      for (int y = static_cast<int>(cy - h / 2); y < static_cast<int>(cy + h / 2); ++y)
        for (int x = static_cast<int>(x0); x < static_cast<int>(x0 + shown); ++x) {
          if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) continue;
          const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
          const double br = p[0] / 255.0, bg = p[1] / 255.0, bb = p[2] / 255.0;
          const double a = t.colour.a;
          const double fr = t.colour.r * a + br * (1 - a), fg = t.colour.g * a + bg * (1 - a),
                       fb = t.colour.b * a + bb * (1 - a);
          ratios.push_back(contrast(luminance(fr, fg, fb), luminance(br, bg, bb)));
        }
      SDL_UnlockSurface(surface_);
      if (ratios.empty()) continue;
      std::sort(ratios.begin(), ratios.end());
      const double reached = ratios[ratios.size() / 10];
      const double wanted = size >= 18.66f ? 3.0 : 4.5;
      const bool dimmedLabel = t.button && t.o->name() == "label" && !t.button->button().interactable;
      if (reached < wanted && !dimmedLabel) {
        std::ostringstream what;
        what.precision(3);
        what << "contrast " << reached << ":1, wants " << wanted << ":1 at " << size << " px";
        out.push_back({where, what.str()});
      }
    }
  }

 private:
  static std::string path(const Object& o) {
    std::string p;
    for (const Object* at = &o; at && at->parent(); at = at->parent()) p = at->name() + (p.empty() ? "" : "/" + p);
    return p;
  }
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SceneDrawer> drawer_;
};

struct State {
  std::string name;
  std::function<void(GameFixture&)> reach;
  std::vector<std::int32_t> draws = {};  // the spins' draws, where a state needs a given spin
};

// Machine 1's draws for a spin of each win tier (the fast spin draws reel 3 twice).
const std::vector<std::int32_t> kBigWin{0, 0, 0, 6, 6}, kMegaWin{0, 0, 0, 0, 6, 6}, kEpicWin{0, 0, 0, 0, 18, 18};

// A tier's overlay, its count half way.
void tierWin(GameFixture& g) {
  g.open("machine1");
  g.tap("spinBtn");
  g.t.runUntil([&] { return g.cab().countPending(); });
  g.t.run(0.5);
}

// The marks a win leaves beside the meters and the bar, held at full strength: the WIN flash, the
// x2 of a doubled win, and "+N XP" (or, with `smallest`, the hint that larger bets earn XP).
void winMarks(GameFixture& g, const std::string& scene, bool smallest) {
  g.open(scene);
  g.t.run(1);
  SpinWin doubled;
  doubled.doubled = true;
  doubled.win = 6;
  g.cab().celebration->scored(doubled, 3);
  g.find("levelInfo").getComponent<levelInfo>()->showEarned(smallest ? 0 : 9);
  for (const char* name : {"winFlash", "xpGain", "xpHint"}) {
    Object& o = g.find(name);
    g.t.scene().tweens().stopByTarget(o, false);
    o.setAlpha(1);
  }
}

// A history and totals on every machine (the largest figures the screens show), then machine 1.
void playedRecords(GameFixture& g) {
  for (int m = 1; m <= 8; ++m) {
    for (int i = 0; i < 12; ++i) {
      SpinRecord r;
      r.whenUtcMs = 1767225600000 + i * 60000;
      r.machine = m;
      r.bet = 50000;
      r.draws = {0, 0, 2, 4, 6};
      r.stops = {2, 4, 6};
      r.win = i == 0 ? 2000000000 : 0;
      r.multiplier = i == 1 ? 19 : 1;
      r.doubled = i == 1;
      r.balanceAfter = 2000000000;
      g.t.store->appendSpin(r);
    }
    g.t.store->addToTotals({.machine = m, .wheels = 1, .wheelPrizes = 50000, .msPlayed = 3600000 * 99});
  }
  g.open("machine1");
  g.t.run(1);
}

std::vector<State> states() {
  std::vector<State> all = {
      {"lobby", [](GameFixture& g) { g.open("lobby"); g.t.run(1); }},
      {"lobby page 2", [](GameFixture& g) { g.open("lobby"); g.t.run(1); g.tap("nextBtn"); g.t.run(1); }},
      {"lobby hourly bonus ready",
       [](GameFixture& g) {
         g.open("lobby");
         g.t.clock->advance(3601);
         g.t.run(2);
       }},
      {"lobby settings", [](GameFixture& g) { g.open("lobby"); g.t.run(1); g.tap("openMenu"); }},
      {"lobby rate box", [](GameFixture& g) { g.open("lobby"); g.t.run(1); g.t.rt().queueBackKey(); g.t.run(0.2); }},
      {"level-up popup",
       [](GameFixture& g) {
         g.t.store->setInt(profile::kDiamond, 60);
         g.open("machine1");
         g.t.run(0.5);
       }},
      {"box pick",
       [](GameFixture& g) {
         g.open("machine2");
         g.t.run(1);
         g.t.scene().instantiate(g.cab().uiMgr->multiGame, g.cab().object());
         g.t.run(0.2);
       }},
      {"box opened",
       [](GameFixture& g) {
         g.open("machine2");
         g.t.run(1);
         g.t.scene().instantiate(g.cab().uiMgr->multiGame, g.cab().object());
         g.t.run(0.2);
         g.tap("openBox");
         g.t.run(2);
       }},
      {"lobby locked machine pressed",
       [](GameFixture& g) {
         g.open("lobby");
         g.t.run(1);
         g.tap("machine4");
       }},
      {"big win", tierWin, kBigWin},
      {"mega win", tierWin, kMegaWin},
      {"epic win", tierWin, kEpicWin},
      {"out of credits", [](GameFixture& g) { g.open("machine3", 2); g.t.run(1); }},
      {"lobby reminder offer",
       [](GameFixture& g) {
         g.t.store->setInt(profile::kLevelNumber, 3);
         g.t.rt().loadSceneNow("splash");
         g.t.run(3.5);
       }},
      {"machine reminder",
       [](GameFixture& g) {
         g.t.store->setInt(profile::kReminderMinutes, 15);
         g.open("machine2");
         g.t.run(15 * 60 + 1);
       }},
      {"statistics", [](GameFixture& g) { playedRecords(g); g.tap("openMenu"); g.tap("openStatistics"); }},
      {"history", [](GameFixture& g) { playedRecords(g); g.tap("openMenu"); g.tap("openHistory"); }},
      {"double-win timer",
       [](GameFixture& g) {
         g.open("machine5");
         g.t.run(1);
         g.tap("watchBtn");
         g.t.run(6);
       }},
  };
  for (int m = 1; m <= 8; ++m) {
    const std::string scene = "machine" + std::to_string(m);
    all.push_back({scene, [scene](GameFixture& g) { g.open(scene); g.t.run(1); }});
    all.push_back({scene + " win marks", [scene](GameFixture& g) { winMarks(g, scene, false); }});
    all.push_back({scene + " smallest bet's hint", [scene](GameFixture& g) { winMarks(g, scene, true); }});
    all.push_back({scene + " settings", [scene](GameFixture& g) { g.open(scene); g.t.run(1); g.tap("openMenu"); }});
    for (int page = 0; page < 7; ++page)
      all.push_back({scene + " paytable page " + std::to_string(page + 1), [scene, page](GameFixture& g) {
                       g.open(scene);
                       g.t.run(1);
                       g.tap("openPaytable");
                       auto& screen = *g.cab().paytablePage.lock()->getComponent<paytableScreen>();
                       if (page >= static_cast<int>(screen.pages.size())) throw std::out_of_range("no page");
                       for (int i = 0; i < page; ++i) screen.nextPaytablePage();
                     }});
    all.push_back({scene + " how to play", [scene](GameFixture& g) {
                     g.open(scene);
                     g.t.run(1);
                     g.tap("openPaytable");
                     g.tap("openHowToPlay");
                   }});
  }
  return all;
}

TEST(Legibility, EveryTextStandsOutAndEveryLabelFitsItsButton) {
  Measure measure;
  ASSERT_TRUE(measure.ready()) << SDL_GetError();
  std::vector<Finding> findings;
  int measured = 0;
  for (const State& s : states()) {
    GameFixture g(s.draws);
    try {
      s.reach(g);
    } catch (const std::out_of_range&) {
      continue;  // a paytable with fewer pages
    }
    measure.check(s.name, g.t.scene().root(), findings);
    ++measured;
  }
  EXPECT_GT(measured, 30);
  for (const Finding& f : findings) ADD_FAILURE() << f.where << ": " << f.what;
}

}  // namespace
}  // namespace velmora
