// Scenario scripts for headless (and window) runs: one command a line, "#" starts a comment.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace velmora {

struct ScriptCommand {
  enum Kind { Tap, Press, Release, Back, Wait, FocusLost, FocusBack, Quit, Service, Shot, Key };
  Kind kind;
  std::string target;   // object name or path (Tap/Press/Release), file (Shot), words (Service), key (Key)
  double seconds = 0;   // Wait
  int line = 0;         // 1-based line number in the script
};

class ScriptError : public std::runtime_error {
 public:
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Parses a whole script; throws ScriptError naming the first bad line.
// Commands: tap NAME, press NAME, release NAME, back, wait SECONDS, focus lost, focus back, quit,
// key NAME (keys.h: space, enter, the arrows, m, back; NAME-up releases), shot FILE, and service commands
// "ad ..." and "leaderboard ..." whose words are passed on to the service that owns them.
std::vector<ScriptCommand> parseScript(const std::string& text);

}  // namespace velmora
