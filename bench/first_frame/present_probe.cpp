// Preloaded into a program to time its first presented frame: writes the monotonic clock at the
// end of the first SDL_RenderPresent to the descriptor in VELMORA_PROBE_FD, then ends the process.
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
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld.%09ld\n", static_cast<long long>(now.tv_sec), now.tv_nsec);
  if (const char* fd = std::getenv("VELMORA_PROBE_FD"); fd && n > 0) {
    [[maybe_unused]] const ssize_t written = write(std::atoi(fd), line, static_cast<std::size_t>(n));
  }
  _exit(0);  // the frame is what was measured; the rest of the run is not
}
