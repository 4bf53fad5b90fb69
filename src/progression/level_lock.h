// A lock overlay over one lobby machine button: the button stays disabled below its level, and
// a press on the lock says which level opens the machine.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/sound_cues.h"

namespace velmora {

// The lobby's line that answers a press on a locked machine; it hides itself again.
class lockNotice : public Component {
 public:
  Object* panel = nullptr;    // shown while the line shows
  Object* message = nullptr;  // its text
  static constexpr double kSeconds = 2.5;

  void show(const std::string& text);

 private:
  Sequence hideLater();
  SequenceHandle hide_ = 0;
};

class levelLock : public Component {
 public:
  std::int32_t levelNumber = 1;  // the level the machine requires
  Object* gameBtn = nullptr;
  Object* levelDisplay = nullptr;
  // For the press on the lock: the machine's name, the line that answers it, the sounds.
  std::string machineName;
  lockNotice* notice = nullptr;
  SoundCues* sounds = nullptr;

  // The check runs each time the overlay is shown.
  void onShown() override;
  // The disabled button keeps its rule; the overlay over it takes the press and says why.
  void pressed();
};

}  // namespace velmora
