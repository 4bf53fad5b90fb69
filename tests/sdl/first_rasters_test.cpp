// The first frame's raster cache entries: their list names entries of the cache and nothing else.
#include "platform/sdl/first_rasters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::art {
namespace {

const std::string kFirst = "velmora first rasters 1\n";
const std::string kBackground = "217becc0f10ab4e4-1280.rgba";

TEST(FirstRasters, AListReadsBackAsItWasWritten) {
  // Widths of four, three and one digits, in an order that is not sorted, so the comparison also
  // holds the reader to the order of the list.
  const std::vector<std::string> names{kBackground, "4af60a679713e937-816.rgba", "0000000000000000-1.rgba"};
  EXPECT_EQ(parseFirstRasters(formatFirstRasters(names)), names);
  EXPECT_TRUE(parseFirstRasters(formatFirstRasters({})).empty());
}

TEST(FirstRasters, OnlyNamesOfEntriesAreRead) {
  struct Case {
    std::string what, text;
  };
  const std::vector<Case> cases{
      {"a path out of the cache", "../../.ssh/id_rsa"},
      {"an absolute path", "/etc/passwd"},
      {"an entry under a directory", "art/" + kBackground},
      {"capital digits", "217BECC0F10AB4E4-1280.rgba"},
      {"a short hash", "217becc0f10ab4e-1280.rgba"},
      {"no width", "217becc0f10ab4e4-.rgba"},
      {"a width of six digits", "217becc0f10ab4e4-128000.rgba"},
      {"another suffix", "217becc0f10ab4e4-1280.png"},
      {"a space after it", kBackground + " "},
      {"the list's own file", "first-rasters"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(entryName(c.text)) << c.what;
    // The bad line stands before a good one, so the reader has to skip it and carry on rather than
    // stop there; the empty case makes it a blank line.
    EXPECT_EQ(parseFirstRasters(kFirst + c.text + "\n" + kBackground + "\n"), std::vector<std::string>{kBackground}) << c.what;
    // The writer keeps the same rule: a refused name leaves only the first line.
    EXPECT_EQ(formatFirstRasters({c.text}), kFirst) << c.what;
  }
  EXPECT_TRUE(parseFirstRasters("velmora first rasters 2\n" + kBackground + "\n").empty()) << "another layout's list";
  EXPECT_TRUE(parseFirstRasters(kBackground + "\n").empty()) << "no first line";
  std::string many = kFirst;
  // The first 17 characters are the hash and its hyphen, so this makes twelve distinct names,
  // widths 100 to 111, of which eight are kept.
  for (int i = 0; i < 12; ++i) many += kBackground.substr(0, 17) + std::to_string(100 + i) + ".rgba\n";
  EXPECT_EQ(parseFirstRasters(many).size(), 8u) << "a list is bounded";
  // The valid name near the top is lost too: a file that is too long is refused whole, not cut.
  EXPECT_TRUE(parseFirstRasters(kFirst + kBackground + "\n" + std::string(5000, '\n')).empty()) << "a file past its bound";
}

}  // namespace
}  // namespace velmora::art
