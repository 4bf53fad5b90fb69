// The machine scene's win overlay, WIN flash, x2 mark, multiplier caption and SPIN hints.
#include "content/cabinet_extras.h"

#include "content/ui_manager.h"
#include "content/widgets.h"
#include <cmath>
#include <numbers>

#include "machines/cabinet.h"
#include "machines/spin_hints.h"
#include "machines/win_celebration.h"
#include "machines/win_tiers.h"
#include "platform/scene.h"
#include "shell/sound_manager.h"

namespace velmora {

using namespace content;

namespace {

constexpr Color kGold{1, 0.84f, 0.3f, 1};

// A text on a dark plate of its own, so that it reads on any cabinet's art.
Object& plated(Object& parent, const std::string& name, const std::string& value, Vec3 at, float fontSize, float width) {
  Object& plate = image(parent, name, "", at, {width, fontSize * 1.5f});
  plate.image().color = {0, 0, 0, 0.8f};
  text(plate, "text", value, {0, 0, 0}, fontSize, width);
  return plate;
}

void buildWinOverlay(Object& cab, cabinet& c, uiManager& ui, soundManager* sounds) {
  // Over the whole cabinet; its shade takes no presses, so every button stays in reach.
  Object& overlay = image(cab, "winOverlay", "popupShade", {0, 0, 0}, kScreen);
  overlay.image().color = {0, 0, 0, 0.55f};
  auto& show = overlay.addComponent<winCelebration>();
  Object& coins = overlay.addChild("coins");
  int most = 0;
  for (const WinTier& tier : kWinTiers) most = std::max(most, tier.coins);
  for (int i = 0; i < most; ++i) image(coins, "coin", "coin", {0, 420, 0}, {64, 64}).setShown(false);
  Object& plate = image(overlay, "winPlate", "", {0, 70, 0}, {760, 250});
  plate.image().color = {0, 0, 0, 0.7f};
  Object& title = text(overlay, "winTitle", "", {0, 120, 0}, 96, 740);
  title.text().color = kGold;
  Object& amount = text(overlay, "winAmount", "", {0, 10, 0}, 72, 740);
  // Over the reels and the top of the deck only, below the top bar and above the buttons: a tap
  // there ends the show early, and the buttons around it are pressed as always.
  Object& dismiss = overlay.addChild("dismissWin");
  dismiss.setLocalPosition({0, 40, 0});
  dismiss.setSize({1280, 490});
  dismiss.button().onClick.push_back([s = &show] { s->dismiss(); });
  overlay.setShown(false);

  show.title = &title;
  show.amount = &amount;
  show.coins = &coins;
  show.sounds = sounds;

  // A win below the lowest tier: WIN over the left pillar, at the pay line, as the highlights run.
  // Its plate is the same object, so that the blink fades both: gold on the pillars' gold art
  // alone would not read.
  Object& flash = text(cab, "winFlash", "WIN", {-490, 64, 0}, 64, 200);
  flash.text().color = kGold;
  flash.image().color = {0, 0, 0, 1};
  flash.setShown(false);
  show.winFlash = &flash;

  // Beside the win meter while a doubled win shows on it.
  Object& doubled = plated(cab, "doubledMark", "x2", {530, -162, 0}, 30, 80);
  doubled.findChild("text")->text().color = kGold;
  doubled.setShown(false);
  show.doubledMark = &doubled;

  // Over the pending box multiplier's text on the right pillar.
  Object& caption = plated(cab, "multiValCaption", "NEXT WIN", {490, 245, 0}, 20, 150);
  caption.setShown(false);
  show.multiplierCaption = &caption;
  ui.multiValCaption = &caption;

  c.celebration = &show;
}

// Around SPIN (on the deck's buttons row): the first visits' hint over it, the ring around it.
void buildSpinHints(Object& cab, cabinet& c) {
  Object* buttons = cab.findChild("buttons");
  Object* spin = buttons ? buttons->findChild("spinBtn") : nullptr;
  if (!spin) return;
  const Vec3 at = spin->localPosition();
  Object& ring = buttons->addChild("holdRing");
  ring.setLocalPosition(at);
  constexpr int kLights = 12;
  for (int i = 0; i < kLights; ++i) {
    // Clockwise from the top, around the button's pill.
    const double a = 2 * std::numbers::pi * i / kLights;
    image(ring, "light", "holdDot", {static_cast<float>(150 * std::sin(a)), static_cast<float>(60 * std::cos(a)), 0}, {16, 16});
  }
  ring.setShown(false);
  // In the gap between the meters and SPIN, clear of the button.
  Object& hint = plated(*buttons, "spinHint", "Hold SPIN for auto spin", {at.x, at.y + 60, 0}, 18, 270);
  auto& hints = hint.addComponent<spinHints>();
  hints.hint = &hint;
  hints.ring = &ring;
  hint.setShown(!spinHints::seen(cab.scene()->runtime()));
  c.hints = &hints;
}

}  // namespace

void buildCabinetExtras(Object& cab, cabinet& c, uiManager& ui, soundManager* sounds) {
  buildWinOverlay(cab, c, ui, sounds);
  buildSpinHints(cab, c);
}

}  // namespace velmora
