// The experience rule, shared by levelInfo and the simulator's fast path: each spin adds the
// bet's index to the points; a total of more than 40 x level raises the level by one and keeps
// the surplus; a total of 0 counts as 1.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/number_format.h"

namespace velmora::experience {

inline constexpr std::int64_t kPointsPerLevel = 40;
// The level-up popup pays this many credits per level reached.
inline constexpr std::int64_t kRewardPerLevel = 100;

struct Added {
  std::int32_t total = 0;      // the points with the addition, before any level-up
  std::int64_t threshold = 0;  // 40 x the level counted
  bool levelUp = false;
  std::int32_t points = 0;  // the points kept: the surplus after a level-up, else the total
};

// `level` is the level as counted (a damaged negative one counts as the first by the caller).
inline Added add(std::int32_t points, std::int32_t level, std::int64_t add) {
  Added a;
  a.total = saturateToInt32(static_cast<std::int64_t>(points) + add);
  if (a.total == 0) a.total = 1;
  a.threshold = kPointsPerLevel * std::max<std::int64_t>(level, 0);
  a.levelUp = a.total > a.threshold;
  a.points = a.levelUp ? saturateToInt32(a.total - a.threshold) : a.total;
  return a;
}

}  // namespace velmora::experience
