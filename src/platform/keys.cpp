// Key names to key events and back.
#include "platform/keys.h"

#include <array>
#include <utility>

namespace velmora {

namespace {
// Both directions read this one table: a Key without a row here cannot be parsed, and keyName
// gives "?" for it.
constexpr std::array<std::pair<Key, std::string_view>, 8> kNames{{
    {Key::Space, "space"},
    {Key::Enter, "enter"},
    {Key::Left, "left"},
    {Key::Right, "right"},
    {Key::Up, "up"},
    {Key::Down, "down"},
    {Key::M, "m"},
    {Key::Back, "back"},
}};
constexpr std::string_view kUp = "-up";
}  // namespace

std::optional<KeyEvent> parseKey(std::string_view name) {
  bool down = true;
  // The name must be longer than the suffix, so a bare "-up" is no key, while "up-up" is the
  // release of "up" and "up" alone is its press.
  if (name.size() > kUp.size() && name.substr(name.size() - kUp.size()) == kUp) {
    down = false;
    name.remove_suffix(kUp.size());
  }
  for (const auto& [key, text] : kNames)
    if (text == name) return KeyEvent{key, down};
  return std::nullopt;
}

std::string keyName(KeyEvent e) {
  for (const auto& [key, text] : kNames)
    if (key == e.key) return std::string(text) + (e.down ? "" : std::string(kUp));
  return "?";
}

std::string keyNames() {
  std::string out;
  for (const auto& [key, text] : kNames) out += (out.empty() ? "" : ", ") + std::string(text);
  return out + " (a release: NAME-up)";
}

}  // namespace velmora
