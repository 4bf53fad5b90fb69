// The cannot-save line: shown with its reason while the profile cannot be written.
#include "shell/save_warning.h"

#include "platform/runtime.h"
#include "profile/wallet.h"

namespace velmora {

std::string saveWarning::textFor(const std::string& why) {
  return "The game cannot save: " + why + ". Your credits are kept and saved as soon as it can.";
}

void saveWarning::update() {
  const std::string why = profile::wallet(runtime()).cannotSave();
  if (why == shownWhy_) return;
  shownWhy_ = why;
  if (message && !why.empty()) message->setText(textFor(why));
  if (panel) panel->setShown(!why.empty());
}

}  // namespace velmora
