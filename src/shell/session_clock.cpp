// The session line: the runtime's real time since launch and the wallet's net of wins and bets.
#include "shell/session_clock.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/wallet.h"

namespace velmora {

namespace {

long long minutesOf(double seconds) { return static_cast<long long>(std::floor(std::max(seconds, 0.0) / 60)); }

// "Played 1 h 05 min, net ", written into a stack buffer and then over a string that keeps its
// room, not printf nor appended piece by piece: the line is made at every bet and every pay.
void writeHead(std::string& out, long long minutes) {
  char head[80];
  char* const end = head + sizeof head;
  char* at = head;
  // Room enough for the longest count of minutes; the bound only keeps every write inside.
  const auto put = [&at, end](std::string_view part) {
    if (part.size() > static_cast<std::size_t>(end - at)) return;
    std::memcpy(at, part.data(), part.size());
    at += part.size();
  };
  put("Played ");
  if (minutes >= 60) {
    at = std::to_chars(at, end, minutes / 60).ptr;
    put(minutes % 60 < 10 ? " h 0" : " h ");
    at = std::to_chars(at, end, minutes % 60).ptr;
  } else {
    at = std::to_chars(at, end, minutes).ptr;
  }
  put(" min, net ");
  out.assign(head, at);
}

void appendNet(std::string& out, std::int64_t net) {
  if (net > 0) out += '+';
  appendN0(out, net);
}

}  // namespace

void sessionClock::writeText(std::string& out, double seconds, std::int64_t net) {
  writeHead(out, minutesOf(seconds));
  appendNet(out, net);
}

std::string sessionClock::textFor(double seconds, std::int64_t net) {
  std::string out;
  writeText(out, seconds, net);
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
  // The head turns once a minute: it is kept, and the net written again after it.
  const long long minutes = minutesOf(runtime().realTime());
  if (minutes != headMinutes_) {
    writeHead(text_, minutes);
    headMinutes_ = minutes;
    headSize_ = text_.size();
  } else {
    text_.resize(headSize_);
  }
  appendNet(text_, wallet_->sessionNet());
  if (text_ == shown_) return;
  // Assigned into the strings' own room: neither the line nor what it shows allocates.
  shown_.assign(text_);
  line->text().value.assign(shown_);
}

}  // namespace velmora
