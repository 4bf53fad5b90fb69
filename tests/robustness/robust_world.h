// A headless game over any store (a disk store for fault tests), with the helpers the robustness tests share.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

#include "content/scenes.h"
#include "machines/cabinet.h"
#include "machines/nudge.h"
#include "machines/rule_sets.h"
#include "machines/scoring.h"
#include "platform/ads.h"
#include "platform/audio.h"
#include "platform/game_services.h"
#include "platform/memory_store.h"
#include "platform/notifications.h"
#include "platform/random.h"
#include "platform/frame_driver.h"
#include "platform/runtime.h"
#include "platform/social.h"
#include "platform/sqlite_store.h"
#include "platform/wall_clock.h"
#include "profile/data_dir.h"
#include "profile/profile.h"

namespace velmora::robust {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed with the object.
struct ScratchDir {
  fs::path path;
  explicit ScratchDir(const std::string& tag = "robust") {
    std::random_device rd;
    path = fs::temp_directory_path() /
           ("velmora-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(path);
  }
  ~ScratchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
};

// A plain SQLite connection of its own, as another process or a hand edit would have.
class RawDb {
 public:
  explicit RawDb(const fs::path& file) {
    if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) throw std::runtime_error(sqlite3_errmsg(db_));
  }
  ~RawDb() { sqlite3_close(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      const std::string msg = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(sql + ": " + msg);
    }
  }
  // Runs a statement and reports its result code instead of throwing.
  int tryExec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }
  std::vector<std::string> column(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(stmt, 0);
      rows.emplace_back(t ? reinterpret_cast<const char*>(t) : "NULL");
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  std::string scalar(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    std::string out = "(none)";
    if (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(stmt, 0);
      out = t ? reinterpret_cast<const char*>(t) : "NULL";
    }
    sqlite3_finalize(stmt);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

// Forwards to a store and remembers, per key, the last value whose set returned true (seeded
// with what the store held when the recording began), and every set that failed.
class RecordingStore final : public KeyValueStore {
 public:
  explicit RecordingStore(std::shared_ptr<KeyValueStore> inner) : inner_(std::move(inner)) {
    for (const auto& k : profile::kKeys) lastStored_[std::string(k.name)] = current(k);
  }
  std::int32_t getInt(std::string_view key, std::int32_t def) override { return inner_->getInt(key, def); }
  std::string getText(std::string_view key, std::string_view def) override { return inner_->getText(key, def); }
  bool setInt(std::string_view key, std::int32_t value) override {
    return note(key, std::to_string(value), inner_->setInt(key, value));
  }
  bool setText(std::string_view key, std::string_view value) override {
    return note(key, "\"" + std::string(value) + "\"", inner_->setText(key, value));
  }
  // The change's sets are recorded once the whole change was stored.
  bool update(const Change& change) override {
    std::vector<std::pair<std::string, std::string>> sets;
    const bool ok = inner_->update([&](KeyValueStore& view) {
      sets.clear();
      Noting noting(view, sets);
      change(noting);
    });
    if (!ok) {
      ++failures_;
      return false;
    }
    for (auto& [key, value] : sets) note(key, std::move(value), true);
    return true;
  }
  std::string_view lastWriteFailure() const override { return inner_->lastWriteFailure(); }
  // The history and totals go through update(), so that a failed one counts as a failure.
  bool appendSpin(const SpinRecord& spin) override {
    return update([&](KeyValueStore& view) { view.appendSpin(spin); });
  }
  bool addToTotals(const PlayTotals& more) override {
    return update([&](KeyValueStore& view) { view.addToTotals(more); });
  }
  std::vector<SpinRecord> spins(const SpinQuery& query) override { return inner_->spins(query); }
  std::vector<PlayTotals> totals() override { return inner_->totals(); }

  // The value of a key as "123", "\"on\"" or "(absent)", as read from a store now.
  static std::string describe(KeyValueStore& store, const profile::KeyInfo& k) {
    if (k.kind == profile::KeyKind::integer) {
      constexpr std::int32_t absent = INT32_MIN;
      const std::int32_t v = store.getInt(k.name, absent);
      return v == absent ? "(absent)" : std::to_string(v);
    }
    const std::string marker = "\x1f(absent)";
    const std::string v = store.getText(k.name, marker);
    return v == marker ? "(absent)" : "\"" + v + "\"";
  }
  std::string current(const profile::KeyInfo& k) { return describe(*inner_, k); }
  const std::map<std::string, std::string>& lastStored() const { return lastStored_; }
  int failures() const { return failures_; }
  int successes() const { return successes_; }

 private:
  // A view that notes each set it passes on.
  class Noting final : public KeyValueStore {
   public:
    Noting(KeyValueStore& view, std::vector<std::pair<std::string, std::string>>& sets) : view_(view), sets_(sets) {}
    std::int32_t getInt(std::string_view key, std::int32_t def) override { return view_.getInt(key, def); }
    std::string getText(std::string_view key, std::string_view def) override { return view_.getText(key, def); }
    bool setInt(std::string_view key, std::int32_t value) override {
      sets_.emplace_back(std::string(key), std::to_string(value));
      return view_.setInt(key, value);
    }
    bool setText(std::string_view key, std::string_view value) override {
      sets_.emplace_back(std::string(key), "\"" + std::string(value) + "\"");
      return view_.setText(key, value);
    }
    bool update(const Change& change) override {
      change(*this);
      return true;
    }
    bool appendSpin(const SpinRecord& spin) override { return view_.appendSpin(spin); }
    bool addToTotals(const PlayTotals& more) override { return view_.addToTotals(more); }

   private:
    KeyValueStore& view_;
    std::vector<std::pair<std::string, std::string>>& sets_;
  };
  bool note(std::string_view key, std::string value, bool ok) {
    if (ok) {
      lastStored_[std::string(key)] = std::move(value);
      ++successes_;
    } else {
      ++failures_;
    }
    return ok;
  }
  std::shared_ptr<KeyValueStore> inner_;
  std::map<std::string, std::string> lastStored_;
  int failures_ = 0;
  int successes_ = 0;
};

// Routes a store's log lines into a runtime's log once the runtime exists (as the game's
// assembly does), so tests read store faults and game lines in one captured log.
// Lines from before the runtime exists are kept and delivered when it is attached.
struct LogRelay {
  struct State {
    std::function<void(const std::string&)> target;
    std::vector<std::string> early;
  };
  std::shared_ptr<State> state = std::make_shared<State>();
  SqliteStore::LogFn fn() const {
    auto s = state;
    return [s](const std::string& line) {
      if (s->target)
        s->target(line);
      else
        s->early.push_back(line);
    };
  }
  void attach(std::function<void(const std::string&)> target) const {
    state->target = std::move(target);
    if (!state->target) return;
    for (const auto& line : state->early) state->target(line);
    state->early.clear();
  }
};

// The real scenes and services over the given store; a seeded source unless draws are given.
struct World {
  std::shared_ptr<KeyValueStore> store;
  std::shared_ptr<SettableWallClock> clock = std::make_shared<SettableWallClock>(1767225600, 0);  // 2026-01-01Z
  std::shared_ptr<SilentAudio> audio = std::make_shared<SilentAudio>();
  std::unique_ptr<Runtime> runtime;
  std::unique_ptr<FrameDriver> driver;
  std::shared_ptr<AdNetwork> ads;
  std::shared_ptr<GameServices> games;
  double frameSeconds = 1.0 / 60;

  // With `servicesFile` the leaderboard and the notifications keep their tables in that file, as
  // the game's do; else in memory.
  World(std::shared_ptr<KeyValueStore> s, std::uint64_t seed, const LogRelay* relay = nullptr,
        std::vector<std::int32_t> draws = {}, const std::optional<fs::path>& servicesFile = std::nullopt)
      : store(std::move(s)) {
    std::shared_ptr<RandomSource> random =
        std::make_shared<ReplayRandom>(std::move(draws), std::make_unique<SeededRandom>(seed));
    runtime = std::make_unique<Runtime>(RuntimeParts{store, random, clock, audio});
    driver = std::make_unique<FrameDriver>(*runtime, frameSeconds, clock.get());
    runtime->log().setCapture(true);
    if (relay) {
      relay_ = relay->state;
      Runtime* rt = runtime.get();
      relay->attach([rt](const std::string& line) { rt->writeLog(line); });
    }
    ads = AdNetwork::install(*runtime, AdAnswerMode::Fill);
    Runtime* rt = runtime.get();
    auto log = [rt](const std::string& line) { rt->writeLog(line); };
    games = GameServices::install(*runtime, servicesFile ? std::make_unique<LocalLeaderboard>(servicesFile->string(), log)
                                                         : LocalLeaderboard::inMemory());
    runtime->provide(std::make_shared<Social>());
    runtime->provide(servicesFile ? NotificationService::open(*servicesFile, log) : NotificationService::inMemory());
    registerScenes(*runtime);
  }
  ~World() {
    // The store may outlive the runtime; its log must not reach a dead one.
    if (relay_) relay_->target = nullptr;
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Runtime& rt() { return *runtime; }
  Scene& scene() { return *runtime->scene(); }
  const std::string& sceneName() { return runtime->scene()->name(); }

  void frame() { driver->frame(frameSeconds); }
  void run(double seconds) {
    const long long n = static_cast<long long>(seconds / frameSeconds + 0.5);
    for (long long i = 0; i < n; ++i) frame();
  }
  // Runs frames until pred() holds; false when `limit` seconds passed first.
  bool runUntil(const std::function<bool()>& pred, double limit = 30) {
    const long long n = static_cast<long long>(limit / frameSeconds + 0.5);
    for (long long i = 0; i < n; ++i) {
      if (pred()) return true;
      frame();
    }
    return pred();
  }

  Object* tryFind(const std::string& name) { return runtime->scene() ? scene().find(name) : nullptr; }
  Object& find(const std::string& name) {
    Object* o = tryFind(name);
    if (!o) throw std::runtime_error("no shown object " + name + " in scene " + sceneName());
    return *o;
  }
  cabinet& cab() { return *find("machine").getComponent<cabinet>(); }
  std::int32_t balance() { return store->getInt(profile::kBalance); }
  void tap(Object& o) {
    runtime->queueTap(o);
    frame();
  }
  void tap(const std::string& name) { tap(find(name)); }

  // A launch as the player sees it: the start-up scene, its loading bar, then the lobby.
  bool launch() {
    runtime->loadSceneNow(std::string(kStartScene));
    frame();
    if (!runUntil([&] { return sceneName() == kLobbyScene; }, 10)) return false;
    frame();  // the lobby's start-up steps
    return true;
  }
  // From the lobby into a machine through its button (the page turned first when needed).
  bool enterMachine(int machine) {
    const std::string name = "machine" + std::to_string(machine);
    Object* button = tryFind(name);
    if (!button || !button->button().interactable) return false;
    if (machine > 4) {
      if (Object* next = tryFind("nextBtn"); next && next->shownInHierarchy()) tap(*next);
    }
    tap(*button);
    if (!runUntil([&] { return sceneName() == name; }, 10)) return false;
    frame();  // the new scene's start-up steps
    return runUntil([&] { return machineIdle(); }, 5);
  }
  // The cabinet is at rest: no spin, no count, the spin button usable.
  bool machineIdle() {
    Object* m = tryFind("machine");
    if (!m) return false;
    cabinet* c = m->getComponent<cabinet>();
    return c && !c->reelsTurning() && !c->countPending() && c->spinBtn && c->spinBtn->shownInHierarchy() &&
           c->spinBtn->button().interactable;
  }
  // One tap of the spin button, then frames until the cabinet rests again (false: it did not).
  bool spinOnce(double limit = 20) {
    Object* spin = tryFind("spinBtn");
    if (!spin) return false;
    tap(*spin);
    return runUntil([&] { return machineIdle(); }, limit);
  }

  std::vector<std::string> logTexts() const {
    std::vector<std::string> out;
    for (const auto& l : runtime->log().lines()) out.push_back(l.text);
    return out;
  }
  bool logHas(const std::string& part) const {
    for (const auto& l : runtime->log().lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  std::shared_ptr<LogRelay::State> relay_;
};

inline fs::path storeFile(const fs::path& dir) { return dir / profile::kStoreFileName; }

// Draws of one winning spin of machine1 that neither nudges nor spins reel 3 fast: odds,
// symbolOdd, then the three stops; and its win at the smallest bet.
inline std::pair<std::vector<std::int32_t>, std::int32_t> machineOneWin() {
  const RuleSet& rules = ruleSet(1);
  for (int a = 0; a < rules.stopCount; ++a)
    for (int b = 0; b < rules.stopCount; ++b)
      for (int c = 0; c < rules.stopCount; ++c) {
        if (fastSpinDue(rules, a, b) || nudgeFor(a) || nudgeFor(b) || nudgeFor(c)) continue;
        const Outcome o = score(rules, HalfIds{a, b, c});
        if (!o.wheel && o.multiple > 0) return {{0, 0, a, b, c}, winAmount(o.multiple, 3, false, 0)};
      }
  throw std::logic_error("machine1 has no plain win");
}


}  // namespace velmora::robust
