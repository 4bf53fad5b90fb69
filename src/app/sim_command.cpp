// The simulator: a simulated player in the real machine scene, workers in child processes, the report.
#include "app/sim_command.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "content/scenes.h"
#include "machines/cabinet.h"
#include "app/par_report.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "platform/ads.h"
#include "platform/frame_driver.h"
#include "platform/game_services.h"
#include "platform/memory_store.h"
#include "platform/notifications.h"
#include "platform/number_format.h"
#include "platform/random.h"
#include "platform/runtime.h"
#include "platform/social.h"
#include "platform/wall_clock.h"
#include "profile/profile.h"
#include "progression/level_info.h"
#include "progression/multi_game.h"
#include "progression/spin_wheel.h"
#include "progression/spin_wheel_manager.h"

namespace velmora {

namespace {

constexpr double kFrame = 1.0 / 60;
constexpr std::int64_t kStartUtc = 1767225600;  // 2026-01-01T00:00:00Z: the run does not depend on the day
// A game that goes this long in game time without a spin starting has stalled.
constexpr double kStallSeconds = 600;
// The wheel popup counts its prize up in ten steps of 0.05 s.
constexpr double kPopupCount = 0.5 - 1e-6;

bool receives(Object* o) {
  return o && o->hasButton() && o->button().interactable && o->shownInHierarchy() && !o->destroyPending();
}

class SimulatedPlayer {
 public:
  explicit SimulatedPlayer(const FullGameOptions& options) : options_(options), bet_(options.sim.bet) {
    store_ = std::make_shared<MemoryStore>();
    clock_ = std::make_shared<SettableWallClock>(kStartUtc, 0);
    runtime_ = std::make_unique<Runtime>(RuntimeParts{store_, std::make_shared<SeededRandom>(options.sim.seed), clock_,
                                                      std::make_shared<SilentAudio>()});
    Runtime& rt = *runtime_;
    AdNetwork::install(rt, AdAnswerMode::Fill);
    GameServices::install(rt, LocalLeaderboard::inMemory());
    rt.provide(std::make_shared<Social>());
    provideNotifications(rt, NotificationService::inMemory());
    registerScenes(rt);
    driver_ = std::make_unique<FrameDriver>(rt, kFrame, clock_.get());
    driver_->setSkipIdle(options.skipIdleFrames);
  }

  SimTotals play(const std::function<void(std::int64_t)>& progress) {
    Runtime& rt = *runtime_;
    profile::applyFirstRunDefaults(*store_);
    store_->setInt(profile::kBalance, options_.sim.startBalance);
    startBalance_ = options_.sim.startBalance;
    rt.loadSceneNow("machine" + std::to_string(options_.sim.machine));
    advance();
    findObjects();
    chooseBet();

    const std::int64_t spins = options_.sim.spins;
    double lastStart = rt.gameTime();
    while (!done_) {
      act();
      if (done_) break;
      advance();
      const std::int64_t before = started_;
      observe();
      if (started_ != before) {
        lastStart = rt.gameTime();
        if (progress && (started_ & 1023) == 0) progress(started_);
      }
      if (rt.gameTime() - lastStart > kStallSeconds)
        throw std::runtime_error("the game stopped spinning after spin " + std::to_string(started_) + " of " +
                                 std::to_string(spins) + " (" + stateText() + ")");
    }
    finishSpin();
    checkLedger();
    if (progress) progress(started_);
    return totals_;
  }

 private:
  void advance() { driver_->step(); }

  void findObjects() {
    Scene& scene = *runtime_->scene();
    Object* machine = scene.find("machine");
    cab_ = machine ? machine->getComponent<cabinet>() : nullptr;
    if (!cab_) throw std::runtime_error("the machine scene has no cabinet");
    levelInfo_ = cab_->levelInfoRef ? cab_->levelInfoRef->getComponent<levelInfo>() : nullptr;
    wheelBtn_ = scene.find("spinWheelBtn");
    collectPrize_ = scene.find("removeSpinPop");
    Object* manager = scene.find("spinWheelManager");
    wheelManager_ = manager ? manager->getComponent<spinWheelManager>() : nullptr;
    wheel_ = cab_->spinWheelGame ? cab_->spinWheelGame->getComponent<spinWheel>() : nullptr;
    if (!levelInfo_ || !wheel_ || !wheelBtn_ || !collectPrize_ || !wheelManager_ || !cab_->spinBtn || !cab_->spinStopButton ||
        !cab_->spinWheelPop)
      throw std::runtime_error("the machine scene lacks a part the simulated player uses");
  }

  void chooseBet() {
    // BET ONE steps up through the bets the balance covers, as a player picks one.
    for (int taps = 0; cab_->betAmount != bet_ && taps < 12; ++taps) {
      runtime_->queueTap(*cab_->betOneBtn);
      advance();
    }
    if (cab_->betAmount != bet_)
      throw std::invalid_argument("a start balance of " + std::to_string(startBalance_) + " does not cover a bet of " +
                                  std::to_string(bet_));
  }

  std::int32_t balance() { return store_->getInt(profile::kBalance); }

  void apply(std::int64_t change) {
    if (change == 0) return;
    store_->setInt(profile::kBalance, saturateToInt32(static_cast<std::int64_t>(balance()) + change));
  }

  void observe() {
    const bool turning = cab_->reelsTurning();
    const bool counting = cab_->countPending();
    if (turning && !wasTurning_) onSpinStart();
    if (counting && !wasCounting_) onScoring();
    wasTurning_ = turning;
    wasCounting_ = counting;
  }

  void onSpinStart() {
    finishSpin();
    if (cab_->betAmount != bet_)
      throw std::runtime_error("the cabinet changed the bet to " + std::to_string(cab_->betAmount));
    ++started_;
    ++totals_.spins;
    totals_.bets += cab_->betAmount;
    spinOpen_ = true;
    pay_ = 0;
  }

  // The cabinet has just scored: the win its count pays, as the spin model settled it.
  void onScoring() {
    const SpinWin& scored = cab_->lastWin();
    const std::int64_t win = scored.win;
    if (scored.usesMultiplier()) ++totals_.boxedSpins;
    totals_.wins += win;
    if (win > 0) ++totals_.hits;
    if (scored.outcome.wheel) {
      ++totals_.wheels;
      wheelOpen_ = true;
      wheelSpun_ = false;
    }
    pay_ += win;
    // The next spin starts in the same step as this win lands when auto spin goes on: settle
    // the balance it will find now. Otherwise the check runs before the player's next press;
    // only a large win is banked now, before it lands.
    const std::int64_t after = static_cast<std::int64_t>(balance()) + win;
    if (cab_->autoSpin && cab_->totalSpin < kSpinsPerBoxGame)
      apply(Bankroll::adjust(after, bet_, totals_));
    else if (win > 0)
      apply(Bankroll::bank(after, totals_));
  }

  void finishSpin() {
    if (!spinOpen_) return;
    spinOpen_ = false;
    if (pay_ <= 0) return;
    totals_.sumSquares += static_cast<unsigned __int128>(pay_) * static_cast<unsigned __int128>(pay_);
    totals_.biggestPay = std::max(totals_.biggestPay, pay_);
  }

  static bool startedCopy(Object& root) {
    for (const auto& c : root.components())
      if (!c->started()) return false;
    return true;
  }

  void tap(Object& o) {
    runtime_->queueTap(o);
  }

  // One input at most per frame, in the order a player deals with what the screen shows.
  void act() {
    Runtime& rt = *runtime_;
    const std::int64_t spins = options_.sim.spins;
    if (pressing_) {
      // The long press holds until auto spin has started; then the finger comes up.
      if (cab_->autoSpin) {
        rt.queuePointerUp(*cab_->spinBtn);
        pressing_ = false;
      }
      return;
    }
    if (started_ >= spins && cab_->autoSpin) {
      if (receives(cab_->spinStopButton)) tap(*cab_->spinStopButton);
      return;
    }
    // A player taps only what has been drawn: a copy once it has started.
    if (Object* pop = levelInfo_->lastLevelUpPop(); pop && !pop->destroyPending() && startedCopy(*pop)) {
      Object* collect = pop->findChild("collectWin");
      if (receives(collect)) {
        const std::int64_t reward = std::int64_t{store_->getInt(profile::kLevelNumber)} * 100;
        ++totals_.levelUps;
        totals_.levelRewards += reward;
        tap(*collect);
        return;
      }
    }
    if (wheelOpen_) {
      if (!wheelSpun_) {
        if (wheel_->started() && receives(wheelBtn_)) {
          tap(*wheelBtn_);
          wheelSpun_ = true;
          popupSeenAt_.reset();
        }
        return;
      }
      Object* pop = cab_->spinWheelPop;
      const std::int32_t prize = wheelManager_->spinBonus();
      if (pop->shownSelf() && !popupSeenAt_) popupSeenAt_ = runtime_->gameTime();
      // The player collects once the popup has counted up to the prize (its count takes ten
      // steps of 0.05 s; an earlier prize of the same amount may still be showing before).
      if (popupSeenAt_ && runtime_->gameTime() >= *popupSeenAt_ + kPopupCount && wheelManager_->spinWin &&
          wheelManager_->spinWin->text().value == formatN0(std::int64_t{prize}) && receives(collectPrize_)) {
        totals_.wheelPrizes += prize;
        pay_ += prize;
        prizeLandsAt_ = static_cast<std::int64_t>(balance()) + prize;
        prizeLanding_ = true;
        wheelOpen_ = false;
        tap(*collectPrize_);
        return;
      }
    }
    const bool idle = !cab_->reelsTurning() && !cab_->countPending() && !cab_->autoSpin;
    if (!idle) return;
    if (Object* box = cab_->object().findChild("multiGame"); box && started_ < spins) {
      auto* game = box->getComponent<multiGame>();
      if (!game || !game->started()) return;
      if (game->miniGamePop && game->miniGamePop->shownSelf()) {
        if (Object* first = game->miniGamePop->findChild("openBox"); receives(first)) {
          ++totals_.boxGames;
          tap(*first);
        }
      } else if (Object* close = game->miniGameWinPop ? game->miniGameWinPop->findChild("closeMiniGame") : nullptr;
                 receives(close)) {
        tap(*close);
      }
      return;
    }
    if (prizeLanding_) {
      // The prize's count ends on the balance before the next spin is pressed.
      if (balance() < prizeLandsAt_) return;
      prizeLanding_ = false;
    }
    if (wheelOpen_ || cab_->spinWheelActive) return;
    if (started_ < spins) {
      if (!receives(cab_->spinBtn)) return;
      apply(Bankroll::adjust(balance(), bet_, totals_));
      rt.queuePointerDown(*cab_->spinBtn);
      pressing_ = true;
      return;
    }
    if (runtime_->scene()->sequences().liveCount() == 0) done_ = true;
  }

  std::string stateText() {
    Object* box = cab_->object().findChild("multiGame");
    auto flag = [](const char* name, bool on) { return std::string(on ? " " : " !") + name; };
    return flag("autoSpin", cab_->autoSpin) + flag("reelsTurning", cab_->reelsTurning()) +
           flag("countPending", cab_->countPending()) + flag("spinButton", receives(cab_->spinBtn)) +
           flag("wheelActive", cab_->spinWheelActive) + flag("wheelOpen", wheelOpen_) + flag("prizeLanding", prizeLanding_) +
           flag("pressing", pressing_) + flag("boxGame", box != nullptr) +
           flag("levelUpPopup", levelInfo_->lastLevelUpPop() != nullptr);
  }

  // Every credit the store received is one the simulator counted.
  void checkLedger() {
    const SimTotals& t = totals_;
    const std::int64_t expected = startBalance_ - t.bets + t.wins + t.wheelPrizes + t.levelRewards + t.refillCredits +
                                  t.topUpCredits - t.banked;
    if (balance() != expected)
      throw std::runtime_error("the stored balance is " + std::to_string(balance()) + " but the counted amounts give " +
                               std::to_string(expected));
  }

  FullGameOptions options_;
  std::int32_t bet_;
  std::shared_ptr<MemoryStore> store_;
  std::shared_ptr<SettableWallClock> clock_;
  std::unique_ptr<Runtime> runtime_;
  std::unique_ptr<FrameDriver> driver_;
  cabinet* cab_ = nullptr;
  levelInfo* levelInfo_ = nullptr;
  spinWheelManager* wheelManager_ = nullptr;
  spinWheel* wheel_ = nullptr;
  Object* wheelBtn_ = nullptr;
  Object* collectPrize_ = nullptr;

  SimTotals totals_;
  std::int64_t startBalance_ = 0;
  std::int64_t started_ = 0;
  bool wasTurning_ = false;
  bool wasCounting_ = false;
  bool spinOpen_ = false;
  std::int64_t pay_ = 0;
  bool pressing_ = false;
  bool wheelOpen_ = false;
  bool wheelSpun_ = false;
  std::optional<double> popupSeenAt_;
  bool prizeLanding_ = false;
  std::int64_t prizeLandsAt_ = 0;
  bool done_ = false;
};

void validate(const SimCommandOptions& o) {
  if (o.machine < 1 || o.machine > kMachineCount)
    throw std::invalid_argument("no machine " + std::to_string(o.machine) + "; machines are 1 to " +
                                std::to_string(kMachineCount));
  if (o.spins < 1) throw std::invalid_argument("--spins takes a count of 1 or more");
  if (o.threads < 1 || o.threads > 1024) throw std::invalid_argument("--threads takes 1 to 1024");
  if (betIndex(o.bet) < 0) {
    std::string list;
    for (std::int32_t b : cabinetBets()) list += (list.empty() ? "" : ", ") + std::to_string(b);
    throw std::invalid_argument("a bet of " + std::to_string(o.bet) + " is not one of the cabinet's bets (" + list + ")");
  }
  if (o.startBalance < o.bet)
    throw std::invalid_argument("a start balance of " + std::to_string(o.startBalance) + " does not cover the bet");
}

// ---- workers in child processes ---------------------------------------------------------------

enum class MessageKind : std::int32_t { Progress, Done, Failed };
struct MessageHeader {
  MessageKind kind;
  std::int32_t size;
};

bool writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void send(int fd, MessageKind kind, const void* data, std::size_t size) {
  const MessageHeader h{kind, static_cast<std::int32_t>(size)};
  writeAll(fd, &h, sizeof h);
  if (size > 0) writeAll(fd, data, size);
}

struct Worker {
  pid_t pid = -1;
  int fd = -1;
  std::string buffer;
  std::int64_t done = 0;
  bool finished = false;
  std::string error;
  SimTotals totals;
};

// Takes whole messages off the buffer; returns false when the worker said it is finished.
void drain(Worker& w) {
  for (;;) {
    if (w.buffer.size() < sizeof(MessageHeader)) return;
    MessageHeader h;
    std::memcpy(&h, w.buffer.data(), sizeof h);
    const std::size_t total = sizeof h + static_cast<std::size_t>(h.size);
    if (w.buffer.size() < total) return;
    const char* body = w.buffer.data() + sizeof h;
    switch (h.kind) {
      case MessageKind::Progress:
        if (h.size == sizeof(std::int64_t)) std::memcpy(&w.done, body, sizeof w.done);
        break;
      case MessageKind::Done:
        if (h.size == sizeof(SimTotals)) std::memcpy(&w.totals, body, sizeof w.totals);
        w.finished = true;
        break;
      case MessageKind::Failed:
        w.error.assign(body, static_cast<std::size_t>(h.size));
        w.finished = true;
        break;
    }
    w.buffer.erase(0, total);
  }
}

SimTotals runWorker(const SimCommandOptions& o, int index, const std::function<void(std::int64_t)>& progress) {
  SimOptions sim;
  sim.machine = o.machine;
  sim.spins = o.spins / o.threads + (index < o.spins % o.threads ? 1 : 0);
  sim.bet = o.bet;
  sim.startBalance = o.startBalance;
  sim.seed = workerSeed(o.seed, index);
  if (o.fast) return runFast(sim, progress);
  return runFullGame({sim, true}, progress);
}

}  // namespace

SimTotals runFullGame(const FullGameOptions& options, const std::function<void(std::int64_t)>& progress) {
  const SimOptions& o = options.sim;
  if (o.machine < 1 || o.machine > kMachineCount) throw std::invalid_argument("no machine " + std::to_string(o.machine));
  if (o.spins < 0) throw std::invalid_argument("a negative spin count");
  if (betIndex(o.bet) < 0) throw std::invalid_argument("a bet of " + std::to_string(o.bet) + " is not one of the cabinet's bets");
  SimulatedPlayer player(options);
  return player.play(progress);
}

SimTotals runSimulation(const SimCommandOptions& options, const std::function<void(std::int64_t)>& progress) {
  validate(options);
  if (options.threads == 1) return runWorker(options, 0, progress);

  std::cout.flush();
  std::cerr.flush();
  std::vector<Worker> workers(static_cast<std::size_t>(options.threads));
  for (int i = 0; i < options.threads; ++i) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("cannot start a worker: no pipe");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("cannot start a worker process");
    if (pid == 0) {
      ::close(fds[0]);
      const int out = fds[1];
      try {
        auto last = std::chrono::steady_clock::now();
        const SimTotals t = runWorker(options, i, [out, &last](std::int64_t done) {
          const auto now = std::chrono::steady_clock::now();
          if (now - last < std::chrono::milliseconds(100)) return;
          last = now;
          send(out, MessageKind::Progress, &done, sizeof done);
        });
        send(out, MessageKind::Done, &t, sizeof t);
      } catch (const std::exception& e) {
        const std::string what = e.what();
        send(out, MessageKind::Failed, what.data(), what.size());
      }
      ::close(out);
      ::_exit(0);
    }
    ::close(fds[1]);
    workers[static_cast<std::size_t>(i)].pid = pid;
    workers[static_cast<std::size_t>(i)].fd = fds[0];
  }

  std::size_t open = workers.size();
  std::vector<pollfd> polls;
  while (open > 0) {
    polls.clear();
    for (const Worker& w : workers)
      if (w.fd >= 0) polls.push_back({w.fd, POLLIN, 0});
    if (::poll(polls.data(), polls.size(), 200) < 0 && errno != EINTR) break;
    for (Worker& w : workers) {
      if (w.fd < 0) continue;
      char chunk[4096];
      const auto it = std::find_if(polls.begin(), polls.end(), [&](const pollfd& p) { return p.fd == w.fd; });
      if (it == polls.end() || it->revents == 0) continue;
      const ssize_t n = ::read(w.fd, chunk, sizeof chunk);
      if (n > 0) {
        w.buffer.append(chunk, static_cast<std::size_t>(n));
        drain(w);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      ::close(w.fd);
      w.fd = -1;
      --open;
    }
    if (progress) {
      std::int64_t done = 0;
      for (const Worker& w : workers) done += w.finished ? w.totals.spins : w.done;
      progress(done);
    }
  }
  SimTotals all;
  std::string errors;
  for (std::size_t i = 0; i < workers.size(); ++i) {
    Worker& w = workers[i];
    int status = 0;
    while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!w.error.empty())
      errors += "worker " + std::to_string(i) + ": " + w.error + "\n";
    else if (!w.finished)
      errors += "worker " + std::to_string(i) + " ended without its totals\n";
    else
      all.add(w.totals);
  }
  if (!errors.empty()) throw std::runtime_error(errors.substr(0, errors.size() - 1));
  return all;
}

namespace {

class ProgressBar {
 public:
  ProgressBar(std::int64_t total, std::ostream& err)
      : total_(total), err_(err), on_(::isatty(STDERR_FILENO) == 1 && &err == &std::cerr),
        start_(std::chrono::steady_clock::now()) {}
  ~ProgressBar() { clear(); }
  void update(std::int64_t done) {
    if (!on_) return;
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - start_).count();
    if (seconds < 1 || now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    const double part = total_ > 0 ? std::min(1.0, static_cast<double>(done) / static_cast<double>(total_)) : 1;
    constexpr int width = 30;
    const int filled = static_cast<int>(part * width);
    char line[160];
    std::snprintf(line, sizeof line, "\rsim [%s%s] %5.1f%%  %s spins/s ", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                  std::string(static_cast<std::size_t>(width - filled), '.').c_str(), part * 100,
                  formatN0(static_cast<std::int64_t>(static_cast<double>(done) / seconds)).c_str());
    err_ << line << std::flush;
    shown_ = true;
  }
  void clear() {
    if (!shown_) return;
    err_ << "\r" << std::string(72, ' ') << "\r" << std::flush;
    shown_ = false;
  }

 private:
  std::int64_t total_;
  std::ostream& err_;
  bool on_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point last_{};
};

std::string fixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

}  // namespace

int simCommand(const SimCommandOptions& options, std::ostream& out, std::ostream& err) {
  try {
    validate(options);
  } catch (const std::invalid_argument& e) {
    err << "velmora sim: " << e.what() << "\n";
    return 2;
  }
  SimTotals t;
  const auto start = std::chrono::steady_clock::now();
  try {
    ProgressBar bar(options.spins, err);
    t = runSimulation(options, [&bar](std::int64_t done) { bar.update(done); });
  } catch (const std::invalid_argument& e) {
    err << "velmora sim: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    err << "velmora sim: " << e.what() << "\n";
    return 1;
  }
  const double seconds = std::max(1e-9, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  const SimEstimate e = estimate(t);
  const ParReport par = parReport(options.machine);
  const double exact = par.atBet(options.bet).total.toDouble();
  const bool within = e.low <= exact && exact <= e.high;
  const double rate = static_cast<double>(t.spins) / seconds;

  if (options.json) {
    nlohmann::json j;
    j["machine"] = options.machine;
    j["spins"] = t.spins;
    j["bet"] = options.bet;
    j["seed"] = options.seed;
    j["threads"] = options.threads;
    j["path"] = options.fast ? "fast" : "game";
    j["return"] = e.value;
    j["ci95"] = {{"low", e.low}, {"high", e.high}};
    j["exact_return"] = exact;
    j["within"] = within;
    j["hit_frequency"] = e.hitFrequency;
    j["bets"] = t.bets;
    j["wins"] = t.wins;
    j["hits"] = t.hits;
    j["wheels"] = t.wheels;
    j["wheel_prizes"] = t.wheelPrizes;
    j["box_games"] = t.boxGames;
    j["boxed_spins"] = t.boxedSpins;
    j["level_ups"] = t.levelUps;
    j["level_rewards"] = t.levelRewards;
    j["refills"] = t.refills;
    j["refill_credits"] = t.refillCredits;
    j["top_ups"] = t.topUps;
    j["top_up_credits"] = t.topUpCredits;
    j["banked"] = t.banked;
    j["biggest_pay"] = t.biggestPay;
    j["seconds"] = seconds;
    j["spins_per_second"] = rate;
    out << j.dump() << "\n";
    return 0;
  }
  out << "machine " << options.machine << " (" << par.name << "): " << formatN0(t.spins) << " spins at "
      << formatN0(std::int64_t{options.bet}) << ", seed " << options.seed << ", " << options.threads
      << (options.threads == 1 ? " game" : " games") << ", " << (options.fast ? "fast path" : "the full game") << "\n";
  out << "  return per credit bet  " << fixed(e.value, 6) << "  (95% interval " << fixed(e.low, 6) << " to "
      << fixed(e.high, 6) << ")\n";
  out << "  exact return           " << fixed(exact, 6) << "  " << (within ? "within" : "NOT within")
      << " the interval\n";
  out << "  hit frequency          " << fixed(e.hitFrequency * 100, 3) << "%\n";
  out << "  wheel                  " << formatN0(t.wheels) << " spins, " << formatN0(t.wheelPrizes) << " credits\n";
  out << "  box-pick games         " << formatN0(t.boxGames) << " (" << formatN0(t.boxedSpins) << " spins multiplied)\n";
  out << "  apart from the return  " << formatN0(t.levelUps) << " level-ups paying " << formatN0(t.levelRewards)
      << "; " << formatN0(t.refills) << " refills (" << formatN0(t.refillCredits) << "), " << formatN0(t.topUps)
      << " top-ups below the bet (" << formatN0(t.topUpCredits) << "), " << formatN0(t.banked) << " banked\n";
  out << "  spins per second       " << formatN0(static_cast<std::int64_t>(rate)) << "  (" << fixed(seconds, 2)
      << " s)\n";
  return 0;
}

std::unique_ptr<Subcommand> defineSimCommand(CLI::App& app) {
  struct Sim final : Subcommand {
    CLI::App* cmd = nullptr;
    SimCommandOptions options;
    bool chosen() const override { return cmd->parsed(); }
    int run(std::ostream& out, std::ostream& err) override { return simCommand(options, out, err); }
  };
  auto sim = std::make_unique<Sim>();
  SimCommandOptions& o = sim->options;
  CLI::App* cmd = app.add_subcommand("sim", "Simulate the whole game headless and compare it with the par sheet");
  cmd->add_option("MACHINE", o.machine, "Machine 1 to 8")->required();
  cmd->add_option("--spins", o.spins, "Number of spins, over all games")->required();
  cmd->add_option("--bet", o.bet, "Bet per spin, one of the cabinet's bets (default 3)");
  cmd->add_option("--seed", o.seed, "Seed of the first game; game i plays a seed made from it and i (default 1)");
  cmd->add_option("--threads", o.threads, "Independent games played at once (default 1)");
  cmd->add_option("--balance", o.startBalance, "Starting balance (default 50000)");
  cmd->add_flag("--json", o.json, "One JSON object");
  cmd->add_flag("--fast", o.fast, "The fast path: the rule set without the runtime, the same draws");
  sim->cmd = cmd;
  return sim;
}

}  // namespace velmora
