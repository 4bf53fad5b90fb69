// Parser of scenario scripts: strict, with the line number in every error.
#include "platform/headless/script.h"

#include "platform/keys.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/float_chars.h"

namespace velmora {

namespace {

// Apart from newline, return and tab, a byte outside 0x20 to 0x7e becomes \x and two hex digits,
// high half first: 0x1b gives \x1b. A backslash passes unchanged, so the result is for reading,
// not for decoding back.
void escapeTo(std::string& out, unsigned char c) {
  static const char* const kHex = "0123456789abcdef";
  switch (c) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  if (c < 0x20 || c >= 0x7f) {
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  } else {
    out += static_cast<char>(c);
  }
}

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Joins with single spaces whatever stood between the words in the script, so "ad   x" becomes "ad
// x".
std::string rest(const std::vector<std::string>& w, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < w.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += w[i];
  }
  return out;
}

double parseSeconds(const std::string& text, int line) {
  double value = 0;
  auto [ptr, ec] = doubleFromChars(text.data(), text.data() + text.size(), value);
  // The parse must end at the end of the text, which rejects "5s" although its 5 was read. NaN
  // needs the isfinite test because it compares false with both bounds.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value) || value < 0 || value > 1e7)
    throw ScriptError(line, "wait needs a number of seconds from 0 to 10000000, not \"" + scriptExcerpt(text) + "\"");
  return value;
}

}  // namespace

std::string scriptExcerpt(std::string_view text) {
  std::string out;
  // The cut counts bytes before escaping, so 40 bytes can grow to 160 characters plus the dots.
  for (const unsigned char c : text.substr(0, kExcerptBytes)) escapeTo(out, c);
  if (text.size() > kExcerptBytes) out += "...";
  return out;
}

std::string ScriptError::oneLine(const std::string& message) {
  // Long enough for every message of ours with its excerpt; a longer one quotes too much.
  constexpr std::size_t kLongest = 240;
  std::string out;
  // Bytes from 0x80 up and backslashes pass unchanged here, so an excerpt that scriptExcerpt has
  // already escaped is not escaped twice.
  for (const unsigned char c : std::string_view(message).substr(0, kLongest)) {
    if (c < 0x20 || c == 0x7f) {
      escapeTo(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
  if (message.size() > kLongest) out += "...";
  return out;
}

std::vector<ScriptCommand> parseScript(const std::string& text) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    // Counted before blank and comment lines are skipped, so the number matches the line in the
    // script.
    ++number;
    // The first "#" cuts the line wherever it stands, even inside a word, so no argument can
    // contain one.
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    auto w = words(raw);
    if (w.empty()) continue;
    const std::string& verb = w[0];
    // n leaves out the verb, so w must hold n + 1 words; extra words are an error too.
    auto needArgs = [&](std::size_t n, const char* usage) {
      if (w.size() != n + 1) throw ScriptError(number, std::string("usage: ") + usage);
    };
    ScriptCommand c{ScriptCommand::Quit, "", 0, number};
    if (verb == "tap" || verb == "press" || verb == "release") {
      needArgs(1, (verb + " NAME").c_str());
      c.kind = verb == "tap" ? ScriptCommand::Tap : verb == "press" ? ScriptCommand::Press : ScriptCommand::Release;
      c.target = w[1];
    } else if (verb == "back") {
      needArgs(0, "back");
      c.kind = ScriptCommand::Back;
    } else if (verb == "wait") {
      needArgs(1, "wait SECONDS");
      c.kind = ScriptCommand::Wait;
      c.seconds = parseSeconds(w[1], number);
    } else if (verb == "focus") {
      if (w.size() != 2 || (w[1] != "lost" && w[1] != "back")) throw ScriptError(number, "usage: focus lost | focus back");
      c.kind = w[1] == "lost" ? ScriptCommand::FocusLost : ScriptCommand::FocusBack;
    } else if (verb == "quit") {
      needArgs(0, "quit");
      c.kind = ScriptCommand::Quit;
    } else if (verb == "shot") {
      needArgs(1, "shot FILE");
      c.kind = ScriptCommand::Shot;
      c.target = w[1];
    } else if (verb == "texts") {
      needArgs(0, "texts");
      c.kind = ScriptCommand::Texts;
    } else if (verb == "key") {
      needArgs(1, "key NAME");
      // Only checks the name: the command keeps the text, "-up" included, and ScriptRunner queues
      // it as text.
      if (!parseKey(w[1])) throw ScriptError(number, "unknown key \"" + scriptExcerpt(w[1]) + "\" (" + keyNames() + ")");
      c.kind = ScriptCommand::Key;
      c.target = w[1];
    } else if (verb == "ad" || verb == "leaderboard") {
      // Only the presence of a word after the verb is checked here; an event the service hook
      // refuses fails when the command runs.
      if (w.size() < 2) throw ScriptError(number, "usage: " + verb + " EVENT");
      c.kind = ScriptCommand::Service;
      c.target = rest(w, 0);
    } else {
      throw ScriptError(number, "unknown command \"" + scriptExcerpt(verb) + "\"");
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace velmora
