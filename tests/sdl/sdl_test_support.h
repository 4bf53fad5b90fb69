// Shared set-up of the window tests: an offscreen window, a runtime, tiny scenes and screenshots.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/memory_store.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/sdl/pixel_image.h"
#include "platform/wall_clock.h"
#include "platform/window.h"

namespace velmora::test {

// Offscreen video and a dummy audio device: the tests need neither a display nor speakers.
inline void useOffscreenDrivers() {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// A raster cache in a directory of the test's own while this lives (the tests run with none).
class OwnRasterCache {
 public:
  explicit OwnRasterCache(const std::string& name)
      : dir_(std::filesystem::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(dir_);
    ::setenv("VELMORA_ART_CACHE_DIR", dir_.c_str(), 1);
  }
  ~OwnRasterCache() {
    ::setenv("VELMORA_ART_CACHE_DIR", "", 1);
    std::filesystem::remove_all(dir_);
  }
  OwnRasterCache(const OwnRasterCache&) = delete;
  OwnRasterCache& operator=(const OwnRasterCache&) = delete;
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

inline Object& flatRect(Object& parent, std::string name, Vec3 pos, Vec2 size, Color c) {
  Object& o = parent.addChild(std::move(name));
  o.setLocalPosition(pos);
  o.setSize(size);
  o.image().color = c;
  return o;
}

// Colours compared per channel with a small tolerance (blending and rounding).
inline bool near(Rgba p, Color c, int tolerance = 6) {
  auto ch = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
  return std::abs(p.r - ch(c.r)) <= tolerance && std::abs(p.g - ch(c.g)) <= tolerance && std::abs(p.b - ch(c.b)) <= tolerance;
}

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { useOffscreenDrivers(); }

  void open(int width = 1280, int height = 720) {
    WindowOptions options;
    options.width = width;
    options.height = height;
    options.softwareRenderer = true;
    std::string error;
    window = createWindow(options, error);
    ASSERT_TRUE(window) << error;
    runtime = std::make_unique<Runtime>(RuntimeParts{std::make_shared<MemoryStore>(), std::make_shared<SeededRandom>(7),
                                                     std::make_shared<SettableWallClock>(), window->audio()});
  }

  void load(std::function<void(Scene&)> build, const std::string& name = "test") {
    runtime->registerScene(name, std::move(build));
    runtime->loadSceneNow(name);
  }

  // One frame as the window loop runs it.
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      window->pumpEvents(*runtime);
      runtime->frame(1.0 / 60);
      window->render(*runtime);
    }
  }

  PixelImage shot() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    for (char& ch : name)
      if (ch == '/') ch = '_';
    std::string path = ::testing::TempDir() + name + ".png";
    std::string error;
    PixelImage img;
    EXPECT_TRUE(window->savePng(path, error)) << error;
    EXPECT_TRUE(readImage(path, img, error)) << error;
    return img;
  }

  // The pixel of a saved frame under a design point.
  static Rgba at(const PixelImage& img, const Window& w, Vec2 design) {
    Vec2 p = w.designToPixel(design);
    return img.at(static_cast<int>(p.x), static_cast<int>(p.y));
  }

  Object& root() { return runtime->scene()->root(); }

  std::unique_ptr<Window> window;    // declared first: the runtime goes first
  std::unique_ptr<Runtime> runtime;
};

}  // namespace velmora::test
