// The leaderboard controller: sign-in on demand, the balance as the score, and the screen.
#include "shell/leaderboard_manager.h"

#include <cstdint>

#include "platform/game_services.h"
#include "platform/runtime.h"
#include "profile/profile.h"
#include "profile/wallet.h"
#include "shell/ad_manager.h"

namespace velmora {

namespace {

// Reports the wallet balance as a score, opens the service's leaderboard, and ties an interstitial
// to the visit. showLeaderBoard submits the score first, then opens the board and loads the
// interstitial, or starts a sign-in when nobody is signed in. The interstitial is shown when focus
// comes back, which isLeaderboardOpened remembers.
const char* const kLeaderboardId = VELMORA_LEADERBOARD_ID;

std::string signInLine(bool success) { return success ? "(Pemberhook) Signed in!" : "(Pemberhook) Sign-in failed..."; }
std::string reportLine(bool success) {
  return std::string("(Pemberhook) Leaderboard update success: ") + (success ? "True" : "False");
}

}  // namespace

void leaderboardManager::onFocus(bool focusStatus) {
  if (focusStatus && isLeaderboardOpened) {
    // Cleared before the call so that one opened board leads to one showInter; later focus changes
    // find it false.
    isLeaderboardOpened = false;
    removeLeaderBoard();
  }
}

void leaderboardManager::signIn() {
  GameServices* services = runtime().service<GameServices>();
  if (!services) return;
  services->initialize(GameServices::ClientConfiguration{});
  services->activate();
  std::weak_ptr<bool> alive = alive_;
  // Taken now because the callback may run after this component has ended, when runtime() could no
  // longer be called through it.
  Runtime* rt = &runtime();
  services->authenticate([this, alive, rt](bool success) {
    if (!alive.expired())
      SignInCallback(success);
    else
      rt->writeLog(signInLine(success));  // the answer outlived the scene: still on record
  });
}

void leaderboardManager::SignInCallback(bool success) { log(signInLine(success)); }

void leaderboardManager::submitScore() {
  GameServices* services = runtime().service<GameServices>();
  if (!services || !services->isSignedIn()) return;
  std::int64_t score = profile::wallet(runtime()).balance();
  Runtime* rt = &runtime();
  // Captures the runtime alone, so a late answer needs no alive_ check.
  services->reportScore(score, kLeaderboardId, [rt](bool success) { rt->writeLog(reportLine(success)); });
}

void leaderboardManager::showLeaderBoard() {
  submitScore();
  GameServices* services = runtime().service<GameServices>();
  if (services && services->isSignedIn()) {
    services->showLeaderboardUI(kLeaderboardId);
    isLeaderboardOpened = true;
    if (adManagerRef) adManagerRef->loadAdmobInter();
  } else {
    // The answer is only logged, so the board opens on a later call made once signed in.
    signIn();
  }
}

void leaderboardManager::removeLeaderBoard() {
  if (adManagerRef) adManagerRef->showInter();
}

}  // namespace velmora
