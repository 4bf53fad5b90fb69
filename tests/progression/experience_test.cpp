// The experience rule alone: points, thresholds and the surplus a level-up keeps.
#include "progression/experience.h"

#include <gtest/gtest.h>

#include <climits>

namespace velmora {
namespace {

// Runs experience::add over a table of rows and compares the level-up flag and the remaining
// points with what the row expects; the row's reason is printed on failure.
struct AddCase {
  const char* why;
  std::int32_t points;
  std::int32_t level;
  std::int64_t add;
  bool levelUp;
  std::int32_t kept;
};

class Experience : public testing::TestWithParam<AddCase> {};

TEST_P(Experience, AddsPointsAndRaisesPastFortyPerLevel) {
  const AddCase& c = GetParam();
  const experience::Added a = experience::add(c.points, c.level, c.add);
  EXPECT_EQ(a.levelUp, c.levelUp) << c.why;
  EXPECT_EQ(a.points, c.kept) << c.why;
}

// The sum must exceed 40 x level: 31 + 9 = 40 stays, 32 + 9 = 41 raises and keeps 41 - 40 = 1. At
// level 100 the threshold taken off is 4000.
INSTANTIATE_TEST_SUITE_P(
    Cases, Experience,
    testing::Values(AddCase{"exactly 40 x level stays", 31, 1, 9, false, 40},
                    AddCase{"one past it raises and keeps the surplus", 32, 1, 9, true, 1},
                    AddCase{"a total of 0 counts as 1", 0, 1, 0, false, 1},
                    AddCase{"level 0 has no threshold", 1, 0, 0, true, 1},
                    AddCase{"the sum saturates instead of wrapping", INT32_MAX, 100, 9, true, INT32_MAX - 4000}));

}  // namespace
}  // namespace velmora
