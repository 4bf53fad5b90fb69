// The keys a back end hands the game, as input events: which key, and whether it went down or up.
//
// The back key is one of them (Escape, or Android's back). Names, as scripts and the window use
// them: "space", "enter", "left", "right", "up", "down", "m" and "back"; a release is the name
// followed by "-up" ("space-up").
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

enum class Key { Back, Space, Enter, Left, Right, Up, Down, M };

struct KeyEvent {
  Key key = Key::Back;
  bool down = true;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// "space", "space-up", ...; empty for a name that is not a key.
std::optional<KeyEvent> parseKey(std::string_view name);
std::string keyName(KeyEvent e);
// The names parseKey takes, for messages ("space, enter, left, ...").
std::string keyNames();

// Space and Enter both press a screen's main button.
inline bool isConfirm(Key k) { return k == Key::Space || k == Key::Enter; }

}  // namespace velmora
