// The session line: the runtime's real time since launch and the wallet's net of wins and bets.
#include "shell/session_clock.h"

#include <cmath>
#include <cstdio>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/wallet.h"

namespace velmora {

std::string sessionClock::textFor(double seconds, std::int64_t net) {
  const auto s = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
  char time[32];
  if (s >= 3600)
    std::snprintf(time, sizeof time, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(time, sizeof time, "%lld:%02lld", s / 60, s % 60);
  return std::string("Played ") + time + ", net " + (net > 0 ? "+" : "") + formatN0(net);
}

void sessionClock::start() {
  show();
  startSequence(tick());
}

Sequence sessionClock::tick() {
  for (;;) {
    // To the next whole second of the session, so the line turns with the clock.
    const double now = runtime().realTime();
    co_await waitRealSeconds(std::floor(now) + 1 - now);
    show();
  }
}

void sessionClock::show() {
  if (!line) return;
  std::string text = textFor(runtime().realTime(), profile::wallet(runtime()).sessionNet());
  if (text == shown_) return;
  shown_ = std::move(text);
  line->setText(shown_);
}

}  // namespace velmora
