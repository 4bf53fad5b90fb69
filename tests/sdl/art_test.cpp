// The game's SVG art: every picture the content names exists, rasterises, and keeps its geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <set>

#include "platform/sdl/late_library.h"
#include "platform/sdl/pixel_image.h"
#include "platform/sdl/sdl_libraries.h"
#include "platform/sdl/svg_art.h"
#include "sdl/sdl_test_support.h"

namespace velmora::test {
namespace {

struct ArtCase {
  std::string name;
  float width, height;
};

std::vector<ArtCase> artCases() {
  std::vector<ArtCase> cases = {
      {"sym_seven", 200, 200},    {"sym_bar", 200, 200},        {"sym_bar2", 200, 200},     {"sym_bar3", 200, 200},
      {"sym_cherry", 200, 200},   {"sym_bell", 200, 200},       {"sym_diamond", 200, 200},  {"sym_wheel", 200, 200},
      {"sym_plum", 200, 200},     {"sym_star", 200, 200},       {"sym_crown", 200, 200},    {"sym_lemon", 200, 200},
      {"sym_melon", 200, 200},    {"reelWindow", 660, 320},     {"button_spin", 240, 110},  {"button_stop", 240, 110},
      {"button_bet", 180, 90},    {"button_max", 180, 90},      {"button_round", 100, 100}, {"jackpotLight", 80, 80},
      {"fastSpinLight", 220, 320}, {"payline", 640, 24},        {"panel", 800, 500},        {"wheel", 600, 600},
      {"wheelPointer", 60, 80},   {"coin", 64, 64},             {"box", 160, 160},          {"lock", 80, 80},
      {"loadingBar", 600, 40},    {"logo", 640, 200},
      // Popups, screens and controls, each at the size its scene draws it.
      {"bonusPanel", 300, 100},   {"timerPanel", 220, 60},      {"creditPanel", 380, 70},   {"spinWinPanel", 560, 380},
      {"ratePanel", 620, 380},    {"miniGamePanel", 720, 420},  {"menuPanel", 640, 440},    {"levelUpPanel", 560, 420},
      {"wheelPanel", 680, 700},   {"button_collect", 240, 80},  {"buttonLeaderboard", 320, 72},
      {"buttonRate", 220, 80},    {"buttonExit", 220, 80},      {"buttonVideo", 160, 64},   {"toggleOn", 140, 64},
      {"toggleOff", 140, 64},     {"buttonClose", 64, 64},      {"buttonSettings", 70, 70}, {"wheelSpinButton", 150, 150},
      {"arrowNext", 80, 120},     {"arrowPrevious", 80, 120},   {"popupShade", 64, 36},     {"menuBackdrop", 64, 36},
      {"splashBackground", 1280, 720}, {"lobbyBackground", 1280, 720}, {"loadingPage", 1280, 720},
      {"loadingBarFrame", 812, 36}, {"levelBarBack", 230, 28},  {"levelBar", 224, 22},      {"levelStar", 64, 64},
      {"levelLock", 64, 64},      {"wheelLightRing", 600, 600}, {"wheelOuterLight", 640, 640},
      {"wheelInsideLight", 220, 220}, {"wheelSegmentA", 140, 250}, {"wheelSegmentB", 140, 250},
      {"button_paytable", 160, 76}, {"buttonSoundOn", 70, 70},   {"buttonSoundOff", 70, 70},  {"coinShower", 600, 300},
      {"sym_blank", 200, 200},    {"paytableBackdrop", 1280, 720}, {"paytableFigures", 316, 620},
      {"holdDot", 16, 16},
  };
  for (int i = 1; i <= 8; ++i) {
    cases.push_back({"cabinet_" + std::to_string(i), 1280, 720});
    cases.push_back({"lobbyButton_" + std::to_string(i), 220, 300});
  }
  return cases;
}

// The share of pixels at least this opaque.
double coverage(const PixelImage& img, int minAlpha) {
  std::size_t solid = 0;
  for (const Rgba& p : img.pixels) solid += p.a >= minAlpha;
  return static_cast<double>(solid) / static_cast<double>(img.pixels.size());
}

TEST(Art, EveryNamedPictureHasItsSizeAndIsNotBlank) {
  for (const ArtCase& c : artCases()) {
    float w = 0, h = 0;
    ASSERT_TRUE(artSize(c.name, w, h)) << c.name << " in " << artDirectory();
    EXPECT_EQ(w, c.width) << c.name;
    EXPECT_EQ(h, c.height) << c.name;
    PixelImage img;
    std::string error;
    ASSERT_TRUE(rasteriseArt(c.name, 128, img, error)) << error;
    EXPECT_EQ(img.width, 128) << c.name;
    EXPECT_NEAR(img.height, 128 * c.height / c.width, 1.5) << c.name;
    EXPECT_GT(coverage(img, 24), 0.04) << c.name << " is (nearly) blank";  // sheens are faint on purpose
  }
}

TEST(Art, EveryFileInTheArtDirectoryIsNamedAndParses) {
  std::set<std::string> named;
  for (const ArtCase& c : artCases()) named.insert(c.name);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(artDirectory())) {
    if (entry.path().extension() != ".svg") continue;
    ++files;
    std::string stem = entry.path().stem().string();
    EXPECT_TRUE(named.count(stem)) << stem << ".svg is not a known picture";
  }
  EXPECT_EQ(files, static_cast<int>(named.size()));
}

// SDL2_image's rasteriser reads memory it never set when it dashes a path or a rounded rectangle,
// and then draws stray lines over it in some runs but not others (the paytable's blank symbol
// did): dashes are left to it only on straight lines and circles, and drawn one by one elsewhere.
TEST(Art, DashesAreOnlyAskedOfLinesAndCircles) {
  const std::regex dashed("<([a-zA-Z]+)[^>]*stroke-dasharray");
  for (const auto& entry : std::filesystem::directory_iterator(artDirectory())) {
    if (entry.path().extension() != ".svg") continue;
    std::ifstream in(entry.path());
    const std::string svg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), dashed); it != std::sregex_iterator(); ++it) {
      const std::string element = (*it)[1];
      EXPECT_TRUE(element == "line" || element == "circle") << entry.path().filename() << ": a dashed " << element;
    }
  }
}

TEST(Art, CabinetsAreOpaqueBackgrounds) {
  for (int i = 1; i <= 8; ++i) {
    PixelImage img;
    std::string error;
    ASSERT_TRUE(rasteriseArt("cabinet_" + std::to_string(i), 320, img, error)) << error;
    EXPECT_EQ(coverage(img, 255), 1.0) << i;
  }
}

TEST(Art, TheReelBezelIsOpenOverEachReel) {
  PixelImage img;
  std::string error;
  ASSERT_TRUE(rasteriseArt("reelWindow", 660, img, error)) << error;
  for (int dx : {-205, 0, 205}) EXPECT_LT(img.at(330 + dx, 160).a, 40) << dx;  // the middle of an opening
  EXPECT_EQ(img.at(330 - 102, 160).a, 255);  // the bars between the openings
  EXPECT_EQ(img.at(10, 160).a, 255);
}

// Segment i is centred 12 + 30*i degrees clockwise from up; prize 50000 (index 2) is gold.
TEST(Art, WheelSegmentsLieWhereTheirRestAnglesPointThem) {
  PixelImage img;
  std::string error;
  ASSERT_TRUE(rasteriseArt("wheel", 600, img, error)) << error;
  auto sample = [&](float degrees) {
    float rad = degrees * 3.14159265f / 180;
    return img.at(static_cast<int>(300 + 200 * std::sin(rad)), static_cast<int>(300 - 200 * std::cos(rad)));
  };
  for (int i = 0; i < 12; ++i) {
    float centre = 12.0f + 30.0f * i;
    Rgba mid = sample(centre);
    EXPECT_EQ(sample(centre - 10), mid) << "segment " << i;
    EXPECT_EQ(sample(centre + 10), mid) << "segment " << i;
    EXPECT_NE(sample(centre + 20), mid) << "segment " << i << " runs past its boundary";
  }
  Rgba gold = sample(72);
  EXPECT_GT(gold.r, 200);
  EXPECT_GT(gold.g, 150);
  EXPECT_LT(gold.b, 80);
}

TEST(Art, BadSpriteNamesHaveNoArt) {
  float w = 0, h = 0;
  for (const char* name : {"", "../CMakeLists", "sym_seven.svg", "a/b", "no_such_sprite"}) EXPECT_FALSE(artSize(name, w, h)) << name;
}

// ---- The raster cache --------------------------------------------------------------------------

// A raster cache in a directory of its own for the test's length.
class RasterCacheTest : public ::testing::Test {
 protected:
  std::vector<std::filesystem::path> entries() const {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
      if (e.path().extension() == ".rgba") out.push_back(e.path());  // the entries, not the rasteriser's note
    return out;
  }
  // The sprite's pixels at that width, or nothing.
  static std::vector<Rgba> rasterised(const std::string& sprite, int width) {
    PixelImage image;
    std::string error;
    if (!rasteriseArt(sprite, width, image, error)) return {};
    return image.pixels;
  }
  const OwnRasterCache cache_{"raster-cache"};
  const std::filesystem::path& dir_ = cache_.dir();
};

TEST_F(RasterCacheTest, ALargeRasterIsKeptAndReadBackAsItWasMadeASmallOneIsNot) {
  const std::vector<Rgba> made = rasterised("splashBackground", 1280);
  ASSERT_EQ(made.size(), std::size_t{1280} * 720);
  ASSERT_EQ(entries().size(), 1u);
  EXPECT_EQ(rasterised("splashBackground", 1280), made);
  EXPECT_EQ(entries().size(), 1u);
  {  // what comes back is the entry's: mark its first pixel
    std::fstream f(entries().front(), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(24);  // past the header
    f.put(static_cast<char>(made[0].r ^ 0xff));
  }
  EXPECT_EQ(rasterised("splashBackground", 1280).front().r, made[0].r ^ 0xff);

  EXPECT_FALSE(rasterised("coin", 64).empty());
  EXPECT_EQ(entries().size(), 1u);  // rasterising it again is cheaper than a file
}

TEST_F(RasterCacheTest, ADamagedEntryIsRasterisedAgainAndReplaced) {
  const std::vector<Rgba> made = rasterised("splashBackground", 1280);
  ASSERT_EQ(entries().size(), 1u);
  const std::filesystem::path entry = entries().front();
  const auto size = std::filesystem::file_size(entry);
  struct Damage {
    const char* what;
    std::function<void(std::fstream&)> apply;
  };
  const std::vector<Damage> damages{
      {"cut short", [&](std::fstream&) { std::filesystem::resize_file(entry, size / 2); }},
      {"not an entry", [](std::fstream& f) { f.seekp(0), f.write("JUNK", 4); }},
      {"a larger size than its pixels", [](std::fstream& f) { f.seekp(12), f.write("\xff\x7f\x00\x00", 4); }},
      {"bytes beyond its pixels", [&](std::fstream&) { std::filesystem::resize_file(entry, size + 7); }},
      {"traits of an unknown kind", [](std::fstream& f) { f.seekp(20), f.write("\x04\x00\x00\x00", 4); }},
  };
  for (const Damage& d : damages) {
    {
      std::fstream f(entry, std::ios::in | std::ios::out | std::ios::binary);
      d.apply(f);
    }
    EXPECT_EQ(rasterised("splashBackground", 1280), made) << d.what;
    EXPECT_EQ(std::filesystem::file_size(entry), size) << d.what << ": not replaced";
  }
}

TEST_F(RasterCacheTest, AnEntryKeepsTheTraitsFoundWhenItWasMade) {
  struct Case {
    std::string sprite;
    int width;
    art::RasterTraits expected;
  };
  // A background, art with open corners, and a shade of one colour stretched over the screen.
  const std::vector<Case> cases{
      {"splashBackground", 1280, {true, false}},
      {"wheel", 600, {false, false}},
      {"popupShade", 1280, {true, true}},
  };
  for (const Case& c : cases) {
    std::string svg;
    ASSERT_TRUE(art::readSvg(c.sprite, svg)) << c.sprite;
    const std::size_t before = entries().size();
    const art::RasterSurface made = art::rasterise(svg, c.width);
    ASSERT_TRUE(made) << c.sprite;
    EXPECT_EQ(made.traits(), c.expected) << c.sprite << " as made";
    ASSERT_EQ(entries().size(), before + 1) << c.sprite << " not kept";
    const art::RasterSurface read = art::rasterise(svg, c.width);
    ASSERT_TRUE(read) << c.sprite;
    EXPECT_EQ(read.traits(), c.expected) << c.sprite << " as read back";
    EXPECT_EQ(art::traitsOf(read.get()), c.expected) << c.sprite << ": the pixels read back say otherwise";
  }
}

// In a process of its own, on the cache the test made, where SDL2_image is still opening (held)
// when the entry is wanted: a rasterise that waited for it would never return (the alarm ends it).
void anEntryIsReadBeforeTheRasteriserOpens(const char* cache) {
  ::alarm(20);
  ::setenv("VELMORA_ART_CACHE_DIR", cache, 1);
  std::string svg;
  if (!art::readSvg("splashBackground", svg)) std::exit(3);
  bool found = false;
  {
    const late::HeldOpenings held;
    late::prefetch(kImageLibraryFile);
    const art::RasterSurface read = art::rasterise(svg, 1280);
    found = read && read.get()->w == 1280 && read.get()->h == 720 && read.traits().opaque;
  }  // the opening goes ahead, so that the process can end
  std::exit(found ? 0 : 4);
}

TEST_F(RasterCacheTest, AnEntryIsFoundBeforeTheRasteriserHasOpenedByTheVersionNotedLastTime) {
  // The child runs this test again from the start: there the cache is the parent's, and
  // rasterising nothing keeps SDL2_image unopened.
  constexpr const char* kParentsCache = "VELMORA_TEST_PARENTS_RASTER_CACHE";
  if (const char* cache = std::getenv(kParentsCache)) anEntryIsReadBeforeTheRasteriserOpens(cache);
  ASSERT_FALSE(rasterised("splashBackground", 1280).empty());
  ASSERT_EQ(entries().size(), 1u);
  ::setenv(kParentsCache, dir_.c_str(), 1);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(anEntryIsReadBeforeTheRasteriserOpens(dir_.c_str()), ::testing::ExitedWithCode(0), "");
  ::unsetenv(kParentsCache);
}

class ArtWindowTest : public WindowFixture {};

TEST_F(ArtWindowTest, SpritesDrawAtTheirObjectsSizeOrTheirOwn) {
  open();
  load([](Scene& s) {
    flatRect(s.root(), "background", {}, {1280, 720}, {0, 0, 0.5f, 1});
    Object& sized = s.root().addChild("sized");
    sized.setLocalPosition({-300, 0, 0});
    sized.setSize({256, 256});
    sized.image().sprite = "coin";
    Object& natural = s.root().addChild("natural");  // no size: the art's 64x64
    natural.setLocalPosition({300, 0, 0});
    natural.image().sprite = "coin";
    Object& tinted = s.root().addChild("tinted");
    tinted.setLocalPosition({0, 200, 0});
    tinted.setSize({128, 128});
    tinted.image().sprite = "coin";
    tinted.image().color = {0, 1, 0, 1};  // the gold coin through a green tint: no red left
  });
  step();
  PixelImage img = shot();
  const Color navy{0, 0, 0.5f, 1};
  EXPECT_FALSE(near(at(img, *window, {-300, 0}), navy));
  EXPECT_FALSE(near(at(img, *window, {-300 + 100, 0}), navy));  // 256 wide: still coin at 100
  EXPECT_FALSE(near(at(img, *window, {300 + 20, 0}), navy));
  EXPECT_TRUE(near(at(img, *window, {300 + 40, 0}), navy));  // 64 wide: background at 40
  Rgba t = at(img, *window, {0, 200});
  EXPECT_LT(t.r, 10);
  EXPECT_GT(t.g, 100);
}

// The wheel turned counter-clockwise to a rest angle 12 + 30*i shows segment i under a pointer
// straight above it: the drawn pixel there has the colour the art gives segment i.
TEST_F(ArtWindowTest, AWheelAtRestShowsItsSegmentUnderThePointer) {
  open();
  load([](Scene& s) {
    Object& wheel = s.root().addChild("wheel");
    wheel.setSize({600, 600});
    wheel.image().sprite = "wheel";
  });
  PixelImage art;
  std::string error;
  ASSERT_TRUE(rasteriseArt("wheel", 600, art, error)) << error;
  Object* wheel = root().findChild("wheel");
  for (int i = 0; i < 12; ++i) {
    float rest = 12.0f + 30.0f * i;
    wheel->setRotation(rest - 1440);  // where the turn ends: full turns do not matter
    step();
    float rad = rest * 3.14159265f / 180;
    Rgba segment = art.at(static_cast<int>(300 + 200 * std::sin(rad)), static_cast<int>(300 - 200 * std::cos(rad)));
    Rgba top = at(shot(), *window, {0, 200});
    Color expect{segment.r / 255.0f, segment.g / 255.0f, segment.b / 255.0f, 1};
    EXPECT_TRUE(near(top, expect, 12)) << "segment " << i << ": drawn " << int(top.r) << "," << int(top.g) << "," << int(top.b);
  }
}


// SDL's allocations counted by size while a test watches (the C library's serve them as before).
struct SdlAllocations {
  static inline SDL_malloc_func cMalloc;
  static inline SDL_calloc_func cCalloc;
  static inline SDL_realloc_func cRealloc;
  static inline SDL_free_func cFree;
  static inline std::atomic<std::size_t> largest{0};
  static void note(std::size_t n) {
    for (std::size_t was = largest; n > was && !largest.compare_exchange_weak(was, n);) {
    }
  }
  SdlAllocations() {
    SDL_GetMemoryFunctions(&cMalloc, &cCalloc, &cRealloc, &cFree);
    SDL_SetMemoryFunctions([](std::size_t n) { return note(n), cMalloc(n); },
                           [](std::size_t k, std::size_t n) { return note(k * n), cCalloc(k, n); },
                           [](void* p, std::size_t n) { return note(n), cRealloc(p, n); }, [](void* p) { cFree(p); });
    largest = 0;
  }
  ~SdlAllocations() { SDL_SetMemoryFunctions(cMalloc, cCalloc, cRealloc, cFree); }
};

class SolidBackgroundTest : public ArtWindowTest {
 protected:
  void showCabinet() {
    load([](Scene& s) {
      Object& cabinet = s.root().addChild("cabinet");
      cabinet.setSize({1280, 720});
      cabinet.image().sprite = "cabinet_3";
    });
  }
  const OwnRasterCache own_{"solid-background"};
  const std::filesystem::path& cache_ = own_.dir();
};

// In software, a full-window background read from the raster cache goes from its entry into the
// window: its first frame makes no second buffer of the window's size, and shows the art.
TEST_F(SolidBackgroundTest, ItIsCopiedIntoTheWindowWithoutATextureOfItsSize) {
  open();
  showCabinet();
  step();  // rasterised and kept in the cache
  window.reset();
  open();
  showCabinet();
  std::size_t largest = 0;
  {
    const SdlAllocations watched;
    step();
    largest = SdlAllocations::largest;
  }
  EXPECT_LT(largest, std::size_t{1280} * 720 * 4 / 2);
  PixelImage art;
  std::string error;
  ASSERT_TRUE(rasteriseArt("cabinet_3", 1280, art, error)) << error;
  const PixelImage frame = shot();
  for (Vec2 p : {Vec2{0, 0}, Vec2{-600, 330}, Vec2{610, -340}, Vec2{-250, -120}}) {
    const Rgba want = art.at(static_cast<int>(640 + p.x), static_cast<int>(360 - p.y));
    const Rgba drawn = at(frame, *window, p);
    EXPECT_TRUE(near(drawn, {want.r / 255.0f, want.g / 255.0f, want.b / 255.0f, 1}, 2))
        << p.x << "," << p.y << ": " << int(drawn.r) << "," << int(drawn.g) << "," << int(drawn.b);
  }
}

// Whether this process maps the file.
bool mapsFile(const std::filesystem::path& file) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(file.string()) != std::string::npos) return true;
  return false;
}

std::vector<std::string> cacheEntries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".rgba") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The entries a first frame read are listed for the next window, which maps them on a thread of
// its own before its first frame, keeps those the frame draws and gives back the others.
TEST_F(SolidBackgroundTest, TheFirstFramesEntriesAreMappedAheadNextTime) {
  open();
  showCabinet();
  step();
  window.reset();
  const std::filesystem::path list = cache_ / "first-rasters";
  std::ifstream in(list);
  std::string first, cabinet, more;
  std::getline(in, first);
  std::getline(in, cabinet);
  EXPECT_EQ(first, "velmora first rasters 1");
  EXPECT_FALSE(std::getline(in, more)) << "only the cabinet was drawn";
  ASSERT_EQ(cacheEntries(cache_), std::vector<std::string>{cabinet});
  // Another entry in the cache, listed too, as if the last first frame had drawn it.
  PixelImage other;
  std::string error;
  ASSERT_TRUE(rasteriseArt("cabinet_5", 1280, other, error)) << error;
  std::string undrawn;
  for (const std::string& name : cacheEntries(cache_))
    if (name != cabinet) undrawn = name;
  ASSERT_FALSE(undrawn.empty());
  std::ofstream(list, std::ios::app) << undrawn << "\n";

  open();
  for (int i = 0; i < 500 && !(mapsFile(cache_ / cabinet) && mapsFile(cache_ / undrawn)); ++i) SDL_Delay(10);
  EXPECT_TRUE(mapsFile(cache_ / cabinet)) << "mapped before the first frame";
  EXPECT_TRUE(mapsFile(cache_ / undrawn));
  showCabinet();
  step();
  EXPECT_TRUE(mapsFile(cache_ / cabinet)) << "the background is drawn from its entry";
  EXPECT_FALSE(mapsFile(cache_ / undrawn)) << "what the first frame did not draw is given back";
  std::ifstream again(list);
  std::string rewritten((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rewritten, "velmora first rasters 1\n" + cabinet + "\n");
  PixelImage art;
  ASSERT_TRUE(rasteriseArt("cabinet_3", 1280, art, error)) << error;
  const Rgba want = art.at(640, 360), drawn = at(shot(), *window, {0, 0});
  EXPECT_TRUE(near(drawn, {want.r / 255.0f, want.g / 255.0f, want.b / 255.0f, 1}, 2));
}

// Drawn in a way a copy cannot be, turned or scaled, it is drawn from a texture made of it then;
// drawn smaller, the frame is cleared around it.
TEST_F(SolidBackgroundTest, TurnedOrScaledItIsStillDrawn) {
  open();
  showCabinet();
  step();
  PixelImage art;
  std::string error;
  ASSERT_TRUE(rasteriseArt("cabinet_3", 1280, art, error)) << error;
  const Rgba centre = art.at(640, 360);
  const Color middle{centre.r / 255.0f, centre.g / 255.0f, centre.b / 255.0f, 1};
  Object* cabinet = root().findChild("cabinet");
  cabinet->setRotation(10);
  step();
  PixelImage frame = shot();
  EXPECT_TRUE(near(at(frame, *window, {0, 0}), middle, 12));
  EXPECT_TRUE(near(at(frame, *window, {-638, 358}), {0, 0, 0, 1}, 2));  // a corner turned away: the clear colour
  cabinet->setRotation(0);
  // A little smaller, from the same raster scaled; smaller still, from a raster of that size, where
  // the frame before showed the art beside it.
  for (float scale : {0.99f, 0.8f}) {
    cabinet->setLocalScale({scale, scale, 1});
    step();
    frame = shot();
    EXPECT_TRUE(near(at(frame, *window, {0, 0}), middle, 12)) << scale;
    EXPECT_TRUE(near(at(frame, *window, {-640 * scale - 3, 360 * scale + 3}), {0, 0, 0, 1}, 2)) << scale;
  }
}

}  // namespace
}  // namespace velmora::test
