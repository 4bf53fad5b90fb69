// The level-up popup: shows the level just reached and its reward, and pays that reward once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.h"

namespace velmora {

class levelInfo;

// A machine that a level opens, in the scene's words.
struct MachineUnlock {
  std::int32_t level = 0;
  std::string name;
};

class levelUpPop : public Component {
 public:
  Object* thanksBtn = nullptr;
  Object* levelText = nullptr;
  Object* scoreText = nullptr;
  Object* prnt = nullptr;  // given by levelInfo when the popup is created
  // The machines that levels open, and the line that names the one this level opens (hidden
  // when it opens none).
  std::vector<MachineUnlock> unlocks;
  Object* unlockText = nullptr;

  void start() override;
  void collectWin();

  // The level this popup was opened for and its reward (level x 100), as read when it started.
  std::int32_t level() const { return level_; }
  std::int32_t reward() const;

 private:
  void readLevel();

  levelInfo* lvlInfo_ = nullptr;
  std::int32_t level_ = 0;
  bool levelRead_ = false;
  bool collected_ = false;
};

}  // namespace velmora
