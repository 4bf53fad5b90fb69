// The level-up popup: shows the level just reached and its reward, and pays that reward once.
#pragma once

#include <cstdint>

#include "platform/component.h"

namespace velmora {

class levelInfo;

class levelUpPop : public Component {
 public:
  Object* thanksBtn = nullptr;
  Object* levelText = nullptr;
  Object* scoreText = nullptr;
  Object* prnt = nullptr;  // given by levelInfo when the popup is created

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
