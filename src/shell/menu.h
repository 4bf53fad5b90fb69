// The settings popup: sound and notification toggles, the leaderboard, and closing.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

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
  // The buttons of the player's own settings (reminder, auto-spin spins, win and loss limits),
  // in the order of profile::kPlaySettings; each press steps to the next choice.
  std::array<Object*, 4> playSettings{};
  // The statistics and history screens, opened over the popup (the content builds them).
  std::function<void(Object& popup)> openStatistics;
  std::function<void(Object& popup)> openHistory;

  void onShown() override;
  // A modal popup: takes every key but the back key, which closes it and goes on to the screen
  // behind (the cabinet sees the popup still open and stays; the lobby shows its rate box).
  bool onKey(const KeyEvent& key) override;
  void toggleSound();
  void toggleNotification();
  void removeMenu();
  void openLeaderBoard();
  void stepPlaySetting(std::size_t which);
  void showStatistics();
  void showHistory();
  // The label of a setting's choice: "EVERY 15 MIN", "UNTIL STOPPED", "10X THE BET".
  static std::string choiceLabel(std::size_t which, std::int32_t value);

 private:
  void showPlaySettings();
};

}  // namespace velmora
