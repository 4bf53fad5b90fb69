// What a prize count in a machine scene needs of the scene: the meters it writes and the sounds
// it plays. The scene's reference holder (the object named "uiManager") provides them.
#pragma once

#include "platform/object.h"
#include "platform/sound_cues.h"

namespace velmora {

class PrizeCountLinks {
 public:
  virtual Object* creditMeter() const = 0;
  virtual Object* winMeter() const = 0;
  virtual SoundCues* sounds() const = 0;
  // The machine whose totals of play a prize counts in (1 .. 8).
  virtual int machineNumber() const = 0;

 protected:
  ~PrizeCountLinks() = default;
};

}  // namespace velmora
