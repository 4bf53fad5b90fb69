// The game's scenes by name: the start-up scene, the lobby and the eight machines.
#pragma once

#include <string_view>

#include "platform/runtime.h"

namespace velmora {

inline constexpr std::string_view kStartScene = "splash";
inline constexpr std::string_view kLobbyScene = "lobby";

void registerScenes(Runtime& runtime);

}  // namespace velmora
