// The lobby's level badge, read from the profile as the lobby loads.
#include "progression/level_badge.h"

#include <algorithm>

#include "platform/number_format.h"
#include "platform/runtime.h"
#include "profile/profile.h"
#include "progression/experience.h"

namespace velmora {

void levelBadge::start() {
  KeyValueStore& store = runtime().store();
  // Counted as the machines count them: a damaged level as the first, points never below 0.
  const std::int32_t level = std::max(store.getInt(profile::kLevelNumber), profile::kFirstLevel);
  const std::int64_t points = std::max(store.getInt(profile::kDiamond), 0);
  const std::int64_t threshold = experience::kPointsPerLevel * level;
  if (levelText) levelText->setText(formatPlain(level));
  if (caption)
    caption->setText("LEVEL " + formatPlain(level) + "   " + formatN0(points) + " / " + formatN0(threshold) + " XP");
  if (levelBar) {
    const float share = std::clamp(static_cast<float>(points) / static_cast<float>(threshold), 0.0f, 1.0f);
    Vec3 s = levelBar->localScale();
    levelBar->setLocalScale({share, s.y, s.z});
  }
}

}  // namespace velmora
