// Parser of scenario scripts: strict, with the line number in every error.
#include "platform/headless/script.h"

#include "platform/keys.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "platform/float_chars.h"

namespace velmora {

namespace {

std::vector<std::string> words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line);
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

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
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value) || value < 0 || value > 1e7)
    throw ScriptError(line, "wait needs a number of seconds from 0 to 10000000, not \"" + text + "\"");
  return value;
}

}  // namespace

std::vector<ScriptCommand> parseScript(const std::string& text) {
  std::vector<ScriptCommand> out;
  std::istringstream in(text);
  std::string raw;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    if (auto hash = raw.find('#'); hash != std::string::npos) raw.erase(hash);
    auto w = words(raw);
    if (w.empty()) continue;
    const std::string& verb = w[0];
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
    } else if (verb == "key") {
      needArgs(1, "key NAME");
      if (!parseKey(w[1])) throw ScriptError(number, "unknown key \"" + w[1] + "\" (" + keyNames() + ")");
      c.kind = ScriptCommand::Key;
      c.target = w[1];
    } else if (verb == "ad" || verb == "leaderboard") {
      if (w.size() < 2) throw ScriptError(number, "usage: " + verb + " EVENT");
      c.kind = ScriptCommand::Service;
      c.target = rest(w, 0);
    } else {
      throw ScriptError(number, "unknown command \"" + verb + "\"");
    }
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace velmora
