// The shared cabinet: bets, spin cycle, reel stops, scoring hand-off and the win count.
#include "machines/cabinet.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "machines/nudge.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "machines/ui_manager.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/credit_count.h"
#include "profile/profile.h"
#include "profile/wallet.h"
#include "progression/bonus_time.h"
#include "progression/level_info.h"
#include "progression/multi_game.h"
#include "shell/ad_manager.h"
#include "shell/leaderboard_manager.h"
#include "shell/menu.h"
#include "shell/sound_manager.h"

namespace velmora {


namespace {
constexpr float kReelUnitsPerId = 200;
constexpr double kLongPress = 1.5;
constexpr int kSpinsPerBoxGame = 25;

void darken(Object* light) {
  if (light) light->setAlpha(0);
}
}  // namespace

cabinet::cabinet(int machine) : machine_(machine), rules_(&ruleSet(machine)) {}

cabinet::~cabinet() {
  // A win whose count has begun is not lost with the scene: its rest reaches the store.
  if (countPending_) wallet().pay(pendingWin_, multiplierUsed_);
}

std::int32_t cabinet::balance() { return wallet().balance(); }

profile::Wallet& cabinet::wallet() {
  // The runtime's wallet outlives the scene: found once, not at every read of the balance.
  if (!wallet_) wallet_ = &profile::wallet(runtime());
  return *wallet_;
}


void cabinet::setCredit(std::int64_t value) {
  if (creditText) creditText->setText(formatN0(value));
}

void cabinet::start() {
  uiManager& ui = *uiMgr;
  betText = ui.betText;
  creditText = ui.creditText;
  winText = ui.winText;
  reel = ui.reel;
  jackpotLight = ui.jackpotLight;
  fastSpinLight = ui.fastSpinLight;
  spinBtn = ui.spinBtn;
  betMaxBtn = ui.betMaxBtn;
  betOneBtn = ui.betOneBtn;
  animSymbol = ui.animSymbol;
  levelInfoRef = ui.levelInfo;
  spinWheelGame = ui.spinWheelGame;
  spinWheelPop = ui.spinWheelPop;
  spinStopButton = ui.spinStopButton;
  adManagerRef = ui.adManagerRef;
  timerObj = ui.timerObj;
  soundManagerRef = ui.soundManager ? ui.soundManager->getComponent<soundManager>() : nullptr;

  setCredit(balance());
  showOutOfCredits(balance() < betVal.front());
  for (Object* light : jackpotLight) darken(light);
  darken(fastSpinLight);
  for (Object* h : animSymbol)
    if (h) h->setShown(false);
  if (adManagerRef) {
    if (rules_->bannerCall == "RequestBanner")
      adManagerRef->RequestBanner();
    else
      adManagerRef->showAdmobBanner();
  }
}

void cabinet::update() {
  // A back key held while the reels turned leaves once the count has started, unless a popup
  // was opened meanwhile: then the player has stayed.
  if (backHeld_ && !reelsTurning_) {
    backHeld_ = false;
    if (!popupOpen()) leaveForLobby();
  }

  // The wheel's interstitial is owed once its prize popup has been shown and closed again;
  // until then the spin and bet buttons stay off, so a second wheel cannot open over it.
  if (spinWheelActive && spinWheelPop) {
    if (wheelPhase_ == WheelPhase::Opened && spinWheelPop->shownSelf()) wheelPhase_ = WheelPhase::PopupShown;
    if (wheelPhase_ == WheelPhase::PopupShown && !spinWheelPop->shownSelf()) {
      spinWheelActive = false;
      wheelPhase_ = WheelPhase::None;
      if (adManagerRef) adManagerRef->showInter();
      if (!countPending_ && !reelsTurning_) enableBtn();
    }
  }
}

void cabinet::showOutOfCredits(bool shown) {
  if (!outOfCredits) return;
  outOfCredits->setShown(shown);
  if (!shown || !outOfCreditsWhen) return;
  WallClock& clock = runtime().wallClock();
  auto next = nextBonusAt(parseBonusTimeText(runtime().store().getText(profile::kBonusOldTime, "")), clock.now());
  if (!next) {
    outOfCreditsWhen->setText("The hourly bonus is ready in the lobby");
    return;
  }
  // The minute it is ready by, in local time: rounded up, never early.
  const std::int64_t at = next->seconds + (next->nanos > 0 ? 1 : 0) + clock.offsetAt(next->seconds);
  const long long minuteOfDay = ((at + 59) / 60 % 1440 + 1440) % 1440;
  char when[8];
  std::snprintf(when, sizeof when, "%02lld:%02lld", minuteOfDay / 60, minuteOfDay % 60);
  outOfCreditsWhen->setText(std::string("The next hourly bonus is ready in the lobby at ") + when);
}

bool cabinet::popupOpen() const { return !menuPage.expired() || !paytablePage.expired(); }

void cabinet::leaveForLobby() {
  adManagerRef->destroyBanner();
  runtime().loadScene("lobby");
}

void cabinet::backKey() {
  // The back key leaves for the lobby once no settings popup or paytable is open and the banner
  // request has been answered. The verdict is this frame's: a press the rules ignore stays
  // ignored. One that leaves while the reels turn is held until the count has started, so that a
  // spin's outcome is always scored (and its win stored) before the scene ends.
  if (popupOpen() || !adManagerRef || !adManagerRef->bannerDealt) return;
  if (reelsTurning_)
    backHeld_ = true;
  else
    leaveForLobby();
}

bool cabinet::onKey(const KeyEvent& key) {
  auto usable = [](Object* b) { return b && b->shownInHierarchy() && b->button().interactable; };
  switch (key.key) {
    case Key::Back:
      if (key.down) backKey();
      return true;
    case Key::Space:
    case Key::Enter:
      if (key.down) {
        if (autoSpin && spinStopButton) {
          runtime().press(*spinStopButton);
        } else if (usable(spinBtn)) {
          spinKeyHeld_ = true;
          spinButtonPressed();
        }
      } else if (spinKeyHeld_) {
        spinKeyHeld_ = false;
        if (usable(spinBtn)) spinButtonReleased();
      }
      return true;
    case Key::Right:
    case Key::Up:
      if (key.down && usable(betOneBtn)) betOne();
      return true;
    case Key::Left:
    case Key::Down:
      if (key.down && usable(betOneBtn)) stepBetDown();
      return true;
    case Key::M:
      if (key.down && usable(betMaxBtn)) betMax();
      return true;
  }
  return false;
}

void cabinet::betOne() {
  std::int32_t last = static_cast<std::int32_t>(betVal.size()) - 1;
  std::int32_t next = 0;
  if (betId < last && balance() >= betVal[betId + 1]) next = betId + 1;
  betId = next;
  betAmount = betVal[betId];
  if (betText) betText->setText(formatN0(std::int64_t{betAmount}));
}

void cabinet::stepBetDown() {
  // Keyboard only: one step down. The smallest bet stays: a wrap to the largest affordable bet
  // would stake most of the balance on one slip.
  if (betId <= 0) return;
  --betId;
  betAmount = betVal[betId];
  if (betText) betText->setText(formatN0(std::int64_t{betAmount}));
}

void cabinet::betMax() {
  const std::int32_t bal = balance();
  for (std::size_t i = 0; i < betVal.size(); ++i) {
    if (betVal[i] <= bal) {
      betId = static_cast<std::int32_t>(i);
      betAmount = betVal[i];
    }
  }
  if (betText) betText->setText(formatPlain(betAmount));
}

void cabinet::disableButton() {
  for (Object* b : {spinBtn, betOneBtn, betMaxBtn})
    if (b) b->button().interactable = false;
}

void cabinet::enableBtn() {
  for (Object* b : {spinBtn, betOneBtn, betMaxBtn})
    if (b) b->button().interactable = true;
}

void cabinet::openMenu() {
  if (!uiMgr || !uiMgr->menu) return;
  Object& copy = scene().instantiate(uiMgr->menu, object());
  menuPage = copy.weak_from_this();
  if (auto* m = copy.getComponent<menu>()) {
    Object* on = object().findChild("soundOn");
    Object* off = object().findChild("soundOff");
    Object* lb = object().findChild("leaderboardManager");
    m->machineSoundOn = on;
    m->machineSoundOff = off;
    m->leaderboardManagerRef = lb ? lb->getComponent<leaderboardManager>() : nullptr;
  }
}

void cabinet::spinButtonPressed() {
  if (!spinBtn || !spinBtn->button().interactable) return;
  // A second press while a timer runs would orphan it and start a spin inside a spin later.
  stopSequence(spinCoroutine);
  spinCoroutine = startSequence(longPressTimer());
}

Sequence cabinet::longPressTimer() {
  co_await waitRealSeconds(kLongPress);
  spinCoroutine = 0;
  if (!spinBtn || !spinBtn->button().interactable) co_return;
  autoSpin = true;
  spinReel();
  if (!autoSpin) co_return;  // the spin was refused
  if (spinStopButton) spinStopButton->setShown(true);
  if (spinBtn) spinBtn->setShown(false);
}

void cabinet::spinButtonReleased() {
  if (autoSpin || !spinBtn || !spinBtn->button().interactable) return;
  stopSequence(spinCoroutine);
  spinCoroutine = 0;
  spinReel();
}

void cabinet::spinReel() {
  std::int32_t bal = balance();
  if (bal < betAmount) betMax();
  if (bal < betAmount) {
    // Not even the smallest bet is covered: refuse the spin rather than go below zero.
    log("spin refused: balance " + formatN0(std::int64_t{bal}) + " below the bet");
    if (autoSpin) {
      stopAutoSpin();
    }
    enableBtn();
    showOutOfCredits(true);
    return;
  }
  checkForcedDraws();
  if (!wallet().debit(betAmount)) {
    // The store kept the balance without the bet (its line says why): a spin played now would
    // be free, and its win real.
    log("spin refused: the bet could not be stored");
    if (autoSpin) stopAutoSpin();
    enableBtn();
    return;
  }
  reelsTurning_ = true;
  showOutOfCredits(false);
  reelSpeed = 2300;
  setCredit(balance());
  if (levelInfoRef)
    if (auto* li = levelInfoRef->getComponent<levelInfo>()) li->updateLevel(betId);
  for (Object* r : reel) restartSpin(r);
  odds = static_cast<float>(runtime().random().range(0, 100));
  symbolOdd = static_cast<float>(runtime().random().range(0, 100));
  startSequence(endReel());
  disableButton();
  for (Object* h : animSymbol)
    if (h) h->setShown(false);
  if (soundManagerRef) soundManagerRef->playSpinSound();
  ++totalSpin;
}

void cabinet::checkForcedDraws() {
  // A spin asks for odds, symbolOdd, the three stops, and reel 3's stop again after a fast spin:
  // forced values are checked against those ranges before the bet is taken, so a bad one ends
  // the run with nothing debited.
  RandomSource& random = runtime().random();
  if (!random.forced(0)) return;  // nothing forced: nothing to check
  std::vector<RandomSource::Range> draws{{0, 100}, {0, 100}, {0, rules_->stopCount}, {0, rules_->stopCount},
                               {0, rules_->stopCount}};
  const auto first = random.forced(2), second = random.forced(3);
  if (first && second && *first >= 0 && *second >= 0 && *first < rules_->stopCount && *second < rules_->stopCount &&
      fastSpinDue(*rules_, *first, *second))
    draws.push_back({0, rules_->stopCount});
  random.checkAhead(draws);
}

void cabinet::restartSpin(Object* reelName) {
  if (!reelName) return;
  // A landing or nudge tween still moving this reel would fight the new scroll.
  tweens().stopByTarget(*reelName, false);
  Vec3 p = reelName->localPosition();
  reelName->setLocalPosition({p.x, static_cast<float>(rules_->reelStartHeight), p.z});
  TweenSpec spec;
  spec.target = reelName->weak_from_this();
  spec.property = TweenProperty::LocalY;
  spec.to = {-300, 0, 0};
  spec.speed = reelSpeed;
  spec.ease = Ease::Linear;
  spec.key = reelName->id();
  spec.onComplete = [this, reelName] { restartSpin(reelName); };
  tweens().start(std::move(spec), runtime().gameTime());
}

Sequence cabinet::endReel() {
  co_await waitSeconds(0.7);
  stopSpin(reel[0]);
  co_await waitSeconds(0.3);
  stopSpin(reel[1]);
  co_await waitSeconds(0.3);
  stopSpin(reel[2]);
}

namespace {
TweenSpec flash(Object* light, double seconds, int loops) {
  TweenSpec spec;
  spec.target = light->weak_from_this();
  spec.property = TweenProperty::Alpha;
  spec.to = {1, 0, 0};
  spec.duration = seconds;
  spec.ease = Ease::Linear;
  spec.loops = loops;
  spec.loopMode = LoopMode::PingPong;
  return spec;
}
}  // namespace

void cabinet::playJackpotLight(const std::string& whichReel) {
  for (Object* light : jackpotLight) darken(light);
  int index = whichReel == "reel1" ? 0 : whichReel == "reel2" ? 1 : whichReel == "reel3" ? 2 : -1;
  if (index >= 0 && jackpotLight[index]) {
    TweenSpec spec = flash(jackpotLight[index], 0.2, 2);
    if (index == 1) spec.key = jackpotLight[index]->id();
    tweens().start(std::move(spec), runtime().gameTime());
  }
  if (soundManagerRef) soundManagerRef->playLandSound();
}

void cabinet::doFastSpin() {
  for (int i : {1, 2})
    if (jackpotLight[i]) tweens().stopByTarget(*jackpotLight[i], true);
  for (Object* light : jackpotLight) darken(light);
  darken(fastSpinLight);
  reelSpeed = 3500;
  restartSpin(reel[2]);
  fastSpin = false;
  startSequence(stopFastSpin());
  if (fastSpinLight) tweens().start(flash(fastSpinLight, 0.1, 18), runtime().gameTime());
  if (soundManagerRef) soundManagerRef->playFastSpinSound();
}

Sequence cabinet::stopFastSpin() {
  co_await waitSeconds(4);
  darken(fastSpinLight);
  stopSpin(reel[2]);
  if (soundManagerRef) soundManagerRef->playReelEndSound();
}

void cabinet::stopAutoSpin() {
  autoSpin = false;
  if (spinBtn) spinBtn->setShown(true);
  if (spinStopButton) spinStopButton->setShown(false);
}

void cabinet::stopSpin(Object* reelName) {
  if (!reelName) return;
  tweens().stopByKey(reelName->id(), false);
  int n = runtime().random().range(0, rules_->stopCount);
  float id = static_cast<float>(n) * 0.5f;
  Vec3 p = reelName->localPosition();
  reelName->setLocalPosition({p.x, kReelUnitsPerId * id - 25, 0});
  TweenSpec land;
  land.target = reelName->weak_from_this();
  land.property = TweenProperty::LocalY;
  land.to = {kReelUnitsPerId * id, 0, 0};
  land.duration = 0.2;
  land.snap = true;
  tweens().start(std::move(land), runtime().gameTime());

  const std::string& name = reelName->name();
  if (name == "reel1") {
    reel1Id = id;
    if (isJackpotStop(*rules_, 0, n)) playJackpotLight("reel1");
  } else if (name == "reel2") {
    reel2Id = id;
    if (isJackpotStop(*rules_, 1, n)) playJackpotLight("reel2");
    if (fastSpinDue(*rules_, halfSteps(reel1Id), halfSteps(reel2Id))) fastSpin = true;
  } else {
    if (fastSpin) {
      doFastSpin();
      return;
    }
    reel3Id = id;
    if (isJackpotStop(*rules_, 2, n)) playJackpotLight("reel3");
    switch (rules_->thirdStop) {
      case ThirdStopFollowUp::Nudge:
        startSequence(calculateNudge());
        break;
      case ThirdStopFollowUp::ScoreNow:
        if (soundManagerRef) soundManagerRef->playReelEndSound();
        checkPayout();
        return;
      case ThirdStopFollowUp::ScoreAfterWait:
        if (soundManagerRef) soundManagerRef->playReelEndSound();
        startSequence(checkPayoutAfterWait());
        return;
    }
  }
  if (soundManagerRef) soundManagerRef->playReelEndSound();
}

Sequence cabinet::calculateNudge() {
  co_await waitSeconds(0.4);
  float delay = 0;
  std::array<float*, 3> ids{&reel1Id, &reel2Id, &reel3Id};
  for (int i = 0; i < 3; ++i) {
    auto move = nudgeFor(halfSteps(*ids[i]));
    if (!move || !reel[i]) continue;
    TweenSpec spec;
    spec.target = reel[i]->weak_from_this();
    spec.property = TweenProperty::LocalY;
    spec.to = {reel[i]->localPosition().y + static_cast<float>(move->moveY), 0, 0};
    spec.duration = 0.5;
    spec.delay = delay;
    tweens().start(std::move(spec), runtime().gameTime());
    *ids[i] = reelId(move->to);
    if (soundManagerRef) soundManagerRef->playNudgeSound();
    if (i < 2) delay += 0.5f;
  }
  startSequence(nudgeOver(delay));
}

Sequence cabinet::nudgeOver(float nudgeDelay) {
  co_await waitSeconds(double{nudgeDelay} + 0.2);
  checkPayout();
}

Sequence cabinet::checkPayoutAfterWait() {
  co_await waitSeconds(rules_->scoreWaitSeconds);
  checkPayout();
}

void cabinet::checkPayout() {
  log(formatShortest(reel1Id) + "<>" + formatShortest(reel2Id) + "<>" + formatShortest(reel3Id));
  Outcome out = score(*rules_, reel1Id, reel2Id, reel3Id);
  int multiple = 0;
  if (out.wheel) {
    activateSpinWheel();
  } else {
    multiple = out.multiple;
    if (out.coin) createCoinAnim();
  }
  bool doubled = timerObj && timerObj->shownSelf();
  // The multiplier is used up in the transaction that pays the win it multiplied, so that a kill
  // in between neither loses it nor pays it twice.
  std::int32_t pending = wallet().pendingMultiplier();
  if (pending > 1 && uiMgr && uiMgr->multiValText) uiMgr->multiValText->setText("");
  std::int32_t win = winAmount(multiple, betAmount, doubled, pending);
  reelsTurning_ = false;
  countPending_ = true;
  pendingWin_ = win;
  multiplierUsed_ = pending > 1;
  startSequence(countWin(static_cast<float>(win)));
  if (win < 1) return;
  if (soundManagerRef) soundManagerRef->playWinCountSound();
  animateReels(out.highlight[0], out.highlight[1], out.highlight[2], out.active[0], out.active[1], out.active[2]);
}

Sequence cabinet::countWin(float amt) {
  co_await waitSeconds(0.1);
  if (winAnim < amt) {
    winAnim += credit::stepOf(amt);
    if (creditText) creditText->setText(credit::meterText(wallet(), winAnim));
    startSequence(countWin(amt));
  } else {
    winAnim = amt;
    // The store gets the exact win: a float cannot hold every large amount.
    std::int64_t win = countPending_ ? pendingWin_ : credit::whole(amt);
    const bool usesMultiplier = countPending_ && multiplierUsed_;
    countPending_ = false;
    multiplierUsed_ = false;
    setCredit(wallet().pay(win, usesMultiplier));
    if (amt > 0 && soundManagerRef) {
      if (soundManagerRef->winCountSound) soundManagerRef->winCountSound->stopSound();
      soundManagerRef->playWinCountEndSound();
    }
    if (totalSpin >= kSpinsPerBoxGame && uiMgr && uiMgr->multiGame) {
      Object& copy = scene().instantiate(uiMgr->multiGame, object());
      if (auto* mg = copy.getComponent<multiGame>()) {
        mg->adManagerRef = adManagerRef;
        mg->machineMultiVal = uiMgr->multiValText;
      }
      totalSpin = 0;
      stopAutoSpin();
    }
    if (autoSpin)
      spinReel();
    else if (!spinWheelActive)
      enableBtn();
  }
  if (winText) winText->setText(formatN0(static_cast<double>(winAnim)));
}

void cabinet::animateReels(int id1, int id2, int id3, bool reel1Active, bool reel2Active, bool reel3Active) {
  log(std::to_string(id1) + "<>" + std::to_string(id2) + "<>" + std::to_string(id3));
  std::array<int, 3> ids{id1, id2, id3};
  std::array<bool, 3> active{reel1Active, reel2Active, reel3Active};
  for (int i = 0; i < 3; ++i) {
    Object* h = animSymbol[static_cast<std::size_t>(i)];
    if (!h || !active[static_cast<std::size_t>(i)]) continue;
    // The rule set knows reel 3's excluded index and machine7's reel-2 picture.
    auto picture = highlightPicture(*rules_, i, ids[static_cast<std::size_t>(i)]);
    if (!picture || static_cast<std::size_t>(*picture) >= anim.size()) continue;
    h->setShown(true);
    h->image().sprite = anim[static_cast<std::size_t>(*picture)];
    h->setAlpha(0);
  }
  auto fade = [&](Object* h, double seconds, int loops, double delay) {
    if (!h) return;
    TweenSpec spec;
    spec.target = h->weak_from_this();
    spec.property = TweenProperty::Alpha;
    spec.to = {1, 0, 0};
    spec.duration = seconds;
    spec.loops = loops;
    spec.loopMode = LoopMode::PingPong;
    spec.delay = delay;
    tweens().start(std::move(spec), runtime().gameTime());
  };
  fade(animSymbol[0], 0.2, 2, 0);
  fade(animSymbol[1], 0.2, 2, 0.2);
  fade(animSymbol[2], 0.2, 2, 0.4);
  for (Object* h : animSymbol) fade(h, 0.3, 4, 0.9);
}

void cabinet::createCoinAnim() {
  if (!coinAnim) return;
  coinAnim->setShown(true);
  startSequence(closeCoinAnim());
}

Sequence cabinet::closeCoinAnim() {
  co_await waitSeconds(4);
  if (coinAnim) coinAnim->setShown(false);
}

void cabinet::activateSpinWheel() {
  stopAutoSpin();
  if (spinWheelGame) {
    spinWheelGame->setShown(true);
    TweenSpec slide;
    slide.target = spinWheelGame->weak_from_this();
    slide.property = TweenProperty::LocalY;
    slide.to = {0, 0, 0};
    slide.duration = 0.5;
    slide.snap = true;
    tweens().start(std::move(slide), runtime().gameTime());
  }
  spinWheelActive = true;
  wheelPhase_ = WheelPhase::Opened;
  if (adManagerRef) {
    if (rules_->interstitialCall == "loadInter")
      adManagerRef->loadInter();
    else
      adManagerRef->loadAdmobInter();
  }
}

}  // namespace velmora
