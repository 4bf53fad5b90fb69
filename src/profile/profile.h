// The player profile: the seven stored keys, their kinds, and the values a launch gives them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/store.h"

namespace velmora::profile {

// Key strings are exact and case-sensitive; no other key of the game's state is ever read or
// written (the one key beside them, below, only remembers a hint).
inline constexpr std::string_view kBalance = "balance";
inline constexpr std::string_view kDiamond = "diamond";
inline constexpr std::string_view kLevelNumber = "levelNumber";
inline constexpr std::string_view kMultiBoxVal = "multiBoxVal";
inline constexpr std::string_view kBonusOldTime = "bonusOldTime";
inline constexpr std::string_view kSoundStatus = "soundStatus";
inline constexpr std::string_view kNotificationStatus = "notificationStatus";
// Not one of the game's seven: set to 1 once the player has seen the hint that holding SPIN
// starts auto spin. Absent, or any other value, means not seen.
inline constexpr std::string_view kAutoSpinHintSeen = "autoSpinHintSeen";

enum class KeyKind { integer, text };

struct KeyInfo {
  std::string_view name;
  KeyKind kind;
  std::string_view meaning;
};

inline constexpr std::array<KeyInfo, 7> kKeys{{
    {kBalance, KeyKind::integer, "the player's credits"},
    {kDiamond, KeyKind::integer, "experience points collected toward the next level"},
    {kLevelNumber, KeyKind::integer, "the player's level"},
    {kMultiBoxVal, KeyKind::integer, "win multiplier left by the box pick; 1 or less: none pending"},
    {kBonusOldTime, KeyKind::text, "when the hourly bonus was last collected (decimal date value)"},
    {kSoundStatus, KeyKind::text, "sound setting, \"on\" or \"off\""},
    {kNotificationStatus, KeyKind::text, "hourly-bonus notification setting, \"on\" or \"off\""},
}};

// Every launch that finds the balance at 0 or below refills it to this.
inline constexpr std::int32_t kStartBalance = 50000;
inline constexpr std::int32_t kFirstLevel = 1;
inline constexpr std::int32_t kFirstDiamond = 1;
inline constexpr std::string_view kOn = "on";
inline constexpr std::string_view kOff = "off";
// What the start-up reads a setting with; a stored "noStatus" counts as never set.
inline constexpr std::string_view kNoStatus = "noStatus";

// Runs at every launch, before the lobby opens: five independent tests, in this order.
// A level of exactly 0 becomes 1; a balance of 0 or less becomes kStartBalance; an absent
// diamond count becomes 1; a setting that is absent or "noStatus" becomes "on". Everything
// else is left as stored, and multiBoxVal and bonusOldTime are never touched.
void applyFirstRunDefaults(KeyValueStore& store);

}  // namespace velmora::profile
