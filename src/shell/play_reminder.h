// The play-time reminder of a machine scene: when the player's interval has passed it pauses
// play after the spin under way and shows the time played and the net result, with KEEP PLAYING
// and LEAVE TO THE LOBBY.
//
// The interval runs on the session's real time, from the launch or from the last reminder (or
// from the moment the setting was changed); it carries from scene to scene. A reminder that
// falls due during a spin waits for the end of its count (spinCycleEnded), one that falls due
// while nothing spins opens at once, and one due while the wheel or another of the cabinet's
// popups is open opens once nothing plays.
#pragma once

#include <functional>

#include "platform/component.h"

namespace velmora {

class Runtime;

class playReminder : public Component {
 public:
  Object* popup = nullptr;    // hidden until due
  Object* message = nullptr;  // its time and result
  std::function<bool()> playIdle;      // no spin under way, no popup of the cabinet's open
  std::function<void()> onKeepPlaying;  // play goes on (auto spin, if it was paused)
  std::function<void()> onLeave;        // back to the lobby

  void start() override;
  ~playReminder() override;
  // The end of a spin's count: true when the reminder opens now, so auto spin pauses.
  bool spinCycleEnded();
  void keepPlaying();
  void leaveToLobby();
  bool open() const { return popup && popup->shownSelf(); }

  // The setting was changed: the interval starts again from now.
  static void settingChanged(Runtime& runtime);

 private:
  Sequence waitForDue();
  void restart();
  void show();
  SequenceHandle waiting_ = 0;
  bool due_ = false;
};

}  // namespace velmora
