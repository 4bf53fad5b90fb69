// The box-pick mini game: opening a box draws the next spin's win multiplier (2 to 19).
#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/sound_cues.h"

namespace velmora {

class adManager;

// The box's draw: a multiplier in [2, 20), so 2 to 19.
inline constexpr std::int32_t kBoxLowest = 2;
inline constexpr std::int32_t kBoxPastHighest = 20;

class multiGame : public Component {
 public:
  Object* miniGamePop = nullptr;
  Object* miniMultiplier = nullptr;
  Object* miniGameWinPop = nullptr;
  adManager* adManagerRef = nullptr;
  Object* machineMultiVal = nullptr;
  // Given by the scene with the two above: the caption over machineMultiVal, and the sounds.
  Object* machineMultiCaption = nullptr;
  SoundCues* sounds = nullptr;

  void start() override;
  void openBox();
  void closeMiniGame();

 private:
  bool opened_ = false;
};

}  // namespace velmora
