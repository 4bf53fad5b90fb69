// The session line: the runtime's real time since launch and the wallet's net of wins and bets.
#include "shell/session_clock.h"

#include <cmath>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/wallet.h"

namespace velmora {

std::string sessionClock::textFor(double seconds, std::int64_t net) {
  // Built by appending, not printf: it runs at every bet and every pay.
  const auto minutes = static_cast<long long>(std::floor(std::max(seconds, 0.0) / 60));
  std::string out = "Played ";
  if (minutes >= 60) {
    out += std::to_string(minutes / 60);
    out += minutes % 60 < 10 ? " h 0" : " h ";
    out += std::to_string(minutes % 60);
  } else {
    out += std::to_string(minutes);
  }
  out += " min, net ";
  if (net > 0) out += '+';
  out += formatN0(net);
  return out;
}

void sessionClock::start() {
  wallet_ = &profile::wallet(runtime());
  wallet_->setNetListener([this] { show(); });
  show();
  startSequence(tick());
}

sessionClock::~sessionClock() {
  // The next scene's line listens from its own start.
  if (wallet_) wallet_->clearNetListener();
}

Sequence sessionClock::tick() {
  for (;;) {
    // To the next whole minute of the session, so the line turns with the clock.
    const double now = runtime().realTime();
    co_await waitRealSeconds((std::floor(now / 60) + 1) * 60 - now);
    show();
  }
}

void sessionClock::show() {
  if (!line || !wallet_) return;
  std::string text = textFor(runtime().realTime(), wallet_->sessionNet());
  if (text == shown_) return;
  shown_ = std::move(text);
  line->setText(shown_);
}

}  // namespace velmora
