// The machine's unobtrusive line of the session so far: time played and the net result in credits.
#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"

namespace velmora {

class sessionClock : public Component {
 public:
  Object* line = nullptr;  // the text it writes

  // From its start, once a real second: the line is rewritten only when it changes.
  void start() override;
  // "Played 12:05, net +1,234": minutes and seconds (hours before them past an hour).
  static std::string textFor(double seconds, std::int64_t net);

 private:
  Sequence tick();
  void show();
  std::string shown_;
};

}  // namespace velmora
