// The lobby: shows the balance, slides between the pages, opens machines, the menu and the rate box.
#include "shell/lobby.h"

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "platform/tween.h"
#include "profile/profile.h"
#include "profile/wallet.h"
#include "shell/ad_manager.h"
#include "shell/leaderboard_manager.h"
#include "shell/menu.h"

namespace velmora {

namespace {

// Runs the lobby screen: the balance, a strip of two pages, the settings popup and the way into a
// scene. start() puts the arrows and the leaderboard button in their page-one state, and the two
// page methods then switch them together with the strip. A scene opens through a one-second
// sequence, which leaves time for the interstitial and loading page that machine scenes get first.
void show(Object* o, bool shown) {
  if (o) o->setShown(shown);
}

void placeX(Object* o, float x) {
  if (!o) return;
  Vec3 p = o->localPosition();
  // Keeps y, but sets z to 0 whatever it was.
  o->setLocalPosition({x, p.y, 0});
}

}  // namespace

void lobby::start() {
  if (creditText) creditText->setText(formatN0(std::int64_t{profile::wallet(runtime()).balance()}));
  if (adManagerRef) adManagerRef->loadAdmobInter();
  show(loadingPage, false);
  if (adManagerRef) adManagerRef->destroyBanner();
  show(previousBtn, false);
  show(nextBtn, true);
  placeX(leaderboardBtn, -kLeaderboardX);
}

bool lobby::onKey(const KeyEvent& key) {
  // Key releases are taken without acting, so one press of a key acts once.
  if (!key.down) return true;
  // An open menu closes itself on the same key and passes it on: the box shows either way.
  if (key.key == Key::Back) openRatePage();
  if (key.key == Key::Right && nextBtn) runtime().press(*nextBtn);
  if (key.key == Key::Left && previousBtn) runtime().press(*previousBtn);
  return true;
}

void lobby::openScene(const std::string& sceneName) {
  if (sceneName.find("machine") != std::string::npos) {
    if (adManagerRef) adManagerRef->showInter();
    show(loadingPage, true);
  }
  // Other names skip the branch above but still wait the same second.
  startSequence(openSceneDelay(sceneName));
}

// Takes the name by value: the sequence resumes after openScene has returned, when a reference to
// the caller's string could dangle.
Sequence lobby::openSceneDelay(std::string sceneName) {
  co_await waitSeconds(1);
  runtime().loadScene(sceneName);
}

void lobby::openMenu() {
  if (!menu) return;
  Object& copy = scene().instantiate(menu, object());
  menuPage = copy.weak_from_this();
  // Qualified because the member named menu hides the class name inside lobby.
  auto* popup = copy.getComponent<velmora::menu>();
  Object* holder = object().findChild("leaderboardManager");
  // The link is made on each new copy; while it is null, the popup's openLeaderBoard does nothing.
  if (popup && holder) popup->leaderboardManagerRef = holder->getComponent<leaderboardManager>();
}

void lobby::openNextPage() {
  if (lobbyIcon) {
    TweenSpec spec;
    spec.target = lobbyIcon->weak_from_this();
    spec.property = TweenProperty::LocalX;
    spec.to = {kSecondPageX, 0, 0};
    spec.duration = 0.5;
    // The strip slides for half a second, while the arrows and the leaderboard button below change
    // at once.
    tweens().start(std::move(spec), runtime().gameTime());
  }
  show(nextBtn, false);
  show(previousBtn, true);
  placeX(leaderboardBtn, kLeaderboardX);
}

void lobby::openPreviousPage() {
  if (lobbyIcon) {
    TweenSpec spec;
    spec.target = lobbyIcon->weak_from_this();
    spec.property = TweenProperty::LocalX;
    // Back to x 0, the place of page one.
    spec.to = {0, 0, 0};
    spec.duration = 0.5;
    tweens().start(std::move(spec), runtime().gameTime());
  }
  show(nextBtn, true);
  show(previousBtn, false);
  placeX(leaderboardBtn, -kLeaderboardX);
}

void lobby::openRatePage() { show(ratePage, true); }

}  // namespace velmora
