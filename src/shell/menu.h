// The settings popup: sound and notification toggles, the leaderboard, and closing.
#pragma once

#include "platform/component.h"

namespace velmora {

class leaderboardManager;

class menu : public Component {
 public:
  Object* soundOn = nullptr;
  Object* soundOff = nullptr;
  Object* machineSoundOn = nullptr;
  Object* machineSoundOff = nullptr;
  Object* notificationOn = nullptr;
  Object* notificationOff = nullptr;
  leaderboardManager* leaderboardManagerRef = nullptr;

  void onShown() override;
  // A modal popup: takes every key but the back key, which closes it and goes on to the screen
  // behind (the cabinet sees the popup still open and stays; the lobby shows its rate box).
  bool onKey(const KeyEvent& key) override;
  void toggleSound();
  void toggleNotification();
  void removeMenu();
  void openLeaderBoard();
};

}  // namespace velmora
