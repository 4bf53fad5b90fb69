// The window's start-up: time from starting `velmora` to its first presented frame, beside a bare
// SDL2 program's (bench/first_frame/bare_window.cpp) with the same renderer.
//
// Run by hand: build/bench/velmora_bench --benchmark_filter=FirstFrame
// Each run starts a fresh process with a preloaded probe (bench/first_frame/present_probe.cpp)
// that notes the clock when the first SDL_RenderPresent returns and ends the process; the time
// counted runs from just before the process is started. Library loading, SDL's start-up, the
// window, the renderer, whatever the program does before its first frame and that frame are
// all in it. The two programs take turns; each figure is the median of its runs. Without a
// display the offscreen video driver is used (SDL_VIDEODRIVER in the environment overrides it).
#include <benchmark/benchmark.h>

#if defined(VELMORA_HAVE_SDL) && defined(VELMORA_PRESENT_PROBE)

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

double monotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds from starting the program to the end of its first present, or a negative value. With
// `presents` above 1 the program runs on to that many presents before it is ended.
double firstPresent(const std::vector<std::string>& args, bool software, int presents = 1) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const double start = monotonicSeconds();
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(fds[0]);
    if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0) {  // the game's log would fill the report
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (software)
      setenv("VELMORA_RENDERER", "software", 1);
    else
      unsetenv("VELMORA_RENDERER");
    setenv("LD_PRELOAD", VELMORA_PRESENT_PROBE, 1);
    setenv("VELMORA_PROBE_FD", std::to_string(fds[1]).c_str(), 1);
    setenv("VELMORA_PROBE_PRESENTS", std::to_string(presents).c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(fds[1]);
  std::string line;
  char chunk[64];
  for (ssize_t n; (n = read(fds[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0) break;
    line.append(chunk, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (line.empty()) return -1;
  return std::strtod(line.c_str(), nullptr) - start;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void FirstFrame(benchmark::State& state, bool software) {
  const std::filesystem::path dataDir = std::filesystem::temp_directory_path() / ("velmora-first-frame-" + std::to_string(getpid()));
  const std::vector<std::string> game{VELMORA_EXE, "--data-dir", dataDir.string()};
  const std::vector<std::string> bare{VELMORA_BARE_WINDOW};
  // Once each unmeasured, for a few frames: the profile exists, the first frame's texts are
  // listed and the files are in the page cache, as on a player's second launch.
  if (firstPresent(game, software, 3) < 0 || firstPresent(bare, software, 3) < 0) {
    state.SkipWithError("a program did not present a frame (no video driver?)");
    std::filesystem::remove_all(dataDir);
    return;
  }
  std::vector<double> games, bares;
  for (auto _ : state) {
    const double b = firstPresent(bare, software);
    const double g = firstPresent(game, software);
    state.SetIterationTime(g);
    bares.push_back(b);
    games.push_back(g);
  }
  std::filesystem::remove_all(dataDir);
  state.counters["game_ms"] = median(games) * 1e3;
  state.counters["bare_ms"] = median(bares) * 1e3;
  state.counters["times_bare"] = median(games) / median(bares);  // the goal: at most 1.3
}

BENCHMARK_CAPTURE(FirstFrame, software, true)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FirstFrame, accelerated, false)->UseManualTime()->Iterations(25)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

#endif
