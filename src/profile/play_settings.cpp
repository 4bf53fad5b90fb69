// The player's limit and reminder settings: their choices, words, and reading with a sound default.
#include "profile/play_settings.h"

#include <limits>
#include <memory>
#include <set>

#include "platform/number_format.h"
#include "platform/runtime.h"

namespace velmora::profile {

std::string reminderWords(std::int32_t minutes) {
  return minutes == 0 ? "never" : "every " + std::to_string(minutes) + " minutes";
}
std::string spinsWords(std::int32_t spins) { return spins == 0 ? "until stopped" : std::to_string(spins) + " spins"; }
std::string winStopWords(std::int32_t multiple) {
  return multiple == 0 ? "off" : "a win of " + std::to_string(multiple) + "x the bet";
}
std::string lossStopWords(std::int32_t credits) {
  return credits == 0 ? "off" : "a fall of " + formatN0(std::int64_t{credits});
}

namespace {
bool isChoice(const PlaySetting& s, std::int32_t value) {
  for (std::size_t i = 0; i < s.count; ++i)
    if (s.choices[i] == value) return true;
  return false;
}
}  // namespace

namespace {
// Two reads with different defaults tell an absent (or non-integer) value from any stored integer.
bool intStored(KeyValueStore& store, std::string_view key) {
  constexpr std::int32_t lo = std::numeric_limits<std::int32_t>::min();
  return store.getInt(key, lo) != lo || store.getInt(key, lo + 1) != lo + 1;
}
bool textStored(KeyValueStore& store, std::string_view key) {
  return store.getText(key, "\x1f") != "\x1f" || store.getText(key, "\x1e") != "\x1e";
}
}  // namespace

bool settingStored(KeyValueStore& store, const PlaySetting& setting) {
  return intStored(store, setting.key) || textStored(store, setting.key);
}

std::int32_t readSetting(KeyValueStore& store, const PlaySetting& setting, const SettingLog& log) {
  const std::int32_t def = setting.choices[0];
  if (!intStored(store, setting.key)) {
    // Absent is the default; a text there is a bad value like any other.
    if (log && textStored(store, setting.key)) {
      log("settings: \"" + std::string(setting.key) + "\" holds \"" + store.getText(setting.key) +
          "\", which is none of its choices; using " + setting.words(def));
    }
    return def;
  }
  const std::int32_t value = store.getInt(setting.key, def);
  if (isChoice(setting, value)) return value;
  if (log) {
    log("settings: \"" + std::string(setting.key) + "\" holds " + std::to_string(value) +
        ", which is none of its choices; using " + setting.words(def));
  }
  return def;
}

std::int32_t nextChoice(const PlaySetting& setting, std::int32_t value) {
  for (std::size_t i = 0; i < setting.count; ++i)
    if (setting.choices[i] == value) return setting.choices[(i + 1) % setting.count];
  // A bad value shows as the default: the press goes on from there.
  return setting.choices[1 % setting.count];
}

AutoSpinLimits readAutoSpinLimits(KeyValueStore& store, const SettingLog& log) {
  return {readSetting(store, kAutoSpinSpinLimit, log), readSetting(store, kAutoSpinWinLimit, log),
          readSetting(store, kAutoSpinLossLimit, log)};
}

namespace {
// The bad values a launch has logged already.
struct LoggedSettings {
  std::set<std::string> lines;
};
}  // namespace

std::int32_t readSetting(Runtime& rt, const PlaySetting& setting) {
  return readSetting(rt.store(), setting, [&rt](const std::string& line) {
    LoggedSettings* logged = rt.service<LoggedSettings>();
    if (!logged) {
      auto made = std::make_shared<LoggedSettings>();
      logged = made.get();
      rt.provide(made);
    }
    if (logged->lines.insert(line).second) rt.writeLog(line);
  });
}

AutoSpinLimits readAutoSpinLimits(Runtime& rt) {
  return {readSetting(rt, kAutoSpinSpinLimit), readSetting(rt, kAutoSpinWinLimit), readSetting(rt, kAutoSpinLossLimit)};
}

}  // namespace velmora::profile
