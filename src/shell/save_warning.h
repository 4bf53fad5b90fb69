// The line that tells the player the game cannot save, shown over every scene while that lasts.
#pragma once

#include <string>

#include "platform/component.h"
#include "profile/wallet.h"

namespace velmora {

class saveWarning : public Component {
 public:
  // The strip with the text, shown while the game cannot save.
  Object* panel = nullptr;
  Object* message = nullptr;

  // Listens to the runtime's wallet from its start to its end: a failed write or an owed credit
  // shows the line with its reason, a write that succeeded with nothing owed hides it.
  void start() override;
  ~saveWarning() override;
  static std::string textFor(const std::string& why);

 private:
  void show(const std::string& why);
  profile::Wallet* wallet_ = nullptr;  // the runtime's, which outlives every scene
};

}  // namespace velmora
