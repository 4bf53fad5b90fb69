// The cabinet's keys and its way out: the keyboard map of a machine screen and the back key's
// return to the lobby.
#include "machines/cabinet.h"

#include "platform/runtime.h"

namespace velmora {

bool cabinet::popupOpen() const { return !menuPage.expired() || !paytablePage.expired(); }

void cabinet::leaveForLobby() {
  ports->callAds(AdCall::destroyBanner);
  runtime().loadScene("lobby");
}

void cabinet::backKey() {
  // The back key leaves for the lobby once no settings popup or paytable is open and the banner
  // request has been answered. The verdict is this frame's: a press the rules ignore stays
  // ignored. One that leaves while the reels turn is held until the count has started, so that a
  // spin's outcome is always scored (and its win stored) before the scene ends.
  if (popupOpen() || !ports || !ports->bannerAnswered()) return;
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

void cabinet::stepBetDown() {
  // Keyboard only: one step down. The smallest bet stays: a wrap to the largest affordable bet
  // would stake most of the balance on one slip.
  if (betId <= 0) return;
  betId = bets::down(betId);
  betAmount = betVal[static_cast<std::size_t>(betId)];
  if (betText) betText->setText(formatN0(std::int64_t{betAmount}));
}

}  // namespace velmora
