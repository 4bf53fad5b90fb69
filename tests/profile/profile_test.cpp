// The first-run values of the profile: one table of stored states and what a launch leaves.
#include "profile/profile.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/memory_store.h"

namespace velmora::profile {
namespace {

using Value = std::variant<std::int32_t, std::string>;
using State = std::map<std::string_view, std::optional<Value>>;  // nullopt: absent

// The changes are laid over freshInstall(), so an empty map means the launch ends like a fresh
// install whatever was stored. A value that must survive is therefore listed in both maps.
struct Case {
  const char* name;
  State stored;   // written before the launch
  State changes;  // where the result differs from a fresh install
};

// What a launch leaves on a fresh install.
State freshInstall() {
  // The nullopt entries are there to be checked: the launch must not create those keys. Each key
  // in kKeys needs an entry here, because the test looks it up with at(), which throws when it is
  // missing.
  return {{kLevelNumber, 1},        {kBalance, 50000},          {kDiamond, 1},
          {kSoundStatus, "on"},     {kNotificationStatus, "on"}, {kMultiBoxVal, std::nullopt},
          {kBonusOldTime, std::nullopt}};
}

// v(0) picks this overload, as an int matches it better than a null pointer would match the text
// one.
Value v(std::int32_t i) { return i; }
Value v(const char* s) { return std::string(s); }

// The rows sit on either side of each rule's edge. A balance of 0 or less becomes 50000 while 1
// stays; a level is replaced only at exactly 0, so -3 stays; a stored diamond count is kept even
// at 0; and a status text is replaced only when it is exactly "noStatus", case included.
const std::vector<Case> kCases = {
    {"fresh install", {}, {}},
    {"balance 0 is refilled", {{kBalance, v(0)}}, {}},
    {"negative balance is refilled", {{kBalance, v(-250)}}, {}},
    {"lowest balance is refilled", {{kBalance, v(std::numeric_limits<std::int32_t>::min())}}, {}},
    {"balance 1 stays", {{kBalance, v(1)}}, {{kBalance, v(1)}}},
    {"large balance stays", {{kBalance, v(2147483647)}}, {{kBalance, v(2147483647)}}},
    {"level 0 becomes 1", {{kLevelNumber, v(0)}}, {}},
    {"negative level stays", {{kLevelNumber, v(-3)}}, {{kLevelNumber, v(-3)}}},
    {"level 7 stays", {{kLevelNumber, v(7)}}, {{kLevelNumber, v(7)}}},
    {"diamond 0 stays 0", {{kDiamond, v(0)}}, {{kDiamond, v(0)}}},
    {"diamond 1 stays 1", {{kDiamond, v(1)}}, {}},
    {"diamond 40 stays", {{kDiamond, v(40)}}, {{kDiamond, v(40)}}},
    {"negative diamond stays", {{kDiamond, v(-2)}}, {{kDiamond, v(-2)}}},
    {"sound off stays", {{kSoundStatus, v("off")}}, {{kSoundStatus, v("off")}}},
    {"other sound text stays", {{kSoundStatus, v("loud")}}, {{kSoundStatus, v("loud")}}},
    {"empty sound text stays", {{kSoundStatus, v("")}}, {{kSoundStatus, v("")}}},
    {"sound noStatus becomes on", {{kSoundStatus, v("noStatus")}}, {}},
    {"sound NoStatus is another text", {{kSoundStatus, v("NoStatus")}}, {{kSoundStatus, v("NoStatus")}}},
    {"notification off stays", {{kNotificationStatus, v("off")}}, {{kNotificationStatus, v("off")}}},
    {"other notification text stays", {{kNotificationStatus, v("maybe")}}, {{kNotificationStatus, v("maybe")}}},
    {"notification noStatus becomes on", {{kNotificationStatus, v("noStatus")}}, {}},
    {"pending multiplier stays", {{kMultiBoxVal, v(7)}}, {{kMultiBoxVal, v(7)}}},
    {"bonus time stays", {{kBonusOldTime, v("638400000000000000")}}, {{kBonusOldTime, v("638400000000000000")}}},
    {"returning player is left alone",
     {{kLevelNumber, v(12)}, {kBalance, v(8000)}, {kDiamond, v(5)}, {kMultiBoxVal, v(1)},
      {kBonusOldTime, v("638400000000000000")}, {kSoundStatus, v("off")}, {kNotificationStatus, v("on")}},
     {{kLevelNumber, v(12)}, {kBalance, v(8000)}, {kDiamond, v(5)}, {kMultiBoxVal, v(1)},
      {kBonusOldTime, v("638400000000000000")}, {kSoundStatus, v("off")}, {kNotificationStatus, v("on")}}},
    {"broke player of level 30 gets only the balance",
     {{kLevelNumber, v(30)}, {kBalance, v(0)}, {kDiamond, v(0)}, {kSoundStatus, v("off")}},
     {{kLevelNumber, v(30)}, {kDiamond, v(0)}, {kSoundStatus, v("off")}}},
};

TEST(FirstRunDefaults, LeaveEachStoredStateAsTheLaunchRulesSay) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    MemoryStore store;
    for (const auto& [key, value] : c.stored) {
      // The optional is dereferenced unchecked, so a stored entry must hold a value; an absent key
      // is expressed by leaving it out of the row.
      if (const auto* i = std::get_if<std::int32_t>(&*value)) store.setInt(key, *i);
      else store.setText(key, std::get<std::string>(*value));
    }
    applyFirstRunDefaults(store);

    State expected = freshInstall();
    // Overwrites the fresh value key by key. For the broke player of level 30 the balance is not
    // listed, so 50000 is expected, while level 30, diamond 0 and sound off replace the defaults.
    for (const auto& [key, value] : c.changes) expected[key] = value;
    // Goes through all of kKeys and not just the row's own keys, so a rule that touches an
    // unrelated key is caught too.
    for (const KeyInfo& info : kKeys) {
      SCOPED_TRACE(std::string(info.name));
      const std::optional<Value>& want = expected.at(info.name);
      // Presence is checked first, because a read of an absent key returns a default and would
      // hide that it is absent.
      ASSERT_EQ(store.has(info.name), want.has_value());
      if (!want) continue;
      // The key's kind picks the getter, and std::get throws if the table gave that key a value of
      // the other type.
      if (info.kind == KeyKind::integer) {
        EXPECT_EQ(store.getInt(info.name), std::get<std::int32_t>(*want));
      } else {
        EXPECT_EQ(store.getText(info.name), std::get<std::string>(*want));
      }
    }
  }
}

// Records every call so that the order of the five tests and their read defaults show.
class RecordingStore final : public KeyValueStore {
 public:
  std::int32_t getInt(std::string_view key, std::int32_t def) override {
    // The default is recorded as well, since it decides what an absent key counts as.
    calls.push_back("getInt " + std::string(key) + " " + std::to_string(def));
    // Forwards to a real store, so later reads see what earlier calls set.
    return inner.getInt(key, def);
  }
  std::string getText(std::string_view key, std::string_view def) override {
    calls.push_back("getText " + std::string(key) + " " + std::string(def));
    return inner.getText(key, def);
  }
  bool setInt(std::string_view key, std::int32_t value) override {
    calls.push_back("setInt " + std::string(key) + " " + std::to_string(value));
    return inner.setInt(key, value);
  }
  bool setText(std::string_view key, std::string_view value) override {
    calls.push_back("setText " + std::string(key) + " " + std::string(value));
    return inner.setText(key, value);
  }
  // The change's reads and sets are recorded between "update" and "end".
  bool update(const Change& change) override {
    calls.push_back("update");
    // Passes this recorder and not the inner store, so that the calls made by the change are
    // recorded too. There is no rollback here, and success is reported in every case.
    change(*this);
    calls.push_back("end");
    return true;
  }
  MemoryStore inner;
  std::vector<std::string> calls;
};

TEST(FirstRunDefaults, RunTheFiveTestsInOrderWithTheirReadDefaults) {
  RecordingStore store;
  // The store is empty, so each default takes effect. Level is read with 0, which makes an absent
  // level and a stored 0 take the same path, whereas diamond is read with 1, so an absent count
  // becomes 1 and a stored 0 remains 0. Only the balance is read and written inside an update.
  applyFirstRunDefaults(store);
  EXPECT_EQ(store.calls, (std::vector<std::string>{
                             "getInt levelNumber 0",
                             "setInt levelNumber 1",
                             "update",
                             "getInt balance 0",
                             "setInt balance 50000",
                             "end",
                             "getInt diamond 1",
                             "setInt diamond 1",
                             "getText soundStatus noStatus",
                             "setText soundStatus on",
                             "getText notificationStatus noStatus",
                             "setText notificationStatus on",
                         }));
}

}  // namespace
}  // namespace velmora::profile
