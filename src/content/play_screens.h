// The screens of the player's own records, opened from the settings popup: the statistics per
// machine and in total, and the history of the last 100 spins with their stops as pictures.
#pragma once

#include "platform/scene.h"

namespace velmora {

// Full-screen and modal: every key stays on them; the back key or X closes them.
Prefab statisticsPrefab();
Prefab historyPrefab();

// The last spins the history screen lists.
inline constexpr int kHistoryScreenSpins = 100;
inline constexpr int kHistoryRowsPerPage = 10;

}  // namespace velmora
