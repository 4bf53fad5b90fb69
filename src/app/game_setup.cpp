// Game assembly: the one place that picks concrete stores, clocks and services.
#include "app/game_setup.h"

#include <charconv>
#include <chrono>
#include <ostream>
#include <thread>
#include <stdexcept>

#include "app/service_setup.h"
#include "content/scenes.h"
#include "platform/memory_store.h"
#include "platform/number_format.h"
#include "platform/random.h"
#include "platform/sqlite_store.h"
#include "profile/data_dir.h"
#include "profile/profile.h"
#include "profile/wallet.h"

namespace velmora {

namespace {

std::uint64_t seedFromSystem() {
  // Only the seed comes from outside; everything after it is the runtime's own stream.
  return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
         static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace

std::int64_t parseIsoTime(const std::string& text) {
  // YYYY-MM-DDTHH:MM:SS followed by Z or +HH:MM / -HH:MM.
  auto fail = [&]() -> std::int64_t {
    throw std::invalid_argument("not a time like 2026-06-01T10:30:00Z or 2026-06-01T10:30:00+02:00: \"" + text + "\"");
  };
  if (text.size() < 20) return fail();
  auto num = [&](std::size_t pos, std::size_t len, int lo, int hi) {
    int v = 0;
    auto [p, ec] = std::from_chars(text.data() + pos, text.data() + pos + len, v);
    if (ec != std::errc() || p != text.data() + pos + len || v < lo || v > hi) fail();
    return v;
  };
  if (text[4] != '-' || text[7] != '-' || (text[10] != 'T' && text[10] != 't' && text[10] != ' ') || text[13] != ':' ||
      text[16] != ':')
    fail();
  int y = num(0, 4, 1, 9999), mo = num(5, 2, 1, 12), d = num(8, 2, 1, 31);
  int h = num(11, 2, 0, 23), mi = num(14, 2, 0, 59), s = num(17, 2, 0, 59);
  int offset = 0;
  std::string_view zone(text.data() + 19, text.size() - 19);
  if (zone == "Z" || zone == "z") {
    offset = 0;
  } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
    int oh = num(20, 2, 0, 23), om = num(23, 2, 0, 59);
    offset = (oh * 3600 + om * 60) * (zone[0] == '-' ? -1 : 1);
  } else {
    fail();
  }
  // Days from the civil date (proleptic Gregorian), as in Howard Hinnant's algorithm.
  int yy = y - (mo <= 2);
  int era = (yy >= 0 ? yy : yy - 399) / 400;
  int yoe = yy - era * 400;
  int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  std::int64_t days = std::int64_t{era} * 146097 + doe - 719468;
  static const int mdays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (d > mdays[mo - 1] || (mo == 2 && d == 29 && !leap)) fail();
  return days * 86400 + h * 3600 + mi * 60 + s - offset;
}

std::optional<profile::ProfileLock> lockProfile(const GameOptions& options) {
  if (options.memoryStore) return std::nullopt;
  return profile::ProfileLock::take(profile::prepareDataDir(options.dataDir));
}

struct EarlyLog {
  std::function<void(const std::string&)> sink;  // the run's log, once it exists
  std::vector<std::string> lines;
};

ProfileFiles openProfile(const GameOptions& options, std::optional<profile::ProfileLock> lock) {
  ProfileFiles files;
  // The lock comes before the store opens, so that a first-time set-up is one game's alone.
  files.lock = lock ? std::move(lock) : lockProfile(options);
  files.early = std::make_shared<EarlyLog>();
  auto relay = [early = files.early](const std::string& l) {
    if (early->sink)
      early->sink(l);
    else
      early->lines.push_back(l);
  };
  if (options.memoryStore) {
    files.store = std::make_shared<MemoryStore>(relay);
  } else {
    // The lock was taken in the directory prepared and proven writable for it a moment ago.
    files.dataDir = files.lock ? files.lock->dir() : profile::prepareDataDir(options.dataDir);
    SqliteStoreOptions storeOptions;
    storeOptions.afterCommit = options.afterStoreCommit;
    auto disk = SqliteStore::open(files.dataDir / profile::kStoreFileName, relay, storeOptions);
    // A read-only file in a writable directory opens for reading; playing on it would lose
    // every credit won.
    if (disk->readOnly()) {
      throw std::runtime_error(disk->what() + " is read-only: the game could not save, so it does not start");
    }
    files.store = std::move(disk);
  }
  // The services open their tables before the run's log has a sink: their lines wait with the store's.
  ServiceSettings settings;
  settings.dataDir = files.dataDir;
  settings.inMemory = options.memoryStore;
  settings.log = relay;
  files.tables = openServiceTables(settings);
  return files;
}

Game makeGame(const GameOptions& options, std::shared_ptr<AudioBackend> audio, std::optional<profile::ProfileLock> lock) {
  return makeGame(options, std::move(audio), openProfile(options, std::move(lock)));
}

Game makeGame(const GameOptions& options, std::shared_ptr<AudioBackend> audio, ProfileFiles files) {
  Game game;
  game.lock = std::move(files.lock);
  game.dataDir = files.dataDir;
  game.store = files.store;

  std::unique_ptr<RandomSource> seeded = std::make_unique<SeededRandom>(options.seed ? *options.seed : seedFromSystem());
  std::shared_ptr<RandomSource> random;
  if (!options.draws.empty())
    random = std::make_shared<ReplayRandom>(options.draws, std::move(seeded));
  else
    random = std::shared_ptr<RandomSource>(std::move(seeded));

  std::shared_ptr<WallClock> clock;
  if (options.nowUtc || options.headless) {
    // Headless runs keep the wall clock in step with their virtual time, from --now or from
    // the system's time at start.
    std::int64_t start = options.nowUtc ? *options.nowUtc : SystemWallClock().now().utcSeconds;
    game.settableClock = std::make_shared<SettableWallClock>(start, 0, true);
    clock = game.settableClock;
  } else {
    clock = std::make_shared<SystemWallClock>();
  }

  game.runtime = std::make_unique<Runtime>(RuntimeParts{game.store, random, clock, std::move(audio)});
  Runtime& rt = *game.runtime;
  rt.setAnnouncing(options.announce.value_or(!options.headless));
  ServiceSettings settings{options.adsMode, options.signinMode, game.dataDir, options.memoryStore, {}};
  game.serviceCommand = provideServices(rt, settings, std::move(files.tables));
  registerScenes(rt);
  files.early->sink = [&rt](const std::string& line) { rt.writeLog(line); };
  game.earlyLog = std::move(files.early->lines);
  return game;
}

int finishGame(Game& game, std::ostream& err) {
  if (!game.runtime) return 0;
  Runtime& rt = *game.runtime;
  rt.endScene();
  profile::Wallet& wallet = profile::wallet(rt);
  // A lock held for a moment by another program, or a disk that comes back: a few more tries.
  for (int tries = 0; tries < 10 && !wallet.settle(); ++tries) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  if (!wallet.owes()) return 0;
  const auto* disk = dynamic_cast<const SqliteStore*>(game.store.get());
  const std::string where = disk ? disk->what() : std::string("the profile");
  err << "velmora: " << formatN0(wallet.owed()) << " credits won in this game could not be saved to " << where << ": "
      << wallet.cannotSave() << "; the balance was " << formatN0(std::int64_t{wallet.balance()}) << "\n";
  return 1;
}

void startGame(Game& game, const std::string& scene) {
  Runtime& rt = *game.runtime;
  for (const std::string& line : game.earlyLog) rt.writeLog(line);
  game.earlyLog.clear();
  std::string first = scene.empty() ? std::string(kStartScene) : scene;
  if (!rt.hasScene(first)) throw std::invalid_argument("unknown scene \"" + first + "\"");
  if (!scene.empty()) profile::applyFirstRunDefaults(rt.store());
  rt.loadSceneNow(first);
}

}  // namespace velmora
