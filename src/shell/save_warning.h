// The line that tells the player the game cannot save, shown over every scene while that lasts.
#pragma once

#include <string>

#include "platform/component.h"

namespace velmora {

class saveWarning : public Component {
 public:
  // The strip with the text, shown while the game cannot save (this component sits on a parent
  // that stays shown, so that it runs while the strip is hidden).
  Object* panel = nullptr;
  Object* message = nullptr;

  // Reads the wallet each frame: a failed write or an owed credit shows the line, a write that
  // succeeded and nothing owed hides it again.
  void update() override;

  static std::string textFor(const std::string& why);

 private:
  std::string shownWhy_;
};

}  // namespace velmora
