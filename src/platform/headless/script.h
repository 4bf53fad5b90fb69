// Scenario scripts for headless (and window) runs: one command a line, "#" starts a comment.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct ScriptCommand {
  enum Kind { Tap, Press, Release, Back, Wait, FocusLost, FocusBack, Quit, Service, Shot, Key, Texts };
  Kind kind;
  std::string target;   // object name or path (Tap/Press/Release), file (Shot), words (Service), key (Key)
  double seconds = 0;   // Wait
  int line = 0;         // 1-based line number in the script
};

// At most this many bytes of the offending text are quoted in an error, with control characters
// and bytes outside ASCII escaped (\n, \x1b ...) and "..." after a cut.
inline constexpr std::size_t kExcerptBytes = 40;
std::string scriptExcerpt(std::string_view text);

// The largest script read: a bigger one is refused with a clear error.
inline constexpr std::size_t kMaxScriptBytes = 1 << 20;

class ScriptError : public std::runtime_error {
 public:
  // The message is kept to one line whatever it quotes: control characters in it are escaped.
  ScriptError(int line, const std::string& message)
      : std::runtime_error("line " + std::to_string(line) + ": " + oneLine(message)), line_(line) {}
  int line() const { return line_; }

 private:
  static std::string oneLine(const std::string& message);
  int line_;
};

// Parses a whole script; throws ScriptError naming the first bad line, quoting a short escaped
// excerpt of what it could not read.
// Commands: tap NAME, press NAME, release NAME, back, wait SECONDS, focus lost, focus back, quit,
// key NAME (keys.h: space, enter, the arrows, m, back; NAME-up releases), shot FILE, texts (the
// text view of the screen, text_view.h, to the log; it takes no frame), and service commands
// "ad ..." and "leaderboard ..." whose words are passed on to the service that owns them.
std::vector<ScriptCommand> parseScript(const std::string& text);

}  // namespace velmora
