// Scene content of the progression features: objects, sprites, layout and button bindings.
#include "content/progression_content.h"

#include <cmath>
#include <numbers>
#include <string>

#include "content/ui_manager.h"
#include "platform/number_format.h"
#include "machines/rule_sets.h"
#include "progression/coin_manager.h"
#include "progression/hourly_bonus.h"
#include "progression/level_badge.h"
#include "progression/level_info.h"
#include "progression/level_lock.h"
#include "progression/level_up_pop.h"
#include "content/widgets.h"
#include "platform/modal_screen.h"
#include "progression/multi_game.h"
#include "progression/spin_wheel.h"
#include "progression/spin_wheel_manager.h"
#include "shell/sound_manager.h"

namespace velmora {

using namespace content;

Prefab levelUpPopPrefab() {
  return [](Scene& scene) -> ObjectPtr {
    ObjectPtr root = scene.makeObject("levelUpPop");
    shade(*root);
    image(*root, "panel", "levelUpPanel", {0, 0, 0}, {560, 420});
    text(*root, "title", "LEVEL UP!", {0, 158, 0}, 52, 500);
    text(*root, "levelCaption", "LEVEL", {0, 104, 0}, 24);
    Object& levelText = text(*root, "levelText", "", {0, 66, 0}, 48);
    text(*root, "rewardCaption", "REWARD", {0, 22, 0}, 24);
    Object& scoreText = text(*root, "scoreText", "", {0, -16, 0}, 44);
    // The machine this level opens, when it opens one.
    Object& unlock = text(*root, "unlockText", "", {0, -68, 0}, 26, 500);
    unlock.text().color = {1, 0.86f, 0.45f, 1};
    unlock.setShown(false);
    Object& collect = button(*root, "collectWin", "button_collect", {0, -148, 0}, {240, 80}, "COLLECT");
    auto& pop = root->addComponent<levelUpPop>();
    pop.unlockText = &unlock;
    for (std::size_t i = 0; i < kMachineRequiredLevels.size(); ++i)
      pop.unlocks.push_back({kMachineRequiredLevels[i], ruleSet(static_cast<int>(i) + 1).displayName});
    root->addComponent<modalScreen>().mainButtons = {&collect};
    pop.thanksBtn = &collect;
    pop.levelText = &levelText;
    pop.scoreText = &scoreText;
    collect.button().onClick.push_back([p = &pop] { p->collectWin(); });
    return root;
  };
}

Object& buildLevelInfo(Scene& /*scene*/, Object& prnt) {
  // Top left of the cabinet, between its sound button and the fast-spin light.
  Object& holder = prnt.addChild("levelInfo");
  holder.setLocalPosition({-330, 315, 0});
  Object& star = image(holder, "levelStar", "levelStar", {-150, 0, 0}, {64, 64});
  Object& levelText = text(star, "levelText", "1", {0, 0, 0}, 26, 64);
  levelText.text().color = {0.25f, 0.12f, 0.0f, 1};  // dark on the gold star
  image(holder, "levelBarBack", "levelBarBack", {20, 0, 0}, {230, 28});
  Object& bar = image(holder, "levelBar", "levelBar", {20, 0, 0}, {224, 22});
  bar.setLocalScale({0, 1, 1});
  auto& info = holder.addComponent<levelInfo>();
  info.levelText = &levelText;
  info.levelBar = &bar;
  info.levelUpPrefab = levelUpPopPrefab();
  info.prnt = &prnt;
  // Under the bar: what the spin's bet earned, or that the smallest bet earns nothing.
  Object& gain = text(holder, "xpGain", "", {20, -34, 0}, 22, 200);
  gain.text().color = {0.55f, 1, 0.55f, 1};
  gain.setShown(false);
  Object& hint = text(holder, "xpHint", "Larger bets earn XP", {20, -34, 0}, 20, 260);
  hint.setShown(false);
  info.xpGain = &gain;
  info.xpHint = &hint;
  return holder;
}

float wheelSegmentAngle(int r) {
  // The pointer is at the top: the segment at angle a on the wheel lies under it once the
  // wheel has turned to -a, so segment r goes where the rest angle winPos[r] brings it.
  return -kWheelRestAngles[static_cast<std::size_t>(r)];
}

WheelParts buildSpinWheel(Scene& /*scene*/, Object& parent, uiManager& ui) {
  // The panel waits above the screen; the cabinet slides it to 0 when the wheel opens.
  Object& game = parent.addChild("spinWheelGame");
  game.setLocalPosition({0, spinWheelManager::kPanelOutY, 0});
  game.setShown(false);
  shade(game);
  image(game, "spinWheelBack", "wheelPanel", {0, 0, 0}, {680, 700});
  Object& light1 = image(game, "light1", "wheelOuterLight", {0, 0, 0}, {640, 640});
  Object& spinLight = image(game, "spinLight", "wheelLightRing", {0, 0, 0}, {600, 600});

  Object& wheel = image(game, "wheel", "wheel", {0, 0, 0}, {540, 540});
  constexpr float kSegmentRadius = 170;
  for (int r = 0; r < 12; ++r) {
    const float angle = wheelSegmentAngle(r);
    const double rad = static_cast<double>(angle) * std::numbers::pi / 180.0;
    // Counter-clockwise from the top: the direction (-sin a, cos a).
    const Vec3 at{static_cast<float>(-std::sin(rad) * kSegmentRadius), static_cast<float>(std::cos(rad) * kSegmentRadius),
                  0};
    Object& segment = image(wheel, "wheelSegment" + std::to_string(r), r % 2 == 0 ? "wheelSegmentA" : "wheelSegmentB",
                            at, {140, 250});
    segment.setRotation(angle);
    // The label turns with its segment, reading outward from the hub.
    text(segment, "segmentPrize", formatN0(static_cast<std::int64_t>(kWheelPrizes[static_cast<std::size_t>(r)])),
         {0, 40, 0}, 24, 120);
  }
  Object& insideLight = image(game, "wheelInsideLight", "wheelInsideLight", {0, 0, 0}, {220, 220});
  image(game, "wheelPointer", "wheelPointer", {0, 290, 0}, {70, 90});
  Object& spinBtn = button(game, "spinWheelBtn", "wheelSpinButton", {0, 0, 0}, {150, 150}, "SPIN");
  Object& spinSound = sound(game, "spinSound", "wheelSpin", true);
  Object& spinSoundEnd = sound(game, "spinSoundEnd", "wheelSpinEnd", false);

  // The prize popup, shown when the panel has slid away.
  Object& pop = parent.addChild("spinWheelPop");
  pop.setShown(false);
  shade(pop);
  image(pop, "panel", "spinWinPanel", {0, 0, 0}, {560, 380});
  text(pop, "title", "BONUS WIN", {0, 120, 0}, 48, 500);
  Object& spinWin = text(pop, "spinWin", "0", {0, 20, 0}, 64, 500);
  Object& collect = button(pop, "removeSpinPop", "button_collect", {0, -115, 0}, {240, 80}, "COLLECT");

  Object& managerObj = parent.addChild("spinWheelManager");
  auto& manager = managerObj.addComponent<spinWheelManager>();
  manager.spinWheelGame = &game;
  manager.spinWheelPop = &pop;
  manager.spinWin = &spinWin;
  manager.uiManagerRef = &ui;
  manager.creditText = ui.creditText;
  manager.winText = ui.winText;

  auto& wheelComp = game.addComponent<spinWheel>();
  wheelComp.spinLight = &spinLight;
  wheelComp.light1 = &light1;
  wheelComp.wheelInsideLight = &insideLight;
  wheelComp.wheel = &wheel;
  wheelComp.spinWheelBtn = &spinBtn;
  wheelComp.spinSound = &spinSound;
  wheelComp.spinSoundEnd = &spinSoundEnd;
  wheelComp.myScript = &manager;

  game.addComponent<modalScreen>().mainButtons = {&spinBtn};
  pop.addComponent<modalScreen>().mainButtons = {&collect};
  spinBtn.button().onClick.push_back([w = &wheelComp] { w->spinTheWheel(); });
  // Collecting also hides the popup: the cabinet resumes once it is hidden.
  collect.button().onClick.push_back([m = &manager, p = &pop] {
    m->removeSpinPop();
    p->setShown(false);
  });

  ui.spinWheelGame = &game;
  ui.spinWheelPop = &pop;
  return {&game, &pop};
}

Prefab multiGamePrefab() {
  return [](Scene& scene) -> ObjectPtr {
    ObjectPtr root = scene.makeObject("multiGame");
    shade(*root);
    auto& game = root->addComponent<multiGame>();

    Object& boxes = image(*root, "miniGamePop", "miniGamePanel", {0, 0, 0}, {720, 420});
    text(boxes, "title", "PICK A BOX", {0, 140, 0}, 46, 600);
    text(boxes, "hint", "Your next win is multiplied", {0, 90, 0}, 24, 600);
    Object* middleBox = nullptr;
    for (int i = 0; i < 3; ++i) {
      Object& box = button(boxes, "openBox", "box", {(static_cast<float>(i) - 1) * 200, -40, 0}, {160, 160}, "");
      box.button().onClick.push_back([g = &game] { g->openBox(); });
      if (i == 1) middleBox = &box;
    }

    Object& result = image(*root, "miniGameWinPop", "miniGamePanel", {0, 0, 0}, {560, 380});
    text(result, "title", "NEXT WIN", {0, 120, 0}, 44, 500);
    Object& multiplier = text(result, "miniMultiplier", "", {0, 20, 0}, 80, 300);
    Object& close = button(result, "closeMiniGame", "button_collect", {0, -120, 0}, {220, 76}, "OK");
    close.button().onClick.push_back([g = &game] { g->closeMiniGame(); });
    // Every box draws alike: the keys open the middle one, then press OK.
    root->addComponent<modalScreen>().mainButtons = {&close, middleBox};

    game.miniGamePop = &boxes;
    game.miniGameWinPop = &result;
    game.miniMultiplier = &multiplier;
    return root;
  };
}

Object& buildCoinManager(Scene& /*scene*/, Object& parent) {
  Object& holder = parent.addChild("coinManager");
  auto& coins = holder.addComponent<coinManager>();
  coins.coin = [](Scene& scene) -> ObjectPtr {
    // Just below the bottom edge; each coin rises to 808, well above the top.
    ObjectPtr c = scene.makeObject("coin");
    c->setLocalPosition({0, -400, 0});
    c->setSize({72, 72});
    c->image().sprite = "coin";
    return c;
  };
  return holder;
}

Object& buildHourlyBonus(Scene& /*scene*/, Object& parent, Object& creditText, soundManager* sounds,
                         coinManager* coins) {
  // Bottom right, where the lobby keeps its extras.
  Object& holder = parent.addChild("hourlyBonus");
  holder.setLocalPosition({470, -300, 0});

  Object& before = image(holder, "collectBefore", "bonusPanel", {0, 0, 0}, {300, 100});
  text(before, "caption", "NEXT BONUS IN", {0, 22, 0}, 22, 280);
  Object& timeText = text(before, "timeText", "60:00", {0, -18, 0}, 34, 280);

  Object& after = image(holder, "collectAfter", "bonusPanel", {0, 0, 0}, {300, 100});
  Object& collect = button(after, "collectBonus", "button_collect", {0, 0, 0}, {270, 80},
                           "COLLECT " + formatN0(static_cast<std::int64_t>(hourlyBonus::kBonus)));
  after.setShown(false);

  auto& bonus = holder.addComponent<hourlyBonus>();
  bonus.collectBefore = &before;
  bonus.collectAfter = &after;
  bonus.timeText = &timeText;
  bonus.creditText = &creditText;
  bonus.soundManagerRef = sounds;
  bonus.coinManagerRef = coins;
  collect.button().onClick.push_back([b = &bonus] { b->collectBonus(); });
  return holder;
}

namespace {

// The machine's name as its lobby button shows it, on one line.
std::string machineName(Object& btn) {
  Object* name = btn.findChild("machineName");
  std::string s = name ? name->text().value : btn.name();
  for (char& c : s)
    if (c == '\n') c = ' ';
  return s;
}

// Top left of the lobby: the level on its star, the points and the bar.
void buildLevelBadge(Object& lobbyRoot) {
  Object& holder = lobbyRoot.addChild("levelBadge");
  holder.setLocalPosition({-470, 310, 0});
  Object& star = image(holder, "levelStar", "levelStar", {-100, 0, 0}, {64, 64});
  Object& number = text(star, "levelText", "1", {0, 0, 0}, 26, 64);
  number.text().color = {0.25f, 0.12f, 0.0f, 1};  // dark on the gold star
  Object& caption = text(holder, "levelCaption", "", {50, 8, 0}, 17, 230);  // read in one row with the star
  image(holder, "levelBarBack", "levelBarBack", {50, -17, 0}, {210, 20});
  Object& bar = image(holder, "levelBar", "levelBar", {50, -17, 0}, {204, 14});
  bar.setLocalScale({0, 1, 1});
  auto& badge = holder.addComponent<levelBadge>();
  badge.levelText = &number;
  badge.caption = &caption;
  badge.levelBar = &bar;
}

}  // namespace

void addLobbyProgression(Scene& scene, Object& lobbyRoot, Object& creditText, soundManager* sounds,
                         const std::vector<std::pair<Object*, int>>& machineButtonsWithLevels) {
  buildLevelBadge(lobbyRoot);
  // Between the balance and the cards: the answer to a press on a locked machine.
  Object& noticePanel = image(lobbyRoot, "lockNotice", "", {0, 232, 0}, {720, 40});
  noticePanel.image().color = {0, 0, 0, 0.85f};
  Object& noticeText = text(noticePanel, "text", "", {0, 0, 0}, 24, 700);
  noticeText.text().color = {1, 0.86f, 0.45f, 1};
  noticePanel.setShown(false);
  auto& notice = noticePanel.addComponent<lockNotice>();
  notice.panel = &noticePanel;
  notice.message = &noticeText;
  for (const auto& [btn, level] : machineButtonsWithLevels) {
    if (!btn) continue;
    // A child of the button, so that it pages with it and is checked whenever it shows.
    // Over the card but not its name plate, which stays readable on a locked machine.
    const Vec2 card = btn->size().x > 0 ? btn->size() : Vec2{200, 200};
    const Vec2 size{card.x, card.y - 60};
    Object& overlay = image(*btn, "levelLock", "levelLock", {0, 30, 0}, size);
    // Dark enough that its texts, dimmed with the locked button, still read on every card.
    overlay.image().color = {0, 0, 0, 0.92f};
    image(overlay, "padlock", "lock", {0, -10, 0}, {64, 64});
    image(overlay, "levelPlate", "", {0, -74, 0}, {120, 62}).image().color = {0, 0, 0, 1};
    text(overlay, "levelCaption", "LEVEL", {0, -60, 0}, 20, size.x);
    Object& display = text(overlay, "levelDisplay", formatPlain(level), {0, -88, 0}, 28, size.x);
    auto& lock = overlay.addComponent<levelLock>();
    lock.levelNumber = level;
    lock.gameBtn = btn;
    lock.levelDisplay = &display;
    lock.machineName = machineName(*btn);
    lock.notice = &notice;
    lock.sounds = sounds;
    // The lock takes the press its disabled button would have swallowed, and says why.
    overlay.button().onClick.push_back([l = &lock] { l->pressed(); });
  }
  Object& bonus = buildHourlyBonus(scene, lobbyRoot, creditText, sounds, nullptr);
  // Built after the panel so that the coins fly over it.
  Object& coins = buildCoinManager(scene, lobbyRoot);
  bonus.getComponent<hourlyBonus>()->coinManagerRef = coins.getComponent<coinManager>();
}

}  // namespace velmora
