// The player's limit and reminder settings as stored: absent, a choice, or a value that is none.
#include <gtest/gtest.h>

#include "platform/memory_store.h"
#include "profile/play_settings.h"

namespace velmora::profile {
namespace {

// Checks how stored settings are read and stepped through. Each row fills a fresh store, reads the
// reminder setting and counts the lines passed to the log callback. A number outside the choices,
// or a text, reads as the default 0 with one line, and reading leaves the bad value in the store.
struct StoredCase {
  const char* what;
  void (*store)(KeyValueStore&);
  std::int32_t reads;
  int logLines;
};

TEST(PlaySettings, AnAbsentKeyIsTheDefaultAndABadValueFallsBackToItWithOneLine) {
  // Nearly all rows read 0, so the line count is what tells a chosen or absent 0 from one that a
  // bad value fell back to.
  const StoredCase cases[] = {
      {"absent", [](KeyValueStore&) {}, 0, 0},
      {"a choice", [](KeyValueStore& s) { s.setInt(kReminderMinutes, 30); }, 30, 0},
      {"never", [](KeyValueStore& s) { s.setInt(kReminderMinutes, 0); }, 0, 0},
      {"no choice", [](KeyValueStore& s) { s.setInt(kReminderMinutes, 20); }, 0, 1},
      {"negative", [](KeyValueStore& s) { s.setInt(kReminderMinutes, -15); }, 0, 1},
      {"a text", [](KeyValueStore& s) { s.setText(kReminderMinutes, "often"); }, 0, 1},
  };
  for (const StoredCase& c : cases) {
    MemoryStore store;
    c.store(store);
    int lines = 0;
    EXPECT_EQ(readSetting(store, kReminder, [&](const std::string&) { ++lines; }), c.reads) << c.what;
    EXPECT_EQ(lines, c.logLines) << c.what;
  }
}

TEST(PlaySettings, ABadValueStaysStoredUntilThePlayerChooses) {
  MemoryStore store;
  store.setInt(kAutoSpinLossStop, 7);
  EXPECT_EQ(readAutoSpinLimits(store).lossCredits, 0);
  EXPECT_EQ(store.getInt(kAutoSpinLossStop), 7);
  // Being stored is about the key, not about a valid value: the 7 counts although it reads as 0.
  EXPECT_TRUE(settingStored(store, kAutoSpinLossLimit));
  EXPECT_FALSE(settingStored(store, kAutoSpinSpinLimit));
}

TEST(PlaySettings, EachPressStepsToTheNextChoiceAndWrapsToTheDefault) {
  std::vector<std::int32_t> seen;
  std::int32_t v = kAutoSpinSpinLimit.choices[0];
  // Six presses cover the five choices and show the wrap from 100 to 0 and on to 10.
  for (int i = 0; i < 6; ++i) seen.push_back(v = nextChoice(kAutoSpinSpinLimit, v));
  EXPECT_EQ(seen, (std::vector<std::int32_t>{10, 25, 50, 100, 0, 10}));
  EXPECT_EQ(nextChoice(kReminder, 20), 15);  // a bad value reads as the default: the next after it
}

}  // namespace
}  // namespace velmora::profile
