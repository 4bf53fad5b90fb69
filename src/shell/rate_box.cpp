// The rate-or-exit box's two choices.
#include "shell/rate_box.h"

#include "platform/runtime.h"

namespace velmora {

void rateBox::rateGame() { runtime().openUrl(VELMORA_STORE_URL); }

void rateBox::exitGame() { runtime().quit(); }

}  // namespace velmora
