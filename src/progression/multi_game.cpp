// The box-pick mini game: one box opened draws the pending multiplier; closing removes the game.
#include "progression/multi_game.h"

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/profile.h"
#include "profile/wallet.h"

namespace velmora {

void multiGame::start() {
  // A box can be opened in the frame the game appears, before this runs (input comes first in
  // a frame): hiding the result then would hide its close button for good.
  if (miniGameWinPop && !opened_) miniGameWinPop->setShown(false);
}

void multiGame::openBox() {
  opened_ = true;
  if (miniGamePop) miniGamePop->setShown(false);
  if (miniGameWinPop) miniGameWinPop->setShown(true);
  KeyValueStore& store = runtime().store();
  // Through the wallet: a use of the previous multiplier that is still owed is stored first,
  // so that it cannot overwrite this one later.
  const std::int32_t drawn = runtime().random().range(kBoxLowest, kBoxPastHighest);
  profile::wallet(runtime()).change([drawn](KeyValueStore& view) { view.setInt(profile::kMultiBoxVal, drawn); });
  if (miniMultiplier) miniMultiplier->setText(formatPlain(store.getInt(profile::kMultiBoxVal)) + "x");
  if (machineMultiVal) machineMultiVal->setText(formatPlain(store.getInt(profile::kMultiBoxVal)) + "x");
  if (machineMultiCaption) machineMultiCaption->setShown(true);
  if (sounds) sounds->play(SoundCue::BoxReveal);
  runtime().announce("Your next win is multiplied by " + formatPlain(store.getInt(profile::kMultiBoxVal)) + ".");
}

void multiGame::closeMiniGame() { object().destroy(); }

}  // namespace velmora
