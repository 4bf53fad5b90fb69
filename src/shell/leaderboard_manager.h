// Publishes the balance as a score on the game service's leaderboard and shows its screen.
#pragma once

#include <memory>

#include "platform/component.h"

namespace velmora {

class adManager;

class leaderboardManager : public Component {
 public:
  bool isLeaderboardOpened = false;
  adManager* adManagerRef = nullptr;

  void onFocus(bool focusStatus) override;
  void signIn();
  void SignInCallback(bool success);
  void submitScore();
  void showLeaderBoard();
  void removeLeaderBoard();

 private:
  // The service answers later; an answer that comes after this component has ended must not
  // call into it. Callbacks hold a weak reference to this token.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmora
