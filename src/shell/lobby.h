// The lobby's controller: balance, two pages of machine buttons, the menu, and the way into a machine.
#pragma once

#include <string>

#include "platform/component.h"

namespace velmora {

class adManager;

class lobby : public Component {
 public:
  Object* ratePage = nullptr;       // the rate-or-exit box, hidden until the back key
  ObjectRef menuPage;               // the menu copy the last openMenu created (set by code)
  Prefab menu;                      // the stored settings popup
  Object* creditText = nullptr;
  adManager* adManagerRef = nullptr;
  Object* loadingPage = nullptr;
  Object* nextBtn = nullptr;
  Object* previousBtn = nullptr;
  Object* lobbyIcon = nullptr;      // the strip carrying both pages; x 0 is page one, -986 page two
  Object* leaderboardBtn = nullptr; // x -320 on page one, 320 on page two

  void start() override;
  // The back key shows the rate box; Left and Right press the page arrows.
  bool onKey(const KeyEvent& key) override;

  // Machine scenes (names containing "machine") get the interstitial and the loading page;
  // every name is loaded 1 s later.
  void openScene(const std::string& sceneName);
  Sequence openSceneDelay(std::string sceneName);
  void openMenu();
  void openNextPage();
  void openPreviousPage();
  void openRatePage();

  static constexpr float kSecondPageX = -986;
  static constexpr float kLeaderboardX = 320;
};

}  // namespace velmora
