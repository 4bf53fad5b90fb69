// The first frame's texts: their list read back as written and nothing else, set ahead on the
// font's thread exactly as they are set when asked, and drawn from there alike.
#include "platform/sdl/first_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/sdl/game_font.h"
#include "sdl/sdl_test_support.h"

namespace velmora {
namespace {

const std::string kFirst = "velmora first texts 1\n";

TEST(FirstTexts, AListReadsBackAsItWasWritten) {
  // A list holds one text a line, so the newline and the backslash have to be escaped on the way
  // out and restored on the way in. The outer spaces must survive too, and 400 is the largest size
  // read, as 401 is refused below.
  const std::vector<TextLook> texts{
      {"VELMORA", 96, 900, TextAlign::Center},
      {"two\nlines \\ and a backslash", 24, 0, TextAlign::Left},
      {"  spaced  ", 400, 1'000'000, TextAlign::Right},
  };
  EXPECT_EQ(parseFirstTexts(formatFirstTexts(texts)), texts);
}

TEST(FirstTexts, LinesThatAreNotTextsAreLeftOut) {
  struct Case {
    std::string what, text;
    std::vector<TextLook> expected;
  };
  const TextLook ok{"ok", 20, 0, TextAlign::Center};
  // A line is size, box width, alignment and value, with the value last so that it may hold
  // spaces: "20 0 1 ok" reads as ok at size 20, box 0, centred. From the size of 0 on, each bad
  // line is followed by that good one, which must still be read, even where the file ends without
  // a newline.
  const std::vector<Case> cases{
      {"another layout's list", "velmora first texts 2\n20 0 1 ok\n", {}},
      {"no first line", "20 0 1 ok\n", {}},
      {"empty", "", {}},
      {"a size of 0", kFirst + "0 0 1 x\n20 0 1 ok\n", {ok}},
      {"a size past the largest", kFirst + "401 0 1 x\n20 0 1 ok", {ok}},
      {"a size that is no number", kFirst + "big 0 1 x\n20 0 1 ok\n", {ok}},
      {"a negative box", kFirst + "20 -3 1 x\n20 0 1 ok\n", {ok}},
      {"an alignment of no kind", kFirst + "20 0 3 x\n20 0 1 ok\n", {ok}},
      {"no value", kFirst + "20 0 1 \n20 0 1\n20 0 1 ok\n", {ok}},
      {"an unknown escape", kFirst + "20 0 1 a\\qb\n20 0 1 ok\n", {ok}},
      {"a backslash at the end", kFirst + "20 0 1 ab\\\n20 0 1 ok\n", {ok}},
      {"a value past its bound", kFirst + "20 0 1 " + std::string(513, 'v') + "\n20 0 1 ok\n", {ok}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseFirstTexts(c.text), c.expected) << c.what;

  std::string many = kFirst;
  for (int i = 0; i < 40; ++i) many += "20 0 1 t" + std::to_string(i) + "\n";
  EXPECT_EQ(parseFirstTexts(many).size(), 32u) << "a list is bounded";
  EXPECT_TRUE(parseFirstTexts(kFirst + std::string(40 * 1024, 'x')).empty()) << "a file past its bound";
  // Texts of the largest size and a long value each: the list stops before they add up to
  // megapixels of glyphs for the font's thread.
  std::string large = kFirst;
  // A size of 400 and a count of 32 are each accepted elsewhere, yet here even the first line is
  // too much.
  for (int i = 0; i < 32; ++i) large += "400 0 1 " + std::string(500, 'W') + "\n";
  EXPECT_TRUE(parseFirstTexts(large).empty());
  // Forty letters at size 400 are accepted once but not twice: the bound is on the sum over the
  // list, not only on each text.
  EXPECT_EQ(parseFirstTexts(kFirst + "400 0 1 " + std::string(40, 'W') + "\n" + "400 0 1 " + std::string(40, 'W') + "\n").size(),
            1u);
}

// A list in a directory of the test's own.
class FirstTextsFiles : public test::WindowFixture {
 protected:
  // The window belongs to a base class, which is destroyed after the members below, so without
  // this reset it would outlive cache_.
  void TearDown() override { window.reset(); }
  const test::OwnRasterCache cache_{"first-texts"};
  const std::filesystem::path& dir_ = cache_.dir();
};

bool samePixels(SDL_Surface* a, SDL_Surface* b) {
  if (a->w != b->w || a->h != b->h || a->format->format != b->format->format) return false;
  // Rows are compared one by one over their visible bytes, because the pitch may add padding at
  // the end of a row that differs between equal pictures.
  for (int y = 0; y < a->h; ++y)
    if (std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch, static_cast<const char*>(b->pixels) + y * b->pitch,
                    static_cast<std::size_t>(a->w) * a->format->BytesPerPixel) != 0)
      return false;
  return true;
}

TEST_F(FirstTextsFiles, TheFontsThreadSetsTheListedTextsAsTheyAreSetWhenAsked) {
  const std::vector<TextLook> texts{
      {"VELMORA", 96, 900, TextAlign::Center},
      {"a meter far too wide for its box 1,234,567,890", 40, 200, TextAlign::Right},
      {"two\nlines", 30, 0, TextAlign::Left},
  };
  // The list has to be written first, since FontOpening is given only its path.
  writeFirstTexts(firstTextsPath(), texts);
  FontOpening opening(firstTextsPath());
  GameFont f = opening.take();
  if (!f.font) GTEST_SKIP() << f.warning;
  EXPECT_EQ(f.listed, texts);
  ASSERT_EQ(f.ahead.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(f.ahead[i].first, texts[i]);
    const SurfacePtr now = renderText(f, texts[i]);
    // A null surface ends the test here, as samePixels reads through both pointers.
    ASSERT_TRUE(now && f.ahead[i].second) << texts[i].value;
    EXPECT_TRUE(samePixels(f.ahead[i].second.get(), now.get())) << texts[i].value;
  }
  closeGameFont(f);
}

TEST_F(FirstTextsFiles, AFirstFrameDrawnFromTheListIsTheFrameDrawnWithout) {
  auto scene = [](Scene& s) {
    for (int i = 0; i < 2; ++i) {
      Object& label = s.root().addChild("label" + std::to_string(i));
      // The labels sit at y 150 and -150, so at a height of 120 they do not overlap.
      label.setLocalPosition({0, 150.0f - 300 * i, 0});
      label.setSize({900, 120});
      label.text().value = i == 0 ? "VELMORA" : "CLASSIC SLOTS";
      label.text().fontSize = i == 0 ? 96 : 36;
    }
  };
  // The first run leaves the list behind by itself; nothing in this test writes it.
  open();
  load(scene);
  step();
  const PixelImage without = shot();
  window.reset();
  const std::vector<TextLook> listed = readFirstTexts(firstTextsPath());
  ASSERT_EQ(listed.size(), 2u) << "the first frame's texts are listed";
  EXPECT_EQ(listed[0].value, "VELMORA");
  EXPECT_EQ(listed[1].value, "CLASSIC SLOTS");
  // A rewrite with the same contents would still move this time, which comparing the texts could
  // not show.
  const auto written = std::filesystem::last_write_time(firstTextsPath());

  open();
  load(scene);
  step();
  EXPECT_EQ(shot().pixels, without.pixels);
  EXPECT_EQ(std::filesystem::last_write_time(firstTextsPath()), written) << "a list that held is not written again";
}

}  // namespace
}  // namespace velmora
