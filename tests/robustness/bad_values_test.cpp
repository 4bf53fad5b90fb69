// Odd stored values and odd files: the game starts, plays and stores sound values, each case by its rule.
//
// Every case writes a store file as an older build, a hand edit or damage could have left it,
// then launches the real game on it: the start-up scene, the lobby (collecting the hourly bonus
// when it is offered), machine1 through its lobby button, and a few spins. Every case must end
// with a store that opens cleanly and passes the integrity check, a balance stored as an integer
// of 0 or more, a level stored as an integer of 1 or more, meters that show the stored balance,
// and whatever its own rule says.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "app/run_velmora.h"
#include "platform/number_format.h"
#include "progression/bonus_time.h"
#include "robust_world.h"

namespace velmora::robust {
namespace {

// Starts the game on profiles with one oddity each and judges what it shows and stores afterwards.
// A row of kCases supplies either an SQL edit or a writer for the whole file; writeStore() puts
// that on disk, play() runs the game on it and gathers an Outcome, and the row's check judges the
// Outcome. Expectations common to the rows sit in play() itself. The setup code closes its store
// before it edits the file by raw SQL or bytes, hence the inner blocks. Two further tests run the
// executable and read its output.
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
// Differs on purpose from the 50000 a fresh or refilled profile gets, so a balance read at the
// lobby tells a kept file (20000) from a restarted one (50000).
constexpr std::int32_t kSoundBalance = 20000;

// Binary mode keeps the bytes exact, with no newline translation, so two files can be compared
// whole. A file that cannot be opened gives an empty string, not an error.
std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one case left behind, for its rule to judge.
struct Outcome {
  // Taken before the bonus and the spins change anything, so a check may expect an exact value
  // here, while the balance in the final map has to be judged by a bound.
  std::map<std::string, std::string> atLobby;  // every key as the lobby opened (describe())
  std::map<std::string, std::string> final;    // every key in the reopened file
  // Needed beside the values because a reader of the store sees 0 for a balance of the wrong kind;
  // this map tells a real 0 from a value stored in the wrong form.
  std::map<std::string, std::string> kinds;    // per key: "integer", "text", "absent" or "odd"
  bool bonusOffered = false;                   // the lobby offered the hourly bonus
  std::string countdown;                       // the countdown text after a second in the lobby
  int spinsPlayed = 0;
  int spinsRefused = 0;
  std::vector<std::string> log;
  std::vector<std::string> asideFiles;  // the bytes of each file moved aside
  std::vector<std::string> tables;      // "name: first row" of every table in the reopened file
  std::string original;                 // the file's bytes before the launch
  bool logHas(const std::string& part) const {
    for (const auto& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  // The name is matched by its beginning, as the moved table's name ends in a date the test cannot
  // know. The row text must follow the ": " separator directly, but it may be just the start of
  // the value: "CREATE VIEW" matches a whole view definition.
  bool hasTable(const std::string& prefix, const std::string& row) const {
    for (const auto& t : tables)
      if (t.rfind(prefix, 0) == 0 && t.find(": " + row) != std::string::npos) return true;
    return false;
  }
  // Compares whole files, so one changed byte in the moved file makes this false. The reference
  // copy is read after the case has written its file and before the game opens it.
  bool asideHoldsTheOriginal() const {
    for (const auto& bytes : asideFiles)
      if (bytes == original) return true;
    return false;
  }
};

// A row sets either sql or file. When file is set it wins and sql is not looked at. The check must
// be set in each row, since calling an empty std::function throws.
struct BadValue {
  const char* name;
  const char* rule;
  // Edits a sound profile (balance 20,000, level 1) by plain SQL; empty: the file is written by `file`.
  std::string sql;
  std::function<void(const fs::path&)> file;  // writes the whole store file itself
  std::function<void(const Outcome&)> check;
};

// A sound profile as the game leaves it, then the case's edit.
void writeStore(const fs::path& dir, const BadValue& c) {
  // With a writer function the path is handed over before anything exists there, so the case
  // decides whether the file starts as a database at all.
  const fs::path file = storeFile(dir);
  if (c.file) {
    c.file(file);
    return;
  }
  {
    // The block closes the store before the raw connection edits the same file. The balance is set
    // after the defaults so that 20000 replaces the first-run amount.
    auto store = SqliteStore::open(file, {});
    profile::applyFirstRunDefaults(*store);
    store->setInt(profile::kBalance, kSoundBalance);
  }
  RawDb raw(file);
  raw.exec(c.sql);
}

// Judges the row by what SQLite really holds. A column declared INTEGER can still hold text, a
// real or a blob, so typeof() is asked as well as the kind column: kind 1 with 12.5 is "odd", and
// so is kind 9. The size is not judged, so 1000000000000 still counts as "integer". The key goes
// into the SQL unescaped and must hold no quote.
std::string kindOf(RawDb& raw, std::string_view key) {
  const std::string where = " FROM kv WHERE key = '" + std::string(key) + "'";
  if (raw.scalar("SELECT count(*)" + where) == "0") return "absent";
  const std::string kind = raw.scalar("SELECT kind" + where);
  const std::string intType = raw.scalar("SELECT typeof(int_value)" + where);
  const std::string textType = raw.scalar("SELECT typeof(text_value)" + where);
  if (kind == "1" && intType == "integer") return "integer";
  if (kind == "2" && textType == "text") return "text";
  return "odd";
}

// Plays one case from disk to disk: write the file, launch, visit the lobby, spin, close, then
// reopen and read back. Expectations made here do not stop the run, so the Outcome is still filled
// as far as possible and the case's own rule is judged too.
Outcome play(const BadValue& c) {
  Outcome out;
  ScratchDir dir("badvalue");
  writeStore(dir.path, c);
  // Must come after the edit and before the launch, because the game may move or rewrite the file
  // as soon as it opens it.
  out.original = bytesOf(storeFile(dir.path));
  {
    // Declared ahead of the store and the world that are handed it, so it is destroyed after them.
    // The enclosing block ends the game before the directory is listed and the file reopened.
    LogRelay relay;
    // The test keeps its own share of the store, so it can compare the meters with the stored
    // balance while the game is running.
    auto disk = std::shared_ptr<SqliteStore>(SqliteStore::open(storeFile(dir.path), relay.fn()));
    World w(disk, 5, &relay, {}, storeFile(dir.path));
    EXPECT_TRUE(w.launch()) << "the start-up scene did not reach the lobby";
    // Recorded right after the launch. A moment later the bonus would already turn a refilled
    // 50000 into a larger number.
    for (const auto& k : profile::kKeys) out.atLobby[std::string(k.name)] = RecordingStore::describe(*disk, k);
    Object* collect = w.tryFind("collectBonus");
    // The button may be missing or present but hidden; both count as not offered.
    out.bonusOffered = collect && collect->shownInHierarchy();
    // Lets the lobby clock move on before the countdown is read, so a full hour may show as a
    // second or two less than 60:00.
    w.run(1.1);
    if (Object* t = w.tryFind("timeText"); t && t->shownInHierarchy()) out.countdown = t->text().value;
    // Collecting before the machine matters for a poor profile: a balance of 1 cannot cover a bet
    // until the bonus is added.
    if (out.bonusOffered) {
      w.tap(*collect);
      w.run(1.5);
    }
    EXPECT_EQ(w.find("creditText").text().value, formatN0(static_cast<std::int64_t>(disk->getInt(profile::kBalance))))
        << "lobby meter";
    EXPECT_TRUE(w.enterMachine(1)) << "the player cannot enter machine1";
    // The failed expectation above does not end the function, so this guard keeps the machine's
    // objects from being looked up in another scene.
    if (w.sceneName() == "machine1") {
      for (int i = 0; i < 4; ++i) {
        // A level-up popup is collected as a player would.
        if (Object* pop = w.tryFind("collectWin"); pop && pop->shownInHierarchy()) w.tap(*pop);
        // spinOnce() reports that the reels came to rest, not that a bet was taken. A refused spin
        // leaves totalSpin unchanged, so comparing the count before and after tells the two apart.
        const int before = w.cab().totalSpin;
        EXPECT_TRUE(w.spinOnce()) << "spin " << i << " never came to rest";
        (w.cab().totalSpin > before ? out.spinsPlayed : out.spinsRefused)++;
        w.run(1.2);
        EXPECT_EQ(w.find("creditText").text().value,
                  formatN0(static_cast<std::int64_t>(disk->getInt(profile::kBalance))))
            << "machine meter after spin " << i;
      }
    }
    // Copied inside the block, as the world is gone once it ends.
    out.log = w.logTexts();
  }
  // A moved store may have -wal and -shm companions with the same ".damaged-" part in their names.
  // They are left out so that asideFiles holds main files, the ones comparable with the original
  // bytes.
  for (const auto& entry : fs::directory_iterator(dir.path))
    if (entry.path().filename().string().find(".damaged-") != std::string::npos &&
        entry.path().filename().string().find("-wal") == std::string::npos &&
        entry.path().filename().string().find("-shm") == std::string::npos)
      out.asideFiles.push_back(bytesOf(entry.path()));

  // Declared before the store whose callback writes to it, so it outlives that store. A "damaged"
  // line on this second opening would mean that the game's own run left a file it could not accept
  // again.
  std::vector<std::string> lines;
  auto reopened = SqliteStore::open(storeFile(dir.path), [&](const std::string& l) { lines.push_back(l); });
  EXPECT_TRUE(reopened->integrityOk());
  for (const auto& l : lines) EXPECT_EQ(l.find("damaged"), std::string::npos) << "reopening logged: " << l;
  for (const auto& k : profile::kKeys) out.final[std::string(k.name)] = RecordingStore::describe(*reopened, k);
  RawDb raw(storeFile(dir.path));
  // Read by raw SQL, since the store turns a value of the wrong kind into a default and would hide
  // the fault.
  for (const auto& k : profile::kKeys) out.kinds[std::string(k.name)] = kindOf(raw, k.name);
  // Views are not listed here, so a view that was moved aside is found only through the table that
  // keeps its definition as text. One value of the first row is recorded; an empty table adds just
  // its name and the separator.
  for (const std::string& name : raw.column("SELECT name FROM sqlite_master WHERE type = 'table'"))
    out.tables.push_back(name + ": " + raw.scalar("SELECT * FROM \"" + name + "\" LIMIT 1"));
  // Everything after the edit has one floor in common.
  EXPECT_EQ(out.kinds["balance"], "integer");
  // The fallback of -1 makes a balance that cannot be read fail here; a fallback of 0 would pass
  // unnoticed.
  EXPECT_GE(reopened->getInt(profile::kBalance, -1), 0);
  EXPECT_EQ(out.kinds["levelNumber"], "integer");
  // Never 0 after start-up; a damaged negative level is left as found (LevelNegative).
  EXPECT_NE(reopened->getInt(profile::kLevelNumber, 0), 0);
  return out;
}

// Spells an expected text as the recorded maps do, in double quotes, while integers appear as bare
// digits. The text "1" and the integer 1 therefore never compare equal.
std::string text(const std::string& t) { return "\"" + t + "\""; }
std::string number(std::int64_t n) { return std::to_string(n); }

// The rule most kind faults of the balance follow.
void refilled(const Outcome& o) {
  // Exactly the refill, without the bonus, because the lobby values are recorded before it is
  // collected.
  EXPECT_EQ(o.atLobby.at("balance"), "50000");
  EXPECT_GT(o.spinsPlayed, 0);
}
// Offered alone is not enough: the collection must also replace the odd value. The substr() strips
// the quotes around the recorded text before parsing, so a leftover "nothing" or "yesterday" gives
// nullopt and fails.
void bonusTreatedAsCollectable(const Outcome& o) {
  EXPECT_TRUE(o.bonusOffered);
  EXPECT_NE(parseBonusTimeText(o.final.at("bonusOldTime").substr(1, o.final.at("bonusOldTime").size() - 2)),
            std::nullopt)
      << "the collection stores a date value in place of the odd one: " << o.final.at("bonusOldTime");
}
// The countdown is recorded only while its text is visible, so a non-empty string also shows that
// the lobby displays the wait.
void bonusLocked(const Outcome& o) {
  EXPECT_FALSE(o.bonusOffered);
  EXPECT_FALSE(o.countdown.empty());
}
// A stored moment ahead of the clock: rewritten to the launch's moment, the countdown at most an hour.
void collectedNowAndLockedForAnHour(const Outcome& o) {
  bonusLocked(o);
  // The three spellings allow for the clock moving on between the launch and the reading.
  EXPECT_TRUE(o.countdown == "60:00" || o.countdown == "59:59" || o.countdown == "59:58") << o.countdown;
  const std::string stored = o.final.at("bonusOldTime");
  const auto value = parseBonusTimeText(stored.substr(1, stored.size() - 2));
  // An assertion, not an expectation, because the next line dereferences the value; on failure it
  // returns from this function.
  ASSERT_TRUE(value) << stored;
  const std::int64_t at = decodeBonusTime(*value).seconds;
  // 1767225600 is the clock's second at launch in these cases, and 10 seconds are allowed for the
  // start-up. A moment half an hour ahead that was left as it was would be 1800 above it and fail
  // the upper bound.
  EXPECT_GE(at, 1767225600);
  EXPECT_LE(at, 1767225600 + 10) << "the moment ahead of the clock is still stored";
}

// Changes a row that is already there. For an absent key the UPDATE matches nothing and reports no
// error, so the case would then run on an unedited profile.
std::string kv(const std::string& key, const std::string& set) { return "UPDATE kv SET " + set + " WHERE key = '" + key + "'"; }
// Also relies on the row being there. The value is quoted here, so callers pass plain text without
// a quote in it. Clearing int_value makes the row a well-formed text, leaving the kind as its one
// oddity.
std::string asText(const std::string& key, const std::string& value) {
  return kv(key, "kind = 2, int_value = NULL, text_value = '" + value + "'");
}
// Inserts or overwrites, so it also works for keys a first-run profile may lack. The value is
// placed in the SQL as written.
std::string asInt(const std::string& key, const std::string& value) {
  return "INSERT INTO kv VALUES('" + key + "', 1, " + value + ", NULL) ON CONFLICT(key) DO UPDATE SET kind = 1, int_value = " +
         value + ", text_value = NULL";
}
// The counterpart of asInt() for texts. Unlike asText() it takes an SQL expression, so callers
// bring their own quotes; that lets the NUL case join its parts with char(0).
std::string textKey(const std::string& key, const std::string& value) {
  return "INSERT INTO kv VALUES('" + key + "', 2, NULL, " + value + ") ON CONFLICT(key) DO UPDATE SET kind = 2, int_value = NULL, text_value = " +
         value;
}

// Replaces whatever the file held, and binary mode stores the bytes as given.
void writeRaw(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}
// On a path with no file yet this makes a database holding just what the SQL creates; after
// sound() it alters a working profile instead.
void withSchema(const fs::path& file, const std::string& sql) {
  RawDb raw(file);
  raw.exec(sql);
}
// The sound profile of every case (balance 20,000, level 1), written as the game leaves it.
void sound(const fs::path& file) {
  auto store = SqliteStore::open(file, {});
  profile::applyFirstRunDefaults(*store);
  store->setInt(profile::kBalance, kSoundBalance);
}
// Another program's table in the place of one of the game's: moved aside under a dated name with
// its first row, and the file's credits kept.
std::function<void(const Outcome&)> oddTableMovedAside(const std::string& prefix, const std::string& row) {
  // The strings are captured by copy because the returned rule is kept in the table and runs long
  // after the parameters are gone.
  return [prefix, row](const Outcome& o) {
    EXPECT_TRUE(o.hasTable(prefix, row)) << "no table " << prefix << "... keeps " << row;
    EXPECT_TRUE(o.logHas("is not ours; moved it aside to " + prefix)) << "no line says where it went";
    // Moving one table must not cost the player the whole profile, so no ".damaged-" file may
    // appear and the balance must still be 20000.
    EXPECT_TRUE(o.asideFiles.empty()) << "the whole file was moved aside";
    EXPECT_EQ(o.atLobby.at("balance"), number(kSoundBalance)) << "the file's credits were not kept";
    EXPECT_GT(o.spinsPlayed, 0);
  };
}
// Moved aside (the aside file keeps the bytes), a fresh store started, the first-run values given.
void movedAsideAndStartedAfresh(const Outcome& o) {
  EXPECT_TRUE(o.logHas("moved it aside")) << "no line names the aside file";
  EXPECT_TRUE(o.asideHoldsTheOriginal()) << "the damaged file's bytes are gone";
  // The cases built on sound() held 20000, so 50000 shows that nothing was carried over from the
  // moved file.
  EXPECT_EQ(o.atLobby.at("balance"), "50000");
  EXPECT_EQ(o.atLobby.at("levelNumber"), "1");
  EXPECT_GT(o.spinsPlayed, 0);
}

// Each row gives the name, the rule, the SQL, the file writer and the check. Cases about one value
// leave the writer empty; cases about a whole file leave the SQL empty.
const BadValue kCases[] = {
    // balance
    {"BalanceAsText", "balance stored as a text reads as 0 -> refilled to 50,000 at start-up, an integer again",
     asText("balance", "12345"), {}, refilled},
    {"BalanceEmptyText", "balance stored as an empty text reads as 0 -> refilled to 50,000", asText("balance", ""), {},
     refilled},
    {"BalanceBeyond32Bits", "a balance outside 32 bits is never truncated: it reads as 0 -> refilled to 50,000",
     kv("balance", "int_value = 1000000000000"), {}, refilled},
    {"BalanceNegative", "a negative balance -> refilled to 50,000", kv("balance", "int_value = -5"), {}, refilled},
    {"BalanceInt32Min", "the lowest 32-bit balance -> refilled to 50,000", kv("balance", "int_value = -2147483648"), {},
     refilled},
    {"BalanceNull", "an integer key whose value is NULL reads as 0 -> refilled to 50,000",
     kv("balance", "int_value = NULL"), {}, refilled},
    {"BalanceReal", "a balance held as a real number reads as 0 -> refilled to 50,000", kv("balance", "int_value = 12.5"),
     {}, refilled},
    {"BalanceBlob", "a balance held as bytes reads as 0 -> refilled to 50,000", kv("balance", "int_value = x'0102'"), {},
     refilled},
    {"BalanceUnknownKind", "a row of an unknown kind reads as 0 -> refilled to 50,000", kv("balance", "kind = 9"), {},
     refilled},
    {"BalanceOne", "a balance of 1 stays 1 (only 0 or less is refilled): spins are refused until the hourly bonus pays",
     kv("balance", "int_value = 1"), {},
     [](const Outcome& o) {
       // The lobby must still show the 1 before collecting. The bonus then brings the balance to 1
       // + 5000 = 5001, which is what makes the spins possible.
       EXPECT_EQ(o.atLobby.at("balance"), "1");
       EXPECT_TRUE(o.bonusOffered);
       EXPECT_GT(o.spinsPlayed, 0) << "the bonus of 5,000 covers the bet";
     }},
    {"BalanceInt32Max", "the largest balance stays; credits on top of it stop there instead of wrapping",
     kv("balance", "int_value = 2147483647"), {},
     [](const Outcome& o) {
       EXPECT_EQ(o.atLobby.at("balance"), number(kInt32Max));
       // Allows a loss of 3 credits on each of the four spins, so the floor is 2147483635. A
       // wrapped bonus would give 2147483647 + 5000 - 4294967296 = -2147478649, far below it.
       EXPECT_GE(std::stoll(o.final.at("balance")), kInt32Max - 4 * 3) << "a credit wrapped";
     }},
    {"BalanceKeyInOtherCase", "keys are case-sensitive: \"Balance\" is not the balance -> refilled to 50,000, the other row left alone",
     kv("balance", "key = 'Balance'"), {},
     [](const Outcome& o) { EXPECT_EQ(o.atLobby.at("balance"), "50000"); }},
    // levelNumber
    {"LevelAsText", "a level stored as a text reads as 0 -> becomes 1 at start-up", asText("levelNumber", "7"), {},
     [](const Outcome& o) { EXPECT_EQ(o.atLobby.at("levelNumber"), "1"); }},
    {"LevelBeyond32Bits", "a level outside 32 bits reads as 0 -> becomes 1", kv("levelNumber", "int_value = 99999999999"),
     {}, [](const Outcome& o) { EXPECT_EQ(o.atLobby.at("levelNumber"), "1"); }},
    {"LevelNegative",
     "a negative level counts as 1 in the lobby and at the machine and stays stored until a real level-up",
     kv("levelNumber", "int_value = -3"), {},
     [](const Outcome& o) {
       EXPECT_EQ(o.atLobby.at("levelNumber"), "-3");
       EXPECT_GT(o.spinsPlayed, 0);
       const int level = std::stoi(o.final.at("levelNumber"));
       // The level counts as 1, so a level-up stores 2 or more. A result of -2 would mean that the
       // raw value was raised, and 1 that it was rewritten without a level-up.
       EXPECT_TRUE(level == -3 || level >= 2) << "rewritten without a level-up: " << level;
     }},
    {"LevelInt32Max", "the largest level stays: every machine is open and no level-up can follow",
     kv("levelNumber", "int_value = 2147483647"), {},
     [](const Outcome& o) { EXPECT_EQ(o.final.at("levelNumber"), number(kInt32Max)); }},
    // diamond
    {"DiamondAsText", "experience stored as a text reads as the start-up's default 1 -> stored as 1",
     asText("diamond", "abc"), {}, [](const Outcome& o) { EXPECT_EQ(o.kinds.at("diamond"), "integer"); }},
    {"DiamondNegative", "negative experience is kept (only an absent count or a 1 is written at start-up); bets add to it",
     kv("diamond", "int_value = -100"), {},
     [](const Outcome& o) {
       EXPECT_EQ(o.atLobby.at("diamond"), "-100");
       EXPECT_EQ(o.kinds.at("diamond"), "integer");
     }},
    {"DiamondHuge", "a huge experience count levels up, one popup per level, each paying its reward once",
     kv("diamond", "int_value = 100000"), {},
     [](const Outcome& o) {
       // With a threshold of 40 x level, passing levels 1 to 10 takes 40 x 55 = 2200 points, a
       // small part of the 100000 stored, so the bound leaves plenty of room.
       EXPECT_GT(std::stoi(o.final.at("levelNumber")), 10);
       EXPECT_EQ(o.kinds.at("diamond"), "integer");
     }},
    // multiBoxVal
    {"MultiplierAsText", "a multiplier stored as a text reads as 0: no win is multiplied and the key is left as it is",
     textKey("multiBoxVal", "'7'"), {}, [](const Outcome& o) { EXPECT_GT(o.spinsPlayed, 0); }},
    {"MultiplierNegative", "a multiplier of 1 or less means none is pending", asInt("multiBoxVal", "-4"), {},
     [](const Outcome& o) { EXPECT_EQ(o.final.at("multiBoxVal"), "-4"); }},
    {"MultiplierBeyond32Bits", "a multiplier outside 32 bits reads as 0: none pending",
     asInt("multiBoxVal", "1099511627776"), {}, [](const Outcome& o) { EXPECT_GT(o.spinsPlayed, 0); }},
    {"MultiplierHuge", "a 32-bit multiplier above 19 is applied to the next win, which stops at the largest count, and reset to 1",
     asInt("multiBoxVal", "1000000"), {},
     [](const Outcome& o) {
       // By this rule the reset comes with a win, so the case depends on at least one win among
       // its spins.
       EXPECT_EQ(o.final.at("multiBoxVal"), "1");
       EXPECT_LE(std::stoll(o.final.at("balance")), kInt32Max);
     }},
    // bonusOldTime
    {"BonusTimeEmpty", "an empty bonus time is no date value: the bonus is offered and its collection stores a date",
     textKey("bonusOldTime", "''"), {}, bonusTreatedAsCollectable},
    {"BonusTimeWord", "a word is no date value: the bonus is offered", textKey("bonusOldTime", "'yesterday'"), {},
     bonusTreatedAsCollectable},
    {"BonusTimeNothing", "\"nothing\" means never collected: the bonus is offered", textKey("bonusOldTime", "'nothing'"),
     {}, bonusTreatedAsCollectable},
    {"BonusTimeAsInteger", "a bonus time stored as an integer reads as the default \"nothing\": the bonus is offered",
     asInt("bonusOldTime", "5"), {}, bonusTreatedAsCollectable},
    {"BonusTimePlusSign", "a '+' sign is not accepted: the bonus is offered", textKey("bonusOldTime", "'+5'"), {},
     bonusTreatedAsCollectable},
    {"BonusTimeBlanks", "blanks around the digits are not accepted: the bonus is offered",
     textKey("bonusOldTime", "' -8586237700854775808 '"), {}, bonusTreatedAsCollectable},
    {"BonusTimeMinusAlone", "a lone '-' is no number: the bonus is offered", textKey("bonusOldTime", "'-'"), {},
     bonusTreatedAsCollectable},
    {"BonusTimeHex", "hexadecimal is not accepted: the bonus is offered", textKey("bonusOldTime", "'0x10'"), {},
     bonusTreatedAsCollectable},
    {"BonusTimeBeyond64Bits", "a number outside 64 bits is no date value: the bonus is offered",
     textKey("bonusOldTime", "'99999999999999999999'"), {}, bonusTreatedAsCollectable},
    {"BonusTimeThousandDigits", "a thousand digits are no date value: the bonus is offered",
     textKey("bonusOldTime", "'" + std::string(1000, '7') + "'"), {}, bonusTreatedAsCollectable},
    {"BonusTimeNulInside", "a text with a NUL inside is no date value: the bonus is offered",
     textKey("bonusOldTime", "'-858623770' || char(0) || '0854775808'"), {}, bonusTreatedAsCollectable},
    {"BonusTimeZero", "0 is the year 1: long past, the bonus is offered", textKey("bonusOldTime", "'0'"), {},
     bonusTreatedAsCollectable},
    {"BonusTimeInt64Min", "the lowest value has no tick bits: the year 1, the bonus is offered",
     textKey("bonusOldTime", "'-9223372036854775808'"), {}, bonusTreatedAsCollectable},
    {"BonusTimeUtcMarker", "a value without the local marker is read by its 62 tick bits alike (2020): offered",
     textKey("bonusOldTime", "'637134336000000000'"), {}, bonusTreatedAsCollectable},
    {"BonusTimeJustCollected", "a moment a minute ago locks the bonus; the countdown shows the time left",
     textKey("bonusOldTime", "'" + encodeBonusTimeText(LocalTime{1767225600 - 60, 0, 0}) + "'"), {},
     [](const Outcome& o) {
       bonusLocked(o);
       // An hour less the 60 seconds already gone leaves 59:00 at launch, and the second spent in
       // the lobby brings the display down to 58 minutes.
       EXPECT_EQ(o.countdown.substr(0, 2), "58") << o.countdown;
     }},
    {"BonusTimeFarFuture",
     "the largest tick count (year ~14,600) lies ahead of the clock: it counts as a collection now, stored so, "
     "and the bonus waits one hour, never longer",
     textKey("bonusOldTime", "'9223372036854775807'"), {}, collectedNowAndLockedForAnHour},
    {"BonusTimeAYearAhead", "a collection made while the device clock was a year ahead counts as one made now",
     textKey("bonusOldTime", "'" + encodeBonusTimeText(LocalTime{1767225600 + 365 * 86400, 0, 0}) + "'"), {},
     collectedNowAndLockedForAnHour},
    {"BonusTimeHalfAnHourAhead",
     "a clock set back half an hour after a collection: counted from now, so it still waits a full hour (never early)",
     textKey("bonusOldTime", "'" + encodeBonusTimeText(LocalTime{1767225600 + 1800, 0, 0}) + "'"), {},
     collectedNowAndLockedForAnHour},
    // soundStatus and notificationStatus
    {"SoundAsInteger", "a sound setting stored as an integer reads as \"noStatus\" -> \"on\" at start-up",
     asInt("soundStatus", "0"), {}, [](const Outcome& o) { EXPECT_EQ(o.atLobby.at("soundStatus"), text("on")); }},
    {"SoundEmpty", "an empty sound setting is kept; anything but \"off\" plays with sound", asText("soundStatus", ""), {},
     [](const Outcome& o) { EXPECT_EQ(o.final.at("soundStatus"), text("")); }},
    {"SoundNoStatus", "a stored \"noStatus\" counts as never set -> \"on\"", asText("soundStatus", "noStatus"), {},
     [](const Outcome& o) { EXPECT_EQ(o.atLobby.at("soundStatus"), text("on")); }},
    {"SoundOtherCase", "\"OFF\" is not \"off\": kept, and the game plays with sound", asText("soundStatus", "OFF"), {},
     [](const Outcome& o) { EXPECT_EQ(o.final.at("soundStatus"), text("OFF")); }},
    {"NotificationAsInteger", "a notification setting stored as an integer reads as \"noStatus\" -> \"on\"",
     asInt("notificationStatus", "1"), {},
     [](const Outcome& o) {
       EXPECT_EQ(o.atLobby.at("notificationStatus"), text("on"));
       // With the setting back at "on", collecting the bonus schedules a notification, and this
       // log line is its trace.
       EXPECT_TRUE(o.logHas("Identifier: "));
     }},
    {"NotificationOtherCase", "\"ON\" is not \"on\": kept, and collecting the bonus schedules nothing",
     asText("notificationStatus", "ON"), {},
     [](const Outcome& o) {
       // Checked first so that the missing log line below can be put down to the setting and not
       // to a bonus that was never there to collect.
       EXPECT_TRUE(o.bonusOffered);
       EXPECT_FALSE(o.logHas("Identifier: "));
     }},
    // whole files
    {"AnotherSchema", "a kv table of another layout is moved aside and a fresh store started", "",
     [](const fs::path& f) { withSchema(f, "CREATE TABLE kv(key TEXT, value TEXT); INSERT INTO kv VALUES('balance', '9');"); },
     movedAsideAndStartedAfresh},
    {"RequiredColumn", "a kv table with a required column the store cannot fill is moved aside", "",
     [](const fs::path& f) {
       // The owner column is NOT NULL and has no default, so an insert that names just the four
       // known columns would be refused.
       withSchema(f, "CREATE TABLE kv(key TEXT PRIMARY KEY, kind INTEGER NOT NULL, int_value INTEGER, text_value TEXT, owner TEXT NOT NULL)");
     },
     movedAsideAndStartedAfresh},
    {"KvIsAView", "a view named kv is moved aside", "",
     [](const fs::path& f) { withSchema(f, "CREATE TABLE t(x); CREATE VIEW kv AS SELECT x AS key FROM t"); },
     movedAsideAndStartedAfresh},
    {"NotADatabase", "a file that is not a database is moved aside, never deleted", "",
     [](const fs::path& f) { writeRaw(f, "balance = 99999999\n"); }, movedAsideAndStartedAfresh},
    {"TruncatedDatabase", "a database cut short is moved aside", "",
     [](const fs::path& f) {
       {
         // The store is closed at the end of this block, so the bytes read next are those of a
         // finished file.
         auto store = SqliteStore::open(f, {});
         profile::applyFirstRunDefaults(*store);
       }
       const std::string whole = bytesOf(f);
       // Half plus 100 bytes always cuts inside a page. For example, 5 pages of 4096 are 20480
       // bytes; 10340 remain, which is two pages and 2148 bytes of a third.
       writeRaw(f, whole.substr(0, whole.size() / 2 + 100));
     },
     movedAsideAndStartedAfresh},
    {"IndexLacksRows", "a file whose key index lacks rows (a quick check passes it, the full one does not) is moved aside", "",
     [](const fs::path& f) {
       // Ordinary inserts and updates keep an index in step with its table, so this state is
       // copied from a ready-made file in the source tree.
       writeRaw(f, bytesOf(fs::path(VELMORA_SOURCE_DIR) / "fuzz" / "corpus" / "store" / "index-lacks-rows"));
     },
     movedAsideAndStartedAfresh},
    {"EmptyFile", "an empty file is a fresh store: first-run values, nothing moved aside", "",
     [](const fs::path& f) { writeRaw(f, ""); },
     [](const Outcome& o) {
       // SQLite takes a file of zero bytes as a new, empty database, so there is nothing to
       // rescue.
       EXPECT_TRUE(o.asideFiles.empty());
       EXPECT_EQ(o.atLobby.at("balance"), "50000");
     }},
    {"SchemaVersionSeven", "a newer schema version with our table is read as ours, with a line that says so", "",
     [](const fs::path& f) {
       {
         auto store = SqliteStore::open(f, {});
         profile::applyFirstRunDefaults(*store);
         // 4321 is neither the refill nor the usual sound balance, so finding it at the lobby
         // proves that this very file was read.
         store->setInt(profile::kBalance, 4321);
       }
       withSchema(f, "PRAGMA user_version = 7");
     },
     [](const Outcome& o) {
       EXPECT_TRUE(o.logHas("schema version 7"));
       EXPECT_EQ(o.atLobby.at("balance"), "4321");
     }},
    {"OtherTablesOnly", "a database without our table gets it beside the others, which are left alone", "",
     [](const fs::path& f) { withSchema(f, "CREATE TABLE notes(t TEXT); INSERT INTO notes VALUES('keep me');"); },
     [](const Outcome& o) {
       // The extra table alone is no reason to move the file; the game's own table is added and
       // receives the first-run balance.
       EXPECT_TRUE(o.asideFiles.empty());
       EXPECT_EQ(o.atLobby.at("balance"), "50000");
     }},
    {"LeaderboardOfAnotherLayout",
     "a leaderboard table of another layout is moved aside in the file, rows kept; the credits stay in play", "",
     [](const fs::path& f) {
       // The profile must be sound first, so that the one odd table is the single fault and the
       // balance of 20000 can show that the file stayed in use.
       sound(f);
       withSchema(f, "CREATE TABLE leaderboard_scores(note TEXT); INSERT INTO leaderboard_scores VALUES('keep me');");
     },
     oddTableMovedAside("leaderboard_scores_moved_", "keep me")},
    {"LeaderboardIsAView", "a view in the leaderboard table's place is moved aside, its definition kept", "",
     [](const fs::path& f) {
       sound(f);
       withSchema(f, "CREATE TABLE t(x); CREATE VIEW leaderboard_scores AS SELECT x FROM t");
     },
     oddTableMovedAside("leaderboard_scores_moved_", "CREATE VIEW leaderboard_scores")},
    {"NotificationsOfAnotherLayout", "a notifications table of another layout is moved aside, rows kept", "",
     [](const fs::path& f) {
       sound(f);
       withSchema(f, "CREATE TABLE notifications(id INTEGER, text TEXT); INSERT INTO notifications VALUES(1, 'old');");
     },
     oddTableMovedAside("notifications_moved_", "1")},
    {"NotificationChannelsIsAView", "a view in the channels table's place is moved aside", "",
     [](const fs::path& f) {
       sound(f);
       withSchema(f, "CREATE TABLE t(x); CREATE VIEW notification_channels AS SELECT x AS id FROM t");
     },
     oddTableMovedAside("notification_channels_moved_", "CREATE VIEW")},
    {"KvTriggerIgnoresWrites",
     "a trigger that silently drops the store's writes makes the table not ours: the file is moved aside", "",
     [](const fs::path& f) {
       // The trigger has to come after this, or it would also act on the balance set here.
       sound(f);
       // RAISE(IGNORE) abandons the update of that row without an error, so a store writing
       // through it would believe that its value had been saved.
       withSchema(f, "CREATE TRIGGER keep BEFORE UPDATE ON kv BEGIN SELECT RAISE(IGNORE); END;");
     },
     movedAsideAndStartedAfresh},
    {"KvTriggerRewritesWrites", "a trigger that rewrites what is stored makes the table not ours: moved aside", "",
     [](const fs::path& f) {
       sound(f);
       // Here the write succeeds but another value remains: storing a balance of 20000 would leave
       // 1. Such a change shows only when the value is read back.
       withSchema(f, "CREATE TRIGGER cap AFTER UPDATE ON kv BEGIN UPDATE kv SET int_value = 1 WHERE key = NEW.key; END;");
     },
     movedAsideAndStartedAfresh},
    {"GarbageWal", "a -wal file of garbage beside a sound store is ignored: the stored values stay", "",
     [](const fs::path& f) {
       {
         auto store = SqliteStore::open(f, {});
         profile::applyFirstRunDefaults(*store);
         store->setInt(profile::kBalance, 4321);
       }
       // Written once the store is closed, because SQLite may remove its own -wal file on closing.
       // The bytes form no valid log header, so SQLite finds nothing in the file to replay.
       writeRaw(f.string() + "-wal", std::string(4096, 'w'));
     },
     [](const Outcome& o) { EXPECT_EQ(o.atLobby.at("balance"), "4321"); }},
};

// GoogleTest finds this by the argument's type and prints the case's name; without it, a failure
// would show the struct as raw bytes.
void PrintTo(const BadValue& c, std::ostream* os) { *os << c.name; }

class BadStoredValue : public ::testing::TestWithParam<BadValue> {};

TEST_P(BadStoredValue, GameStartsPlaysAndStoresSoundValues) {
  const BadValue& c = GetParam();
  // Puts the rule in the XML report beside the result, so a failed case can be read there without
  // the source.
  RecordProperty("rule", c.rule);
  const Outcome o = play(c);
  // Runs after the game is closed and the file has been read back, so it works on recorded values
  // alone.
  c.check(o);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, BadStoredValue, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BadValue>& info) { return std::string(info.param.name); });

// The executable says where a damaged file went, in its own log, before the first scene.
TEST(BadStoreFile, TheGameLogsWhereItMovedTheFile) {
  ScratchDir dir("badfile");
  writeRaw(storeFile(dir.path), "balance = 99999999\n");
  // The script goes in as standard input: one second in the lobby, then quit. The directory is the
  // scratch one, so no real profile is touched.
  const auto r = testing::runVelmora({"--headless", "--script", "-", "--scene", "lobby", "--data-dir", dir.path.string()},
                                     "wait 1\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The name is matched up to ".damaged-" because the rest varies. Its position in the output is
  // kept to compare it with the scene line.
  const std::size_t moved = r.out.find("moved it aside to " + storeFile(dir.path).string() + ".damaged-");
  EXPECT_NE(moved, std::string::npos) << r.out;
  EXPECT_LT(moved, r.out.find("-- scene lobby")) << r.out;
}

// Another program's tables where the leaderboard and the notifications keep theirs: the game
// starts on the file's credits instead of stopping at every launch.
TEST(BadStoreFile, TheGameStartsOnAFileWhoseOtherTablesAreNotOurs) {
  // Both oddities are in one file, a table of another layout and a view, so the start must cope
  // with them in the same launch.
  ScratchDir dir("badtables");
  sound(storeFile(dir.path));
  withSchema(storeFile(dir.path),
             "CREATE TABLE leaderboard_scores(note TEXT); CREATE TABLE t(x); CREATE VIEW notifications AS SELECT x FROM t");
  const auto r = testing::runVelmora({"--headless", "--script", "-", "--scene", "lobby", "--data-dir", dir.path.string()},
                                     "wait 1\nquit\n");
  EXPECT_EQ(r.status, 0) << r.err;
  // The two messages are worded differently, the second with "in the profile", so each is searched
  // for in full with the file's path.
  EXPECT_NE(r.out.find("table leaderboard_scores in " + storeFile(dir.path).string() + " is not ours"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("table notifications in the profile " + storeFile(dir.path).string() + " is not ours"),
            std::string::npos)
      << r.out;
  // The script neither collects nor spins, so the balance must be exactly the 20000 written before
  // the launch; 50000 would mean a fresh store had taken the file's place.
  EXPECT_EQ(SqliteStore::open(storeFile(dir.path), {})->getInt(profile::kBalance), kSoundBalance);
}

}  // namespace
}  // namespace velmora::robust
