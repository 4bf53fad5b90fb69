// The debug log: hands each line to the sink and keeps it while capture is on.
#include "platform/log.h"

#include <fmt/format.h>

#include <cmath>

namespace velmora {

void Log::write(double gameTime, std::string text) {
  LogLine line{gameTime, std::move(text)};
  if (sink_) sink_(line);
  if (capture_) lines_.push_back(std::move(line));
}

std::string Log::stamp(const LogLine& line) {
  // Round to milliseconds half away from zero first: "{:.3f}" alone would round an exact tie
  // such as 0.0625 to even. Adding 0.0 turns -0 into 0.
  const double millis = std::round(line.gameTime * 1000.0) / 1000.0 + 0.0;
  return fmt::format("[{:.3f}] {}", millis, line.text);
}

}  // namespace velmora
