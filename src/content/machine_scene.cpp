// The machine scene: cabinet, reels behind their window, meters, buttons and the features.
#include "content/machine_scene.h"

#include "content/cabinet_extras.h"
#include "content/paytable_screen.h"
#include "content/progression_content.h"
#include "content/service_screens.h"
#include "content/shell_content.h"
#include "content/widgets.h"
#include "machines/cabinet.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "content/ui_manager.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "progression/level_info.h"
#include "shell/ad_manager.h"
#include "shell/leaderboard_manager.h"
#include "platform/modal_screen.h"
#include "shell/play_reminder.h"
#include "shell/session_clock.h"
#include "shell/sound_manager.h"

namespace velmora {

using namespace content;

namespace {

constexpr float kReelSpacing = 205;  // between reel centres: the bezel's openings
constexpr float kSymbolSize = 180;

// A strip whose local y of 200 per reel id brings stop `id` to the pay line: the picture of
// whole id k sits at -200 k, with wrap-around copies above and below for the scroll.
void buildStrip(Object& reel, const RuleSet& rules, int reelIndex) {
  int stops = rules.stopCount;
  int lastWhole = (stops - 1) / 2;
  for (int k = -2; k <= lastWhole + 3; ++k) {
    int id = k < 0 ? lastWhole + 1 + k : k > lastWhole ? k - lastWhole - 1 : k;
    std::string sprite = reelSymbolSprite(rules, reelIndex, id * 2);
    if (sprite.empty()) continue;
    image(reel, "stop" + std::to_string(k), sprite, {0, -200.0f * static_cast<float>(k), 0}, {kSymbolSize, kSymbolSize});
  }
}

// The symbol drawn for a whole class. Machines 1 and 6 rank their bars differently.
std::string classSprite(const RuleSet& rules, int cls) {
  if (rules.machine == 1 || rules.machine == 6) {
    switch (cls) {
      case 0: return "sym_seven";
      case 1: return "sym_bar3";
      case 2: return "sym_bar2";
      case 3: return "sym_bar";
      case 6: return "sym_cherry";
      case 9: return "sym_diamond";
      default: return "sym_lemon";
    }
  }
  switch (cls) {
    case 0: return "sym_seven";
    case 1: return "sym_diamond";
    case 2: return "sym_bar";
    case 3: return "sym_cherry";
    case 4: return "sym_bell";
    case 5: return "sym_bar3";
    case 6: return "sym_star";
    case 7: return "sym_melon";
    case 9: return "sym_plum";
    case 10: return "sym_crown";
    default: return "sym_lemon";
  }
}

}  // namespace

std::string reelSymbolSprite(const RuleSet& rules, int reel, int halfStep) {
  if (halfStep % 2 != 0) return "";
  if (reel == 2 && halfStep == rules.wheelStop) return "sym_wheel";
  SymbolClass cls = classOf(rules, reel, halfStep);
  if (cls.kind == SymbolClass::Kind::Wheel) return "sym_wheel";
  // machine7's reel 2 carries a special of its own, shown by its own picture.
  if (rules.reel2Picture && reel == 1 && cls.is(rules.reel2Picture->from)) return classSprite(rules, 10);
  return classSprite(rules, cls.value);
}

std::vector<std::string> highlightPictures(const RuleSet& rules) {
  std::vector<std::string> pictures;
  for (int i = 0; i <= rules.highestPictureIndex; ++i) {
    if (rules.reel2Picture && i == rules.reel2Picture->to) {
      pictures.push_back(classSprite(rules, 10));
    } else if (rules.highlight.numbers == HighlightRule::Numbers::ReelIds) {
      pictures.push_back(classSprite(rules, classOf(rules, 0, i * 2).value));
    } else {
      pictures.push_back(classSprite(rules, i));
    }
  }
  return pictures;
}

namespace {

// Design layout of the cabinet, matching the regions that every cabinet_N picture draws.
constexpr float kTopBarY = 320;
constexpr float kBayY = 64;          // centre of the reel bay and of the bezel's openings
constexpr float kLampY = 190;        // jackpot lamps, from the bay's centre
constexpr float kMeterLabelY = -124;
constexpr float kMeterY = -162;
constexpr float kButtonY = -262;

// Presses on a popup's backdrop (the copy itself when it covers the screen, else its shade)
// stay on the popup rather than reaching the cabinet below it.
void catchPresses(Object& popup) {
  Object* backdrop = popup.size().x > 0 ? &popup : popup.findChild("shade");
  if (backdrop && !backdrop->hasButton()) backdrop->button();
}
Prefab catchingPresses(Prefab prefab) {
  return [prefab = std::move(prefab)](Scene& scene) {
    ObjectPtr copy = prefab(scene);
    if (copy) catchPresses(*copy);
    return copy;
  };
}

}  // namespace

void openPaytable(cabinet& cab) {
  if (!cab.paytablePage.expired()) return;
  Object& copy = cab.scene().instantiate(paytablePrefab(cab.machine(), cab.betAmount), cab.object());
  cab.paytablePage = copy.weak_from_this();
}

namespace {

// The reel bay: strips clipped to the bezel's openings, the bezel, the pay line, the win
// pictures and the lights.
void buildReelBay(Object& cab, const RuleSet& rules, uiManager& ui) {
  // Strips clipped to the bezel's three openings (600 x 280 in all, reels 205
  // apart), the bezel drawn over them at its own size, then the pay line and the win pictures.
  Object& bay = cab.addChild("reelBay");
  bay.setLocalPosition({0, kBayY, 0});
  Object& clip = bay.addChild("reelClip");
  clip.setSize({600, 280});
  clip.setClipsChildren(true);
  Object& strips = clip.addChild("reels");
  strips.setLocalScale({0.8f, 0.8f, 1});
  for (int i = 0; i < 3; ++i) {
    Object& r = strips.addChild("reel" + std::to_string(i + 1));
    r.setLocalPosition({(static_cast<float>(i) - 1) * kReelSpacing / 0.8f, 0, 0});
    buildStrip(r, rules, i);
    ui.reel[static_cast<std::size_t>(i)] = &r;
  }
  image(bay, "reelWindow", "reelWindow", {0, 0, 0}, {660, 320});
  image(bay, "payline", "payline", {0, 0, 0}, {640, 24});
  for (int i = 0; i < 3; ++i) {
    float x = (static_cast<float>(i) - 1) * kReelSpacing;
    Object& h = image(bay, "animSymbol" + std::to_string(i + 1), "", {x, 0, 0}, {kSymbolSize * 0.8f, kSymbolSize * 0.8f});
    ui.animSymbol[static_cast<std::size_t>(i)] = &h;
    Object& light = image(bay, "jackpotLight" + std::to_string(i + 1), "jackpotLight", {x, kLampY, 0}, {56, 56});
    ui.jackpotLight[static_cast<std::size_t>(i)] = &light;
  }
  // Around the third reel's opening, where the fast spin happens.
  ui.fastSpinLight = &image(bay, "fastSpinLight", "fastSpinLight", {kReelSpacing, 0, 0}, {220, 320});
}

void buildMeters(Object& cab, uiManager& ui) {
  // Meters, in the windows of the control deck. A text shrinks to its width, so any 32-bit
  // count fits.
  Object& meters = cab.addChild("meters");
  text(meters, "creditLabel", "CREDIT", {-330, kMeterLabelY, 0}, 18, 300).text().color = {1, 0.86f, 0.45f, 1};
  ui.creditText = &text(meters, "creditText", "0", {-330, kMeterY, 0}, 32, 310);
  text(meters, "betLabel", "BET", {0, kMeterLabelY, 0}, 18, 160).text().color = {1, 0.86f, 0.45f, 1};
  ui.betText = &text(meters, "betText", "3", {0, kMeterY, 0}, 32, 160);
  text(meters, "winLabel", "WIN", {330, kMeterLabelY, 0}, 18, 300).text().color = {1, 0.86f, 0.45f, 1};
  ui.winText = &text(meters, "winText", "0", {330, kMeterY, 0}, 32, 310);
  // The pending box multiplier ("5x"), over the right pillar.
  Object& multi = text(cab, "multiValText", "", {490, 190, 0}, 48, 200);
  multi.text().color = {1, 0.84f, 0.3f, 1};
  ui.multiValText = &multi;
}

// The deck's buttons and the corner buttons, with the cabinet's references to them.
struct Controls {
  Object* paytable = nullptr;
  Object* betOne = nullptr;
  Object* betMax = nullptr;
  Object* spin = nullptr;
  Object* stop = nullptr;
  Object* menu = nullptr;
  Object* soundOn = nullptr;
  Object* soundOff = nullptr;
};

Controls buildControls(Scene& scene, Object& cab, uiManager& ui) {
  Object& buttons = cab.addChild("buttons");
  buttons.setLocalPosition({0, kButtonY, 0});
  Controls k;
  k.paytable = &button(buttons, "openPaytable", "button_paytable", {-525, 0, 0}, {150, 70}, "PAYTABLE");
  k.paytable->findChild("label")->text().fontSize = 19;  // room for the pill's ends
  k.betOne = &button(buttons, "betOneBtn", "button_bet", {-350, 0, 0}, {170, 80}, "BET ONE");
  k.betMax = &button(buttons, "betMaxBtn", "button_max", {-170, 0, 0}, {170, 80}, "MAX BET");
  k.betMax->findChild("label")->text().fontSize = 24;
  k.spin = &button(buttons, "spinBtn", "button_spin", {130, 0, 0}, {260, 96}, "SPIN");
  k.stop = &button(buttons, "spinStopButton", "button_stop", {130, 0, 0}, {260, 96}, "STOP AUTO");
  k.stop->setShown(false);
  ui.betOneBtn = k.betOne;
  ui.betMaxBtn = k.betMax;
  ui.spinBtn = k.spin;
  ui.spinStopButton = k.stop;

  k.menu = &button(cab, "openMenu", "buttonSettings", {590, kTopBarY, 0}, {64, 64}, "");
  k.soundOn = &button(cab, "soundOn", "buttonSoundOn", {-590, kTopBarY, 0}, {64, 64}, "");
  k.soundOff = &button(cab, "soundOff", "buttonSoundOff", {-590, kTopBarY, 0}, {64, 64}, "");
  bool soundIsOn = scene.runtime().store().getText("soundStatus") != "off";
  k.soundOn->setShown(soundIsOn);
  k.soundOff->setShown(!soundIsOn);
  return k;

}

cabinet& addCabinet(Object& cab, int machine, const RuleSet& rules, uiManager& ui, Object& coins) {
  // The cabinet itself, on the object that holds all of the above.
  cabinet* c = nullptr;
  switch (machine) {
    case 1: c = &cab.addComponent<machine1>(); break;
    case 2: c = &cab.addComponent<machine2>(); break;
    case 3: c = &cab.addComponent<machine3>(); break;
    case 4: c = &cab.addComponent<machine4>(); break;
    case 5: c = &cab.addComponent<machine5>(); break;
    case 6: c = &cab.addComponent<machine6>(); break;
    case 7: c = &cab.addComponent<machine7>(); break;
    default: c = &cab.addComponent<machine8>(); break;
  }
  c->uiMgr = &ui;
  c->ports = &ui;
  c->anim = highlightPictures(rules);
  c->coinAnim = &coins;
  // Over the reels, where a player looks when SPIN does nothing.
  Object& broke = image(cab, "outOfCredits", "panel", {0, kBayY, 0}, {640, 170});
  text(broke, "title", "OUT OF CREDITS", {0, 34, 0}, 44, 600).text().color = {1, 0.84f, 0.3f, 1};
  c->outOfCreditsWhen = &text(broke, "when", "", {0, -30, 0}, 24, 600);
  broke.setShown(false);
  c->outOfCredits = &broke;
  return *c;
}

void bindControls(cabinet* c, const Controls& k, soundManager* sounds) {
  k.betOne->button().onClick.push_back([c] { c->betOne(); });
  k.betMax->button().onClick.push_back([c] { c->betMax(); });
  k.spin->button().onPointerDown.push_back([c] { c->spinButtonPressed(); });
  k.spin->button().onPointerUp.push_back([c] { c->spinButtonReleased(); });
  k.stop->button().onClick.push_back([c] { c->stopAutoSpin(); });
  k.menu->button().onClick.push_back([c] { c->openMenu(); });
  k.paytable->button().onClick.push_back([c] { openPaytable(*c); });
  k.soundOn->button().onClick.push_back([sounds, on = k.soundOn, off = k.soundOff] {
    if (sounds) sounds->turnOffSound();
    on->setShown(false);
    off->setShown(true);
  });
  k.soundOff->button().onClick.push_back([sounds, on = k.soundOn, off = k.soundOff] {
    if (sounds) sounds->turnOnSound();
    on->setShown(true);
    off->setShown(false);
  });

}

// Services and features: leaderboard, advertising, levels, the wheel, the stored popups.
void addFeatures(Scene& scene, Object& cab, uiManager& ui) {
  // The double-win timer sits in the top bar, the watch button on the
  // deck beside the spin button.
  // The leaderboard object comes first, as the cabinet's own child it always was; it is given
  // the advertising controller once that exists.
  Object& board = buildLeaderboardManager(scene, cab, nullptr);
  Object& ads = buildAdManager(scene, cab, true);
  auto* am = ads.getComponent<adManager>();
  if (auto* lb = board.getComponent<leaderboardManager>()) lb->adManagerRef = am;
  ui.adManagerRef = am;
  ui.timerObj = am ? am->videoTimer : nullptr;
  if (am && am->videoTimer) {
    am->videoTimer->setLocalPosition({390, kTopBarY, 0});
    am->videoTimer->setSize({200, 56});
  }
  if (am && am->watchBtn) {
    am->watchBtn->setLocalPosition({480, kButtonY, 0});
    am->watchBtn->setSize({190, 76});
  }

  Object& level = buildLevelInfo(scene, cab);
  level.setLocalPosition({-370, kTopBarY, 0});
  level.setLocalScale({0.9f, 0.9f, 1});
  ui.levelInfo = &level;
  if (auto* info = level.getComponent<levelInfo>()) info->levelUpPrefab = catchingPresses(info->levelUpPrefab);
  WheelParts wheel = buildSpinWheel(scene, cab, ui);
  ui.spinWheelGame = wheel.spinWheelGame;
  ui.spinWheelPop = wheel.spinWheelPop;
  for (Object* panel : {wheel.spinWheelGame, wheel.spinWheelPop})
    if (panel) catchPresses(*panel);
  ui.menu = catchingPresses(menuPrefab());
  ui.multiGame = catchingPresses(multiGamePrefab());

}

// The session line under the title and the play-time reminder's popup, over everything else.
void addPlayTools(Object& cab, cabinet& c, uiManager& ui) {
  Object& clock = cab.addChild("sessionClock");
  auto& line = clock.addComponent<sessionClock>();
  image(clock, "sessionPlate", "", {0, 282, 0}, {300, 26}).image().color = {0, 0, 0, 0.55f};
  line.line = &text(clock, "sessionText", "", {0, 282, 0}, 18, 420);
  line.line->text().color = {1, 0.97f, 0.88f, 1};

  Object& popup = image(cab, "reminderPage", "popupShade", {0, 0, 0}, kScreen);
  popup.image().color = {0, 0, 0, 0.6f};
  popup.button();  // presses stay on the popup
  // On the session line, which is always shown: its schedule runs while the popup is hidden.
  auto& reminder = clock.addComponent<playReminder>();
  Object& panel = image(popup, "reminderPanel", "ratePanel", {0, 0, 0}, {660, 380});
  text(panel, "title", "TIME FOR A BREAK?", {0, 120, 0}, 36, 600).text().color = {1, 0.84f, 0.3f, 1};
  reminder.message = &text(panel, "reminderText", "", {0, 50, 0}, 28, 600);
  Object& keep = button(panel, "keepPlaying", "button_spin", {-150, -90, 0}, {260, 80}, "KEEP PLAYING");
  Object& leave = button(panel, "leaveToLobby", "buttonExit", {150, -90, 0}, {260, 80}, "LEAVE TO THE LOBBY");
  keep.findChild("label")->text().fontSize = 22;
  leave.findChild("label")->text().fontSize = 18;
  auto& modal = popup.addComponent<modalScreen>();
  modal.mainButtons.push_back(&keep);
  modal.takesBack = true;
  reminder.popup = &popup;
  playReminder* rp = &reminder;
  cabinet* cp = &c;
  keep.button().onClick.push_back([rp] { rp->keepPlaying(); });
  leave.button().onClick.push_back([rp] { rp->leaveToLobby(); });
  reminder.playIdle = [cp] { return !cp->reelsTurning() && !cp->countPending() && !cp->spinWheelActive; };
  reminder.onKeepPlaying = [cp] { cp->resumeAutoSpin(); };
  reminder.onLeave = [cp] { cp->leaveForLobby(); };
  popup.setShown(false);
  ui.reminder = &reminder;
}

}  // namespace

void buildMachineScene(Scene& scene, int machine) {
  const RuleSet& rules = ruleSet(machine);
  Object& root = scene.root();
  image(root, "background", "cabinet_" + std::to_string(machine), {0, 0, 0}, {1280, 720});

  Object& sound = buildSoundManager(scene, root);
  auto* sounds = sound.getComponent<soundManager>();

  // Everything else is the cabinet's: the popups it copies under its own object (settings,
  // paytable, box game, level-up) are drawn over all of it. The order of the objects that carry
  // components (cabinet, leaderboard, advertising, level, wheel) is the order of their steps.
  Object& cab = root.addChild("machine");
  Object& uiObj = cab.addChild("uiManager");
  auto& ui = uiObj.addComponent<uiManager>();
  ui.soundManager = &sound;
  ui.machine = machine;

  // On a dark plate: the cabinets' top bars are too light behind a light title.
  image(cab, "titlePlate", "", {0, kTopBarY, 0}, {420, 44}).image().color = {0, 0, 0, 0.55f};
  text(cab, "title", rules.displayName, {0, kTopBarY, 0}, 30, 400).text().color = {1, 0.93f, 0.7f, 1};

  buildReelBay(cab, rules, ui);
  Object& coins = image(cab, "coinAnim", "coinShower", {0, kBayY, 0}, {600, 300});
  coins.setShown(false);

  buildMeters(cab, ui);
  const Controls controls = buildControls(scene, cab, ui);
  cabinet& c = addCabinet(cab, machine, rules, ui, coins);
  bindControls(&c, controls, sounds);
  buildCabinetExtras(cab, c, ui, sounds);

  addFeatures(scene, cab, ui);
  addPlayTools(cab, c, ui);
  buildServiceScreens(scene);
}

}  // namespace velmora
