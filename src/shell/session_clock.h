// The machine's unobtrusive line of the session so far: time played and the net result in credits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace velmora {

namespace profile {
class Wallet;
}

class sessionClock : public Component {
 public:
  Object* line = nullptr;  // the text it writes

  // Redrawn when the net changes (the wallet tells it) and when the minute turns: no work in
  // the frames between.
  void start() override;
  ~sessionClock() override;
  // "Played 12 min, net +1,234"; past an hour "Played 1 h 05 min".
  static std::string textFor(double seconds, std::int64_t net);
  // The same written over `out`.
  static void writeText(std::string& out, double seconds, std::int64_t net);

 private:
  Sequence tick();
  void show();
  std::string shown_;
  std::string text_;  // the text being made, kept for its room
  // The minutes its head was written for (none yet), and the head's length.
  long long headMinutes_ = -1;
  std::size_t headSize_ = 0;
  profile::Wallet* wallet_ = nullptr;
};

}  // namespace velmora
