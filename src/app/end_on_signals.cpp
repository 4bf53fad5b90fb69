// The end signals of a headless run: noted by the handler, acted on by the runtime's next frame.
#include "app/end_on_signals.h"

#include <csignal>
#include <limits>

#include "platform/runtime.h"

namespace velmora {

namespace {

constexpr int kSignals[2] = {SIGTERM, SIGINT};
volatile std::sig_atomic_t endSignal = 0;

extern "C" void noteEndSignal(int signal) { endSignal = signal; }

}  // namespace

EndOnSignals::EndOnSignals(Runtime& runtime) {
  endSignal = 0;
  struct sigaction action {};
  action.sa_handler = noteEndSignal;
  sigemptyset(&action.sa_mask);
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &action, &previous_[i]);
  runtime.addServicePump(
      [&runtime](const Clocks&) {
        if (endSignal != 0) runtime.quit();
      },
      // Nothing is due until a signal came: idle frames may still be skipped.
      [](const Clocks& clocks) { return endSignal != 0 ? clocks.game : std::numeric_limits<double>::infinity(); });
}

EndOnSignals::~EndOnSignals() {
  for (int i = 0; i < 2; ++i) sigaction(kSignals[i], &previous_[i], nullptr);
}

int EndOnSignals::status() { return endSignal != 0 ? 128 + endSignal : 0; }

}  // namespace velmora
