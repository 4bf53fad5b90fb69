// The reference for the game's start-up: a bare SDL2 program that opens a window and a renderer
// as the game does and presents one frame of 200 sprites, then runs until it is ended.
// With VELMORA_BARE_FRAMES=N (at least 1,000) it presents N frames and prints its resident
// memory in kilobytes after frame N/2 and after the last: the reference for memory per frame.
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace {
long residentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
}  // namespace

int main(int, char**) {
  SDL_SetMainReady();
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 2;
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) return 2;
  // The game's choice of renderer: accelerated with vertical sync unless software is asked.
  const char* asked = std::getenv("VELMORA_RENDERER");
  const bool software = asked && !std::strcmp(asked, "software");
  SDL_Renderer* renderer = nullptr;
  if (!software) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 2;

  // One 64 x 64 sprite with a soft edge, drawn 200 times with blending.
  constexpr int kSide = 64;
  std::vector<Uint32> pixels(kSide * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const int dx = x - kSide / 2, dy = y - kSide / 2;
      const Uint32 alpha = dx * dx + dy * dy < kSide * kSide / 4 ? 255 : 0;
      pixels[static_cast<std::size_t>(y * kSide + x)] = (alpha << 24) | 0x00E0B040u;
    }
  SDL_Texture* sprite = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
  if (!sprite) return 2;
  SDL_UpdateTexture(sprite, nullptr, pixels.data(), kSide * 4);
  SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
  const char* framesAsked = std::getenv("VELMORA_BARE_FRAMES");
  const long frames = framesAsked ? std::atol(framesAsked) : 0;
  long shown = 0, kbHalfway = 0;
  for (bool running = true; running;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) running = false;
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < 200; ++i) {
      const SDL_Rect at{(i % 20) * 62, (i / 20) * 70, kSide, kSide};
      SDL_RenderCopy(renderer, sprite, nullptr, &at);
    }
    SDL_RenderPresent(renderer);
    ++shown;
    if (shown == frames / 2) kbHalfway = residentKb();
    if (frames >= 1000 && shown == frames) {
      std::printf("%ld %ld\n", kbHalfway, residentKb());
      running = false;
    }
  }
  SDL_DestroyTexture(sprite);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
