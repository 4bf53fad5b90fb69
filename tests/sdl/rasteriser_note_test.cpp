// The rasteriser's note: its version holds only while the library file it names is unchanged.
#include "platform/sdl/rasteriser_note.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace velmora::art {
namespace {

// Writes a version note through noteVersion and reads it back through notedVersion, changing the
// library file or the note in between. SetUp gives each test an empty directory with a small text
// file as the library, and TearDown removes both. A note must exist before it can be damaged, so
// the damage test first writes a good one.
class RasteriserNote : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once out of each other's directory.
    dir_ = (std::filesystem::path(::testing::TempDir()) / ("rasteriser-note-" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    library_ = dir_ + "/libexample.so";
    std::ofstream(library_) << "a library";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string note() const { return dir_ + "/rasteriser"; }
  std::string dir_, library_;
};

TEST_F(RasteriserNote, TheNotedVersionHoldsWhileItsFileIsUnchanged) {
  EXPECT_FALSE(notedVersion(dir_)) << "no note yet";
  const RasteriserVersion v{2, 6, 3};
  noteVersion(dir_, library_, v);
  EXPECT_EQ(notedVersion(dir_), v);
  const auto written = std::filesystem::last_write_time(note());
  noteVersion(dir_, library_, v);
  EXPECT_EQ(std::filesystem::last_write_time(note()), written) << "a note that holds is not written again";
  noteVersion(dir_, library_, {2, 8, 0});
  EXPECT_EQ(notedVersion(dir_), (RasteriserVersion{2, 8, 0})) << "another version replaces it";

  // The file grows from 9 bytes to 19, so its size differs even if its write time does not.
  std::ofstream(library_, std::ios::app) << ", upgraded";
  EXPECT_FALSE(notedVersion(dir_)) << "the library file changed";
  std::filesystem::remove(library_);
  EXPECT_FALSE(notedVersion(dir_)) << "the library file is gone";
  noteVersion(dir_, library_, v);
  // The earlier note may still lie there, so either no file or a file that yields no version
  // passes.
  EXPECT_FALSE(std::filesystem::exists(note()) && notedVersion(dir_)) << "no note of a file that is not there";
}

TEST_F(RasteriserNote, ADamagedNoteGivesNoVersion) {
  noteVersion(dir_, library_, {2, 6, 3});
  std::string whole;
  {
    std::ifstream in(note());
    whole.assign(std::istreambuf_iterator<char>(in), {});
  }
  // Each damage gets its own copy of the good note. rfind takes the last "2 6 3", so the same
  // digits earlier in the text stay untouched.
  const std::vector<std::pair<std::string, std::function<std::string(std::string)>>> damages{
      {"another layout", [](std::string s) { return s.replace(s.find(" 1\n"), 3, " 9\n"); }},
      {"cut short", [](std::string s) { return s.substr(0, s.size() / 2); }},
      {"a version that is no number", [](std::string s) { return s.replace(s.rfind("2 6 3"), 5, "2 x 3"); }},
      {"a negative version", [](std::string s) { return s.replace(s.rfind("2 6 3"), 5, "2 -6 3"); }},
      {"empty", [](std::string) { return std::string(); }},
  };
  for (const auto& [what, damage] : damages) {
    // The temporary stream closes at the end of this statement, so the damaged text is written out
    // before notedVersion reads it.
    std::ofstream(note(), std::ios::trunc) << damage(whole);
    EXPECT_FALSE(notedVersion(dir_)) << what;
  }
}

}  // namespace
}  // namespace velmora::art
