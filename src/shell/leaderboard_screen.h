// The leaderboard screen that the game service opens: the local board's best scores.
//
// The game-services layer decides when the screen opens and closes (game_services.h: headless it
// closes itself, in the window the player closes it); this component draws it over everything
// else while it is open: rank, score and date of the best scores, the player's own best marked.
// While open it takes every key and every press on its backdrop; the back key, Space, Enter and
// its X close it.
#pragma once

#include <vector>

#include "platform/component.h"

namespace velmora {

class GameServices;

class leaderboardScreen : public Component {
 public:
  static constexpr int kRows = 10;

  Object* page = nullptr;
  struct Row {
    Object* row = nullptr;  // shown when there is an entry for it
    Object* rank = nullptr;
    Object* score = nullptr;
    Object* date = nullptr;
    Object* mark = nullptr;  // "YOUR BEST"
  };
  std::vector<Row> rows;
  Object* empty = nullptr;  // "No scores yet"

  void start() override;
  void update() override;
  bool updateDue() const override;  // when the service opened or closed the board
  bool onKey(const KeyEvent& key) override;
  void closeLeaderboard();

 private:
  void fill();
  GameServices* services_ = nullptr;  // the runtime's, which outlives every scene
  bool open_ = false;
};

}  // namespace velmora
