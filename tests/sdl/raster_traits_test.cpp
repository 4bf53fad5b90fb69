// A raster's traits: solid only if every pixel is, flat only if every pixel is the first's.
#include "platform/sdl/raster_traits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::art {
namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// A w x h surface of `format` whose pixel (x, y) is pixel(x, y).
SurfacePtr surface(Uint32 format, int w, int h, const std::function<Uint32(int, int)>& pixel) {
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), &SDL_FreeSurface);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<Uint32*>(s->pixels)[static_cast<std::size_t>(y) * (s->pitch / 4) + x] = pixel(x, y);
  return s;
}

TEST(RasterTraits, OpaqueAndFlatAsEveryPixelSays) {
  // ABGR8888: alpha in the top byte. 37 wide: the wide loop's tail is in every row.
  constexpr int kW = 37, kH = 23;
  const Uint32 solidRed = 0xff0000ffu, halfRed = 0x800000ffu;
  struct Case {
    std::string what;
    std::function<Uint32(int, int)> pixel;
    RasterTraits expected;
  };
  const std::vector<Case> cases{
      {"one solid colour", [&](int, int) { return solidRed; }, {true, true}},
      {"one translucent colour (a shade)", [&](int, int) { return halfRed; }, {false, true}},
      {"solid, of two colours", [&](int x, int) { return x < kW / 2 ? solidRed : 0xff00ff00u; }, {true, false}},
      {"solid but the last pixel", [&](int x, int y) { return x == kW - 1 && y == kH - 1 ? halfRed : solidRed; },
       {false, false}},
      {"alike but the last pixel's colour", [&](int x, int y) { return x == kW - 1 && y == kH - 1 ? 0xff0000feu : solidRed; },
       {true, false}},
      {"transparent corners", [&](int x, int y) { return (x == 0 && y == 0) ? 0u : solidRed; }, {false, false}},
  };
  for (const Case& c : cases) {
    SurfacePtr s = surface(SDL_PIXELFORMAT_ABGR8888, kW, kH, c.pixel);
    EXPECT_EQ(traitsOf(s.get()), c.expected) << c.what;
  }
}

TEST(RasterTraits, SurfacesWithoutAlphaAreSolidAndOthersOfOtherSizesHaveNoTraits) {
  SurfacePtr noAlpha = surface(SDL_PIXELFORMAT_RGB888, 5, 5, [](int x, int) { return 0x00ff0000u | static_cast<Uint32>(x); });
  EXPECT_EQ(traitsOf(noAlpha.get()), (RasterTraits{true, false}));
  SurfacePtr rgb24(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 24, SDL_PIXELFORMAT_RGB24), &SDL_FreeSurface);
  EXPECT_EQ(traitsOf(rgb24.get()), RasterTraits{});
  EXPECT_EQ(traitsOf(nullptr), RasterTraits{});
}

}  // namespace
}  // namespace velmora::art
