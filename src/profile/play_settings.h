// The player's own limits and reminders: four settings stored beside the profile's keys.
//
// Each is an integer key whose absence means its default, the first of its choices (never, until
// stopped, off); a stored value that is none of its choices (or a text) reads as the default, with
// one log line a launch, and stays stored until the player picks again. None of them changes what a rule
// decides: they only end auto spin early, or pause it, where the player asked.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/store.h"

namespace velmora {
class Runtime;
}

namespace velmora::profile {

inline constexpr std::string_view kReminderMinutes = "reminderMinutes";
inline constexpr std::string_view kAutoSpinSpins = "autoSpinSpins";
inline constexpr std::string_view kAutoSpinWinStop = "autoSpinWinStop";
inline constexpr std::string_view kAutoSpinLossStop = "autoSpinLossStop";

struct PlaySetting {
  std::string_view key;
  std::string_view meaning;
  std::array<std::int32_t, 5> choices;  // the first is the default
  std::size_t count;
  // The words for a choice in the settings and messages: "every 15 minutes", "10 spins".
  std::string (*words)(std::int32_t value);
};

std::string reminderWords(std::int32_t minutes);
std::string spinsWords(std::int32_t spins);
std::string winStopWords(std::int32_t multiple);
std::string lossStopWords(std::int32_t credits);

inline constexpr PlaySetting kReminder{kReminderMinutes, "play-time reminder in minutes; 0: never", {0, 15, 30, 60}, 4,
                                       reminderWords};
inline constexpr PlaySetting kAutoSpinSpinLimit{kAutoSpinSpins, "auto spin ends after this many spins; 0: until stopped",
                                                {0, 10, 25, 50, 100}, 5, spinsWords};
inline constexpr PlaySetting kAutoSpinWinLimit{kAutoSpinWinStop,
                                               "auto spin ends on a win of at least this many times the bet; 0: off",
                                               {0, 10, 50, 100, 500}, 5, winStopWords};
inline constexpr PlaySetting kAutoSpinLossLimit{
    kAutoSpinLossStop, "auto spin ends once the balance has fallen by this many credits since it began; 0: off",
    {0, 1000, 10000, 100000, 1000000}, 5, lossStopWords};
inline constexpr std::array<const PlaySetting*, 4> kPlaySettings{&kReminder, &kAutoSpinSpinLimit, &kAutoSpinWinLimit,
                                                                 &kAutoSpinLossLimit};

using SettingLog = std::function<void(const std::string&)>;
// The stored choice, or the default (with one line to `log` when what is stored is no choice).
std::int32_t readSetting(KeyValueStore& store, const PlaySetting& setting, const SettingLog& log = {});
// The choice after `value` (wrapping to the first), as a settings button steps through them; a
// value that is no choice counts as the default.
std::int32_t nextChoice(const PlaySetting& setting, std::int32_t value);
// Whether the key holds anything at all (a choice, a bad value, another kind).
bool settingStored(KeyValueStore& store, const PlaySetting& setting);

// The auto-spin limits in force, read when auto spin begins.
struct AutoSpinLimits {
  std::int32_t spins = 0;        // 0: until stopped
  std::int32_t winMultiple = 0;  // 0: off
  std::int32_t lossCredits = 0;  // 0: off
};
AutoSpinLimits readAutoSpinLimits(KeyValueStore& store, const SettingLog& log = {});

// The same for a game: from its store, a bad value logged once a launch (per key and value),
// however often the game reads it.
std::int32_t readSetting(Runtime& runtime, const PlaySetting& setting);
AutoSpinLimits readAutoSpinLimits(Runtime& runtime);

}  // namespace velmora::profile
