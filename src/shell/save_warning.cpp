// The cannot-save line: shown with its reason while the profile cannot be written.
#include "shell/save_warning.h"

#include "platform/runtime.h"
#include "profile/wallet.h"

namespace velmora {

std::string saveWarning::textFor(const std::string& why) {
  return "The game cannot save: " + why + ". Your credits are kept and saved as soon as it can.";
}

void saveWarning::start() {
  wallet_ = &profile::wallet(runtime());
  wallet_->setListener([this](const std::string& why) { show(why); });
  show(wallet_->cannotSave());
}

saveWarning::~saveWarning() {
  // The next scene's line listens from its own start.
  if (wallet_) wallet_->clearListener();
}

void saveWarning::show(const std::string& why) {
  if (message && !why.empty()) message->setText(textFor(why));
  if (panel) panel->setShown(!why.empty());
}

}  // namespace velmora
