// SIGTERM and SIGINT end a headless run as closing the window ends a window run.
#pragma once

#include <signal.h>

namespace velmora {

class Runtime;

// While it lives, the two signals only note themselves: a service pump asks the runtime to quit
// at the next frame, so the frame under way ends, the scene ends (a count under way is paid) and
// what is owed is stored before the process exits. The handlers before it come back after it.
class EndOnSignals {
 public:
  explicit EndOnSignals(Runtime& runtime);
  ~EndOnSignals();
  EndOnSignals(const EndOnSignals&) = delete;
  EndOnSignals& operator=(const EndOnSignals&) = delete;
  // The exit status of a run that a signal ended (128 plus its number), or 0.
  static int status();

 private:
  struct sigaction previous_[2] {};
};

}  // namespace velmora
