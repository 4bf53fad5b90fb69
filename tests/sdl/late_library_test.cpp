// Libraries opened by name after start-up: ahead on a thread or when first needed, with a reason when they cannot be.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sdl/late_library.h"
#include "platform/sdl/sdl_libraries.h"

namespace velmora {
namespace {

TEST(LateLibrary, OpensAheadOrNowAndSaysWhyNot) {
  struct Case {
    const char* file;
    bool ahead;
    bool opens;
  };
  // The four rows pair both ways of opening with a library that exists and one that does not.
  const Case cases[] = {
      {kFontLibraryFile, true, true},
      {kImageLibraryFile, false, true},
      {"libvelmora-no-such-library.so.0", true, false},
      {"libvelmora-none-either.so.0", false, false},
  };
  for (const Case& c : cases) {
    if (c.ahead) late::prefetch(c.file);
    std::string why;
    void* library = late::open(c.file, why);
    EXPECT_EQ(library != nullptr, c.opens) << c.file << ": " << why;
    EXPECT_EQ(why.empty(), c.opens) << c.file << ": " << why;
    std::string again;
    // A second request gives the same handle, or null again after a failure, and the check below
    // wants the same reason with it.
    EXPECT_EQ(late::open(c.file, again), library) << c.file << ": opened once a process";
    EXPECT_EQ(again, why) << c.file;
  }
}

// In a process of its own, where nothing has opened the library yet.
void aHeldOpeningWaits() {
  {
    // The hold lasts as long as this object, so the inner braces decide when the waiting opening
    // may go on.
    const late::HeldOpenings held;
    late::prefetch(kMixerLibraryFile);
    // Gives an opening that ignored the hold time to finish, so that the next check can catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // RTLD_NOLOAD returns a handle only if the library is already loaded, so the check does not
    // load it itself.
    if (dlopen(kMixerLibraryFile, RTLD_NOW | RTLD_NOLOAD)) std::exit(3);  // opened while held
  }
  std::string why;
  // This must come after the hold has ended. The exit codes tell the outcomes apart: 3 for opened
  // too early, 4 for not opened at all, 0 for success.
  std::exit(late::open(kMixerLibraryFile, why) ? 0 : 4);
}

TEST(LateLibrary, AnOpeningStartedWhileHeldWaitsForTheHoldToEnd) {
  // The threadsafe style runs the test program afresh for the child instead of only forking, so
  // libraries opened by earlier tests are not already loaded there.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(aHeldOpeningWaits(), ::testing::ExitedWithCode(0), "");
}

TEST(LateLibrary, AMissingFunctionIsNamed) {
  std::string why;
  void* library = late::open(kFontLibraryFile, why);
  ASSERT_NE(library, nullptr) << why;
  void (*function)() = nullptr;
  EXPECT_FALSE(late::find(library, "TTF_NoSuchFunction", function, why));
  EXPECT_EQ(function, nullptr);
  EXPECT_NE(why.find("TTF_NoSuchFunction"), std::string::npos) << why;
}

TEST(LateLibrary, EveryTableTheGameUsesIsComplete) {
  std::string why;
  EXPECT_NE(ImageLibrary::get(why), nullptr) << why;
  EXPECT_NE(FontLibrary::get(why), nullptr) << why;
  EXPECT_NE(MixerLibrary::get(why), nullptr) << why;
}

}  // namespace
}  // namespace velmora
