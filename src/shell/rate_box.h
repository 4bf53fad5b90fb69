// The rate-or-exit box that the lobby's back key shows: rate the game, or leave it.
#pragma once

#include "platform/component.h"

namespace velmora {

class rateBox : public Component {
 public:
  // Opens the store page; the box stays shown.
  void rateGame();
  // Quits; every profile value is already in the store.
  void exitGame();
};

}  // namespace velmora
