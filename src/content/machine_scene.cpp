// The machine scene: cabinet, reels behind their window, meters, buttons and the features.
#include "content/machine_scene.h"

#include "content/progression_content.h"
#include "content/shell_content.h"
#include "content/widgets.h"
#include "machines/cabinet.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "machines/ui_manager.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "shell/ad_manager.h"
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

void buildMachineScene(Scene& scene, int machine) {
  const RuleSet& rules = ruleSet(machine);
  Object& root = scene.root();
  image(root, "background", "cabinet_" + std::to_string(machine), {0, 0, 0}, {1280, 720});

  Object& uiObj = root.addChild("uiManager");
  auto& ui = uiObj.addComponent<uiManager>();

  Object& sound = buildSoundManager(scene, root);
  ui.soundManager = &sound;
  auto* sounds = sound.getComponent<soundManager>();

  // Reels behind one window; a parent scale fits the 200-unit stops into the cabinet.
  Object& window = image(root, "reelWindow", "reelWindow", {0, 60, 0}, {700, 330});
  Object& clip = window.addChild("reelClip");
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
  image(window, "payline", "payline", {0, 0, 0}, {680, 8});
  for (int i = 0; i < 3; ++i) {
    float x = (static_cast<float>(i) - 1) * kReelSpacing;
    Object& h = image(window, "animSymbol" + std::to_string(i + 1), "", {x, 0, 0}, {kSymbolSize * 0.8f, kSymbolSize * 0.8f});
    ui.animSymbol[static_cast<std::size_t>(i)] = &h;
    Object& light = image(root, "jackpotLight" + std::to_string(i + 1), "jackpotLight", {x, 250, 0}, {120, 40});
    ui.jackpotLight[static_cast<std::size_t>(i)] = &light;
  }
  ui.fastSpinLight = &image(root, "fastSpinLight", "fastSpinLight", {0, 290, 0}, {300, 30});

  // Meters.
  Object& meters = root.addChild("meters");
  meters.setLocalPosition({0, -170, 0});
  text(meters, "creditLabel", "CREDIT", {-380, 40, 0}, 20);
  ui.creditText = &text(meters, "creditText", "0", {-380, 0, 0}, 34);
  text(meters, "betLabel", "BET", {0, 40, 0}, 20);
  ui.betText = &text(meters, "betText", "3", {0, 0, 0}, 34);
  text(meters, "winLabel", "WIN", {380, 40, 0}, 20);
  ui.winText = &text(meters, "winText", "0", {380, 0, 0}, 34);
  ui.multiValText = &text(root, "multiValText", "", {470, 200, 0}, 40);

  // The cabinet object with its own sound buttons and leaderboard child.
  Object& cab = root.addChild("machine");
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
  c->anim = highlightPictures(rules);

  Object& buttons = root.addChild("buttons");
  buttons.setLocalPosition({0, -290, 0});
  Object& betOneBtn = button(buttons, "betOneBtn", "button_bet", {-380, 0, 0}, {170, 80}, "BET ONE");
  betOneBtn.button().onClick.push_back([c] { c->betOne(); });
  Object& betMaxBtn = button(buttons, "betMaxBtn", "button_max", {-180, 0, 0}, {170, 80}, "MAX BET");
  betMaxBtn.button().onClick.push_back([c] { c->betMax(); });
  Object& spinBtn = button(buttons, "spinBtn", "button_spin", {120, 0, 0}, {260, 96}, "SPIN");
  spinBtn.button().onPointerDown.push_back([c] { c->spinButtonPressed(); });
  spinBtn.button().onPointerUp.push_back([c] { c->spinButtonReleased(); });
  Object& stopBtn = button(buttons, "spinStopButton", "button_stop", {120, 0, 0}, {260, 96}, "STOP AUTO");
  stopBtn.button().onClick.push_back([c] { c->stopAutoSpin(); });
  stopBtn.setShown(false);
  ui.betOneBtn = &betOneBtn;
  ui.betMaxBtn = &betMaxBtn;
  ui.spinBtn = &spinBtn;
  ui.spinStopButton = &stopBtn;

  Object& menuBtn = button(root, "openMenu", "button_round", {580, 310, 0}, {70, 70}, "");
  menuBtn.button().onClick.push_back([c] { c->openMenu(); });
  Object& soundOn = button(cab, "soundOn", "button_round", {-580, 310, 0}, {70, 70}, "ON");
  Object& soundOff = button(cab, "soundOff", "button_round", {-580, 310, 0}, {70, 70}, "OFF");
  soundOn.button().onClick.push_back([sounds, on = &soundOn, off = &soundOff] {
    if (sounds) sounds->turnOffSound();
    on->setShown(false);
    off->setShown(true);
  });
  soundOff.button().onClick.push_back([sounds, on = &soundOn, off = &soundOff] {
    if (sounds) sounds->turnOnSound();
    on->setShown(true);
    off->setShown(false);
  });
  bool soundIsOn = scene.runtime().store().getText("soundStatus") != "off";
  soundOn.setShown(soundIsOn);
  soundOff.setShown(!soundIsOn);

  // Services and features.
  Object& ads = buildAdManager(scene, root, true);
  auto* am = ads.getComponent<adManager>();
  ui.adManagerRef = am;
  ui.timerObj = am ? am->videoTimer : nullptr;
  buildLeaderboardManager(scene, cab, am);

  c->coinAnim = &image(root, "coinAnim", "coin", {0, 60, 0}, {600, 300});
  c->coinAnim->setShown(false);

  ui.levelInfo = &buildLevelInfo(scene, root);
  WheelParts wheel = buildSpinWheel(scene, root, ui);
  ui.spinWheelGame = wheel.spinWheelGame;
  ui.spinWheelPop = wheel.spinWheelPop;
  ui.menu = menuPrefab();
  ui.multiGame = multiGamePrefab();
}

}  // namespace velmora
