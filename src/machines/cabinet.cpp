// The shared cabinet: the spin model's events played on the reels, lights and meters; bets,
// buttons, the win count and the popups it copies.
#include "machines/cabinet.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "machines/spin_announcement.h"
#include "machines/spin_hints.h"
#include "machines/win_celebration.h"
#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/scene.h"
#include "profile/play_settings.h"
#include "profile/wallet.h"

namespace velmora {

namespace {
constexpr float kReelUnitsPerId = 200;
constexpr double kCountStepSeconds = 0.1;

void darken(Object* light) {
  if (light) light->setAlpha(0);
}
}  // namespace

cabinet::cabinet(int machine) : machine_(machine), rules_(&ruleSet(machine)), stopClasses_(*rules_), spin_(*rules_) {}

cabinet::~cabinet() {
  // A win whose count has begun is not lost with the scene: its rest reaches the store, and its
  // row of the history with it.
  if (countPending_) wallet().pay(pendingWin_, multiplierUsed_, takeSpinEntry());
  if (wallet_) {
    const PlayTotals time = timeAtMachine();
    if (time.msPlayed > 0) wallet().record({std::nullopt, time});
  }
}

PlayTotals cabinet::timeAtMachine() {
  PlayTotals t;
  t.machine = machine_;
  const double now = runtime().realTime();
  t.msPlayed = static_cast<std::int64_t>((now - timeNoted_) * 1000);
  timeNoted_ += static_cast<double>(t.msPlayed) / 1000;
  return t;
}

profile::PlayEntry cabinet::takeSpinEntry() {
  const LocalTime when = runtime().wallClock().now();
  spinRecord_.whenUtcMs = when.utcSeconds * 1000 + when.utcNanos / 1000000;
  return {std::move(spinRecord_), timeAtMachine()};
}

void cabinet::play(SoundCue cue) {
  if (soundManagerRef) soundManagerRef->play(cue);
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
  assert(uiMgr && "a cabinet's scene gives it its widgets");
  CabinetWidgets& ui = *uiMgr;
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
  timerObj = ui.timerObj;
  soundManagerRef = ui.soundManager ? ui.soundManager->getComponent<SoundCues>() : nullptr;

  timeNoted_ = runtime().realTime();
  setCredit(balance());
  showOutOfCredits(balance() < betVal.front());
  for (Object* light : jackpotLight) darken(light);
  darken(fastSpinLight);
  for (Object* h : animSymbol)
    if (h) h->setShown(false);
  showPendingMultiplier();
  if (ports) ports->callAds(rules_->bannerCall == "RequestBanner" ? AdCall::RequestBanner : AdCall::showAdmobBanner);
}

void cabinet::showPendingMultiplier() {
  // A multiplier drawn on an earlier visit waits in the store; the rules show it only as the box
  // game writes it. Shown here as the box game would have, nothing stored.
  const std::int32_t pending = wallet().pendingMultiplier();
  Object* shown = uiMgr ? uiMgr->multiValText : nullptr;
  if (pending > 1 && shown && shown->text().value.empty()) shown->setText(formatPlain(pending) + "x");
  if (celebration) celebration->multiplierPending(pending > 1);
}

bool cabinet::wheelPhaseDue() const {
  if (!spinWheelActive || !spinWheelPop) return false;
  const bool shown = spinWheelPop->shownSelf();
  return (wheelPhase_ == WheelPhase::Opened && shown) || (wheelPhase_ == WheelPhase::PopupShown && !shown);
}

bool cabinet::updateDue() const { return (backHeld_ && !reelsTurning_) || wheelPhaseDue(); }

void cabinet::update() {
  // A back key held while the reels turned leaves once the count has started, unless a popup
  // was opened meanwhile: then the player has stayed.
  if (backHeld_ && !reelsTurning_) {
    backHeld_ = false;
    if (!popupOpen()) leaveForLobby();
  }

  // The wheel's interstitial is owed once its prize popup has been shown and closed again;
  // until then the spin and bet buttons stay off, so a second wheel cannot open over it.
  if (wheelPhaseDue()) {
    if (wheelPhase_ == WheelPhase::Opened && spinWheelPop->shownSelf()) wheelPhase_ = WheelPhase::PopupShown;
    if (wheelPhase_ == WheelPhase::PopupShown && !spinWheelPop->shownSelf()) {
      spinWheelActive = false;
      wheelPhase_ = WheelPhase::None;
      if (ports) ports->callAds(AdCall::showInter);
      if (!countPending_ && !reelsTurning_) enableBtn();
    }
  }
}

void cabinet::showOutOfCredits(bool shown) {
  if (!outOfCredits) return;
  outOfCredits->setShown(shown);
  if (!shown || !outOfCreditsWhen || !ports) return;
  outOfCreditsWhen->setText(ports->hourlyBonusLine());
}

void cabinet::betOne() {
  betId = bets::up(betId, balance());
  betAmount = betVal[static_cast<std::size_t>(betId)];
  if (betText) betText->setText(formatN0(std::int64_t{betAmount}));
}

void cabinet::betMax() {
  betId = bets::max(betId, balance());
  betAmount = betVal[static_cast<std::size_t>(betId)];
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
  if (ports) ports->settingsOpened(copy, object());
}

void cabinet::spinButtonPressed() {
  if (!spinBtn || !spinBtn->button().interactable) return;
  autoSpinPaused_ = false;  // the player plays on by hand
  // A second press while a timer runs would orphan it and start a spin inside a spin later.
  stopSequence(spinCoroutine);
  spinCoroutine = startSequence(longPressTimer());
  if (hints) hints->holdBegan();
}

Sequence cabinet::longPressTimer() {
  co_await waitRealSeconds(kLongPressSeconds);
  spinCoroutine = 0;
  if (hints) hints->holdEnded();
  if (!spinBtn || !spinBtn->button().interactable) co_return;
  autoRun_.begin(profile::readAutoSpinLimits(runtime()), balance());
  beginAutoSpin();
}

void cabinet::beginAutoSpin() {
  autoSpin = true;
  autoSpinPaused_ = false;
  spinReel();
  if (!autoSpin) return;  // the spin was refused
  if (spinStopButton) spinStopButton->setShown(true);
  if (spinBtn) spinBtn->setShown(false);
}

void cabinet::resumeAutoSpin() {
  if (!autoSpinPaused_ || reelsTurning_ || countPending_ || spinWheelActive) return;
  beginAutoSpin();
}

void cabinet::spinButtonReleased() {
  if (autoSpin || !spinBtn || !spinBtn->button().interactable) return;
  stopSequence(spinCoroutine);
  spinCoroutine = 0;
  if (hints) hints->holdEnded();
  spinReel();
}

void cabinet::spinReel() {
  const std::int32_t bal = balance();
  const bets::Stake stake = bets::stake(betId, bal);
  if (stake.lowered) betMax();
  if (stake.refused) {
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
  if (celebration) celebration->spinStarting();
  showOutOfCredits(false);
  reelSpeed = 2300;
  setCredit(balance());
  if (ports) ports->spinStarted(betId);
  restartReels();
  drawn_.begin(runtime().random());
  spin_.begin(drawn_);
  odds = static_cast<float>(spin_.odds());
  symbolOdd = static_cast<float>(spin_.symbolOdd());
  startSequence(endReel());
  disableButton();
  for (Object* h : animSymbol)
    if (h) h->setShown(false);
  play(SoundCue::Spin);
  ++totalSpin;
}

void cabinet::checkForcedDraws() {
  // A spin asks for odds, symbolOdd, the three stops, and reel 3's stop again after a fast spin:
  // forced values are checked against those ranges before the bet is taken, so a bad one ends
  // the run with nothing debited.
  RandomSource& random = runtime().random();
  if (!random.forced(0)) return;  // nothing forced: nothing to check
  random.checkAhead(spin_.drawsAhead(random.forced(2), random.forced(3)));
}

void cabinet::restartSpin(Object* reelName) {
  if (!reelName) return;
  // A landing or nudge tween still moving this reel would fight the new scroll.
  tweens().stopByTarget(*reelName, false);
  scrollPass(*reelName);
}

void cabinet::restartReels() {
  // Where the three reels are the only children of one strip holder (the machine scene's), one
  // pass over the tween list stops what still moves any of them; the scrolls start after it,
  // as each reel's own stop and start would leave them.
  Object* strips = reel[0] ? reel[0]->parent() : nullptr;
  const bool alone = strips && strips->children().size() == reel.size() && reel[0] != reel[1] && reel[1] != reel[2] &&
                     reel[0] != reel[2] &&
                     std::all_of(reel.begin(), reel.end(), [strips](Object* r) { return r && r->parent() == strips; });
  if (!alone) {
    for (Object* r : reel) restartSpin(r);
    return;
  }
  tweens().stopByChildren(*strips, false);
  for (Object* r : reel) scrollPass(*r);
}

void cabinet::scrollPass(Object& reelObject) {
  Vec3 p = reelObject.localPosition();
  reelObject.setLocalPosition({p.x, static_cast<float>(rules_->reelStartHeight), p.z});
  TweenSpec spec;
  spec.target = reelObject.weak_from_this();
  spec.property = TweenProperty::LocalY;
  spec.to = {-300, 0, 0};
  spec.speed = reelSpeed;
  spec.ease = Ease::Linear;
  spec.key = reelObject.id();
  // The pass that ends starts the next. Nothing else moves the reel then: a landing stops the
  // scroll first, and the nudge follows the landings; so there is nothing to stop.
  spec.onComplete = [this, reel = &reelObject] { scrollPass(*reel); };
  tweens().start(std::move(spec), runtime().gameTime());
}

Sequence cabinet::endReel() {
  // One event at a time, each after its own wait, so that every wait carries the lateness of
  // the one before as the stop schedule's chained waits always have.
  // The stop that ends a fast spin sounds the reel's end a second time, after whatever that
  // stop set off at once.
  bool endSoundOwed = false;
  while (spin_.running()) {
    if (const double wait = spin_.nextWait(); wait > 0) {
      if (std::exchange(endSoundOwed, false)) play(SoundCue::ReelEnd);
      co_await waitSeconds(wait);
    }
    const SpinEvent& e = spin_.next(drawn_);
    switch (e.kind) {
      case SpinEvent::Kind::ReelStopped:
        stopSpin(e);
        endSoundOwed = e.afterFastSpin;
        break;
      case SpinEvent::Kind::FastSpinBegun: doFastSpin(e); break;
      case SpinEvent::Kind::Nudged: calculateNudge(e); break;
      case SpinEvent::Kind::Scored: checkPayout(); break;
    }
  }
  if (endSoundOwed) play(SoundCue::ReelEnd);
}

void cabinet::endOfCycle() {
  if (autoSpin) {
    if (const std::string why = autoRun_.endsAfter(lastWin_.win, betAmount, balance()); !why.empty()) {
      log("auto spin ends: " + why);
      stopAutoSpin();
    }
  }
  const bool wasAuto = autoSpin;
  if (ports && ports->spinCycleEnded() && wasAuto) {
    stopAutoSpin();
    autoSpinPaused_ = true;
    log("auto spin paused");
  }
  if (autoSpin)
    spinReel();
  else if (!spinWheelActive)
    enableBtn();
}

void cabinet::playJackpotLight(const std::string& whichReel) {
  for (Object* light : jackpotLight) darken(light);
  int index = whichReel == "reel1" ? 0 : whichReel == "reel2" ? 1 : whichReel == "reel3" ? 2 : -1;
  if (index >= 0 && jackpotLight[index]) {
    TweenSpec spec = linearAlpha(*jackpotLight[index], 1, 0.2, 2);
    if (index == 1) spec.key = jackpotLight[index]->id();
    tweens().start(std::move(spec), runtime().gameTime());
  }
  play(SoundCue::Land);
}

void cabinet::doFastSpin(const SpinEvent& begun) {
  // The first stop was drawn and landed before the reel spins again.
  landReel(reel[2], begun.stop);
  for (int i : {1, 2})
    if (jackpotLight[i]) tweens().stopByTarget(*jackpotLight[i], true);
  for (Object* light : jackpotLight) darken(light);
  darken(fastSpinLight);
  reelSpeed = 3500;
  restartSpin(reel[2]);
  fastSpin = false;
  if (fastSpinLight) tweens().start(linearAlpha(*fastSpinLight, 1, 0.1, 18), runtime().gameTime());
  play(SoundCue::FastSpin);
}

void cabinet::stopAutoSpin() {
  autoSpin = false;
  if (spinBtn) spinBtn->setShown(true);
  if (spinStopButton) spinStopButton->setShown(false);
}

void cabinet::landReel(Object* reelName, HalfId stop) {
  if (!reelName) return;
  tweens().stopByKey(reelName->id(), false);
  // Placed 25 units short of its stop, it settles onto it.
  const float id = reelId(stop);
  Vec3 p = reelName->localPosition();
  reelName->setLocalPosition({p.x, kReelUnitsPerId * id - 25, 0});
  TweenSpec land;
  land.target = reelName->weak_from_this();
  land.property = TweenProperty::LocalY;
  land.to = {kReelUnitsPerId * id, 0, 0};
  land.duration = 0.2;
  land.snap = true;
  tweens().start(std::move(land), runtime().gameTime());
}

void cabinet::stopSpin(const SpinEvent& stopped) {
  static constexpr const char* kNames[] = {"reel1", "reel2", "reel3"};
  const auto r = static_cast<std::size_t>(stopped.reel);
  if (stopped.afterFastSpin) darken(fastSpinLight);
  landReel(reel[r], stopped.stop);
  std::array<float*, 3> ids{&reel1Id, &reel2Id, &reel3Id};
  *ids[r] = reelId(stopped.stop);
  if (stopped.jackpot) playJackpotLight(kNames[r]);
  if (stopped.fastSpinDue) fastSpin = true;
  play(SoundCue::ReelEnd);
}

void cabinet::calculateNudge(const SpinEvent& nudged) {
  std::array<float*, 3> ids{&reel1Id, &reel2Id, &reel3Id};
  for (int k = 0; k < nudged.nudgeCount; ++k) {
    const SpinEvent::Nudge& n = nudged.nudges[static_cast<std::size_t>(k)];
    Object* r = reel[static_cast<std::size_t>(n.reel)];
    if (r) {
      TweenSpec spec;
      spec.target = r->weak_from_this();
      spec.property = TweenProperty::LocalY;
      spec.to = {r->localPosition().y + static_cast<float>(n.moveY), 0, 0};
      spec.duration = 0.5;
      spec.delay = n.delay;
      tweens().start(std::move(spec), runtime().gameTime());
    }
    *ids[static_cast<std::size_t>(n.reel)] = reelId(n.to);
    play(SoundCue::Nudge);
  }
}

void cabinet::checkPayout() {
  logMade([&] { return formatShortest(reel1Id) + "<>" + formatShortest(reel2Id) + "<>" + formatShortest(reel3Id); });
  const Outcome out = stopClasses_.score({halfSteps(reel1Id), halfSteps(reel2Id), halfSteps(reel3Id)});
  if (out.wheel)
    activateSpinWheel();
  else if (out.coin)
    createCoinAnim();
  const bool doubled = timerObj && timerObj->shownSelf();
  // The multiplier is used up in the transaction that pays the win it multiplied, so that a kill
  // in between neither loses it nor pays it twice.
  const std::int32_t pending = wallet().pendingMultiplier();
  if (pending > 1 && uiMgr && uiMgr->multiValText) uiMgr->multiValText->setText("");
  lastWin_ = winOf(out, betAmount, doubled, pending);
  const std::int32_t win = lastWin_.win;
  spinRecord_ = SpinRecord{};
  spinRecord_.machine = machine_;
  spinRecord_.bet = betAmount;
  spinRecord_.draws = drawn_.values();
  spinRecord_.stops = spin_.ids();
  spinRecord_.win = win;
  spinRecord_.doubled = doubled;
  spinRecord_.multiplier = lastWin_.multiplier;
  spinRecord_.wheel = out.wheel;
  spinRecord_.boxGame = boxGameDue(totalSpin) && uiMgr && uiMgr->multiGame;
  reelsTurning_ = false;
  countPending_ = true;
  pendingWin_ = win;
  multiplierUsed_ = lastWin_.usesMultiplier();
  startSequence(countWin(static_cast<float>(win)));
  runtime().announceMade(
      [&] { return spinSentence(*rules_, {halfSteps(reel1Id), halfSteps(reel2Id), halfSteps(reel3Id)}, lastWin_, betAmount); });
  if (celebration) celebration->scored(lastWin_, betAmount);
  if (win < 1) return;
  play(SoundCue::WinCount);
  animateReels(out.highlight[0], out.highlight[1], out.highlight[2], out.active[0], out.active[1], out.active[2]);
}

Sequence cabinet::countWin(float amt) {
  // One sequence counts the whole win, a step every 0.1 s. Each step's wait begins where a
  // sequence started for the next step would begin waiting, so the waits keep their order.
  for (;;) {
    co_await waitSeconds(kCountStepSeconds);
    // The store gets the exact win: a float cannot hold every large amount.
    const std::int64_t exact = countPending_ ? pendingWin_ : credit::whole(amt);
    const bool usesMultiplier = countPending_ && multiplierUsed_;
    // What is unpaid is pendingWin_ while countPending_ holds: the destructor pays it.
    credit::Unpaid unpaid;
    // The spin's row goes with the step that pays it.
    const bool paying = !(winAnim < amt);
    const credit::Step step = credit::step(wallet(), winAnim, amt, exact, unpaid, usesMultiplier,
                                           paying && countPending_ ? takeSpinEntry() : profile::PlayEntry{});
    if (step.rising) {
      setCredit(step.meter);
    } else {
      countPending_ = false;
      multiplierUsed_ = false;
      setCredit(step.meter);
      if (amt > 0) {
        if (soundManagerRef) soundManagerRef->stopWinCount();
        play(SoundCue::WinCountEnd);
      }
      if (boxGameDue(totalSpin) && uiMgr && uiMgr->multiGame) {
        Object& copy = scene().instantiate(uiMgr->multiGame, object());
        if (ports) ports->boxGameOpened(copy);
        totalSpin = 0;
        stopAutoSpin();
      }
      endOfCycle();
    }
    if (winText) winText->setText(formatN0(static_cast<double>(winAnim)));
    if (!step.rising) co_return;
  }
}

}  // namespace velmora
