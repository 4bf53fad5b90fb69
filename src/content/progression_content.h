// Scene content of the progression features: level bar and popup, bonus wheel, box pick,
// coin shower, hourly bonus and the lobby's level locks.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "platform/scene.h"

namespace velmora {

class uiManager;
class soundManager;
class coinManager;

// The level each lobby machine button requires, machine1 first. The first machine is open from
// the start; the later ones ask for roughly two levels more each, a few evenings of play apart
// at the middle bets, the last one a longer step.
inline constexpr std::array<int, 8> kMachineRequiredLevels{1, 2, 4, 6, 8, 10, 12, 15};

// The object "levelInfo" under prnt (the machine scene's root, which also holds "uiManager"),
// with its "levelText", "levelBar" and the level-up popup that it copies under prnt.
Object& buildLevelInfo(Scene& scene, Object& prnt);
// The level-up popup: "levelText", "scoreText" and the button "collectWin".
Prefab levelUpPopPrefab();

// The bonus wheel under parent. Geometry: the pointer sits at the top of the wheel; segment r
// is drawn at the angle -kWheelRestAngles[r] on the wheel (counter-clockwise positive, 0 at the
// top), so turning the wheel to its rest angle kWheelRestAngles[r] brings that segment under
// the pointer, and the segment's label shows kWheelPrizes[r].
struct WheelParts {
  Object* spinWheelGame;
  Object* spinWheelPop;
};
WheelParts buildSpinWheel(Scene& scene, Object& parent, uiManager& ui);
// Where segment r sits on the wheel, in degrees (counter-clockwise positive, 0 at the top).
float wheelSegmentAngle(int r);

// The box-pick game: "miniGamePop" with the "openBox" buttons, "miniGameWinPop" with
// "miniMultiplier" and the close button "closeMiniGame".
Prefab multiGamePrefab();

// The coin shower "coinManager" under parent; coins start below the screen's bottom edge.
Object& buildCoinManager(Scene& scene, Object& parent);
// The hourly-bonus panel "hourlyBonus": "collectBefore" with "timeText", "collectAfter" with
// the button "collectBonus".
Object& buildHourlyBonus(Scene& scene, Object& parent, Object& creditText, soundManager* sounds,
                         coinManager* coins);

// The lobby's progression: a "levelLock" overlay (with its "levelDisplay") over each given
// machine button for its required level, the hourly-bonus panel and the coin shower over them.
void addLobbyProgression(Scene& scene, Object& lobbyRoot, Object& creditText, soundManager* sounds,
                         const std::vector<std::pair<Object*, int>>& machineButtonsWithLevels);

}  // namespace velmora
