// Preloaded into a program to time its first presented frame: writes the monotonic clock at the
// end of the first SDL_RenderPresent to the descriptor in VELMORA_PROBE_FD, then ends the process
// at once, or after VELMORA_PROBE_PRESENTS presents when that says more than one (a launch that
// leaves what a player's first launch leaves behind, such as the first frame's texts).
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  using Present = void (*)(SDL_Renderer*);
  static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  if (real) real(renderer);
  static int presents = 0;
  if (++presents > 1) {
    const char* wanted = std::getenv("VELMORA_PROBE_PRESENTS");
    if (!wanted || presents >= std::atoi(wanted)) _exit(0);
    return;
  }
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
  if (const char* fd = std::getenv("VELMORA_PROBE_FD"); fd && n > 0) {
    [[maybe_unused]] const ssize_t written = write(std::atoi(fd), line, static_cast<std::size_t>(n));
  }
  if (const char* wanted = std::getenv("VELMORA_PROBE_PRESENTS"); wanted && std::atoi(wanted) > 1) return;
  _exit(0);  // the frame is what was measured; the rest of the run is not
}
