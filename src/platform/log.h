// The debug log: one line per entry, stamped with the game time of the frame.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace velmora {

struct LogLine {
  double gameTime = 0;
  std::string text;
};

class Log {
 public:
  using Sink = std::function<void(const LogLine&)>;
  void write(double gameTime, std::string text);
  void setSink(Sink sink) { sink_ = std::move(sink); }
  // Whether a line written now goes anywhere: a line built at every spin or step is built only
  // then (a simulated run keeps no log).
  bool listened() const { return sink_ || capture_; }
  // Every line so far is kept when capture is on (tests).
  void setCapture(bool on) { capture_ = on; }
  const std::vector<LogLine>& lines() const { return lines_; }
  void clear() { lines_.clear(); }
  // "[1.317] text"
  static std::string stamp(const LogLine& line);

 private:
  Sink sink_;
  bool capture_ = false;
  std::vector<LogLine> lines_;
};

}  // namespace velmora
