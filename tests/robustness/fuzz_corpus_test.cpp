// Replays every fuzz corpus file through the entry point its fuzzer calls: each must pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_entries.h"

namespace velmora::fuzzing {
namespace {

namespace fs = std::filesystem;

// One test instance per Target; the parameter carries both the corpus folder's name and the check
// to call.
class FuzzCorpus : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzCorpus, EveryFileOfTheCorpusPasses) {
  const fs::path dir = fs::path(VELMORA_SOURCE_DIR) / "fuzz" / "corpus" / GetParam().name;
  ASSERT_TRUE(fs::is_directory(dir)) << dir;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  // Directory order is unspecified; sorting makes failures come in the same order on every
  // machine.
  std::sort(files.begin(), files.end());
  // Without this, an empty folder would pass with nothing checked.
  ASSERT_FALSE(files.empty()) << "no seeds in " << dir;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An empty answer means the input passed. EXPECT rather than ASSERT, so one bad file does not
    // hide the ones after it.
    EXPECT_EQ(GetParam().check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "")
        << file.filename();
  }
}

// Instances are named after their target, so a new entry in kTargets is replayed without a change
// here.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzCorpus, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora::fuzzing
