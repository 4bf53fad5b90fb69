// Fuzz entry points: each input through a parser or the store, checked against a rule stated apart.
#include "fuzz_entries.h"

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/headless/script.h"
#include "platform/random.h"
#include "platform/sqlite_store.h"
#include "platform/wall_clock.h"
#include "profile/data_dir.h"
#include "profile/profile.h"
#include "progression/bonus_time.h"

namespace velmora::fuzzing {

namespace {

namespace fs = std::filesystem;

// With size 0 the pointer is not used at all, so an empty input may come with a null one.
std::string text(const std::uint8_t* data, std::size_t size) {
  return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
}

// A 64-bit mix of the input, to pick clock moments and offsets from it.
std::uint64_t mix(const std::uint8_t* data, std::size_t size) {
  // FNV-1a over the bytes, wrapping modulo 2^64. It depends on the input alone, so a finding
  // repeats when its file is replayed.
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ data[i]) * 0x100000001b3ull;
  // Folds high bits into the low ones, which the callers' remainders draw on.
  return h ^ (h >> 29);
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// An optional '-' then one or more decimal digits, within [lo, hi]; nothing else.
std::optional<__int128> strictDecimal(std::string_view t, __int128 lo, __int128 hi) {
  std::size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) i = 1;
  // Refuses both an empty text and a lone '-'.
  if (i == t.size()) return std::nullopt;
  __int128 v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    v = v * 10 + (t[i] - '0');
    // Stops long inputs before v can overflow. The magnitude must pass both bounds, as the sign is
    // applied only later: for 32 bits, 2147483648 gets through here, then is accepted with a '-'
    // and refused without one.
    if (v > hi + 1 && v > -lo + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return std::nullopt;
  return v;
}

// The remainder in [0, m) for a positive m. C++ rounds division toward zero, so -1 % 86400 is -1,
// where the time of day wanted is 86399.
__int128 floorMod(__int128 a, __int128 m) {
  const __int128 r = a % m;
  return r < 0 ? r + m : r;
}

// The inverse of parseScript for one command, without the line end. checkScript relies on it to
// write a parsed script out again, so a new command kind needs a case here.
std::string render(const ScriptCommand& c) {
  switch (c.kind) {
    case ScriptCommand::Tap: return "tap " + c.target;
    case ScriptCommand::Press: return "press " + c.target;
    case ScriptCommand::Release: return "release " + c.target;
    case ScriptCommand::Back: return "back";
    case ScriptCommand::Wait: {
      char buf[64];
      // to_chars gives the shortest text that reads back to exactly the same value; the six
      // decimals of std::to_string would break the exact comparison in sameCommands.
      const auto r = std::to_chars(buf, buf + sizeof buf, c.seconds);
      return "wait " + std::string(buf, r.ptr);
    }
    case ScriptCommand::FocusLost: return "focus lost";
    case ScriptCommand::FocusBack: return "focus back";
    case ScriptCommand::Quit: return "quit";
    // The target holds the service's own word too, such as "ad ", so nothing is put before it.
    case ScriptCommand::Service: return c.target;
    case ScriptCommand::Shot: return "shot " + c.target;
    case ScriptCommand::Key: return "key " + c.target;
    case ScriptCommand::Texts: return "texts";
  }
  return "?";
}

// Line numbers are left out on purpose: the script written out again has one command on each line,
// so gaps in the original numbering close up. Seconds are compared exactly.
bool sameCommands(const std::vector<ScriptCommand>& a, const std::vector<ScriptCommand>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].target != b[i].target || a[i].seconds != b[i].seconds) return false;
  }
  return true;
}

bool hasSpace(const std::string& s) {
  for (const unsigned char c : s)
    if (c == ' ' || (c >= '\t' && c <= '\r')) return true;
  return false;
}

}  // namespace

std::string checkScript(const std::uint8_t* data, std::size_t size) {
  const std::string script = text(data, size);
  // Counts a last line without a line end too: "a\nb" and "a\nb\n" both have 2 lines, and an empty
  // script has 0, so there no error can name a valid line.
  int lines = 0;
  for (char c : script) lines += c == '\n';
  if (!script.empty() && script.back() != '\n') ++lines;

  std::vector<ScriptCommand> commands;
  try {
    commands = parseScript(script);
  } catch (const ScriptError& e) {
    if (e.line() < 1 || e.line() > lines) return "error names line " + std::to_string(e.line()) + " of " + std::to_string(lines);
    const std::string prefix = "line " + std::to_string(e.line()) + ": ";
    if (std::string(e.what()).rfind(prefix, 0) != 0) return std::string("error text does not start with its line: ") + e.what();
    return "";
  } catch (const std::exception& e) {
    return std::string("parseScript threw something other than a ScriptError: ") + e.what();
  }

  int previous = 0;
  for (const ScriptCommand& c : commands) {
    if (c.line <= previous || c.line > lines) return "command line numbers out of order or range: " + std::to_string(c.line);
    previous = c.line;
    switch (c.kind) {
      case ScriptCommand::Tap:
      case ScriptCommand::Press:
      case ScriptCommand::Release:
      case ScriptCommand::Shot:
      case ScriptCommand::Key:
        if (c.target.empty() || hasSpace(c.target) || c.target.find('#') != std::string::npos)
          return "a one-word command kept a target of another shape: \"" + c.target + "\"";
        break;
      case ScriptCommand::Wait:
        // Written as a negated range so that NaN, for which both comparisons are false, is
        // reported as well.
        if (!(c.seconds >= 0 && c.seconds <= 1e7)) return "wait of " + std::to_string(c.seconds) + " seconds accepted";
        break;
      case ScriptCommand::Service:
        if (c.target.rfind("ad ", 0) != 0 && c.target.rfind("leaderboard ", 0) != 0)
          return "service command with words \"" + c.target + "\"";
        break;
      // Back, the two focus commands, quit and texts, which take no free argument.
      default:
        if (!c.target.empty()) return "a command without arguments kept a target";
    }
  }

  // Round trip: what was accepted must be accepted again with the same meaning, once rendered in
  // plain form.
  std::string again;
  for (const ScriptCommand& c : commands) again += render(c) + "\n";
  try {
    if (!sameCommands(parseScript(again), commands)) return "the parsed script does not parse back to itself";
  } catch (const ScriptError& e) {
    return std::string("the parsed script written out again is refused: ") + e.what();
  }
  return "";
}

std::string checkBonusTime(const std::uint8_t* data, std::size_t size) {
  const std::string stored = text(data, size);
  constexpr __int128 lo = std::numeric_limits<std::int64_t>::min();
  constexpr __int128 hi = std::numeric_limits<std::int64_t>::max();
  const std::optional<__int128> expected = strictDecimal(stored, lo, hi);
  const std::optional<std::int64_t> parsed = parseBonusTimeText(stored);
  // Accepting and refusing must match first; the values are compared only when both sides have
  // one.
  if (expected.has_value() != parsed.has_value() || (parsed && *parsed != *expected)) {
    return "parseBonusTimeText(\"" + stored + "\") disagrees with the strict decimal rule";
  }

  const std::uint64_t h = mix(data, size);
  // From -50400 to 50400 seconds, that is 14 hours either side of UTC, both ends included.
  const std::int32_t offset = static_cast<std::int32_t>(h % (28 * 3600 + 1)) - 14 * 3600;
  SettableWallClock offsets(0, offset);

  // Encoding any moment gives the local marker and decodes to that moment (clamped to the range).
  {
    const std::int64_t seconds = static_cast<std::int64_t>(h);
    const std::int32_t nanos = static_cast<std::int32_t>((h >> 7) % 1'000'000'000);
    // The remainder keeps its sign, so moments before 1970 come up too. 5e11 seconds are 5e18
    // ticks, more than the 2^62 (about 4.6e18) that fit, so the clamp below comes into play.
    const LocalTime any{seconds % 500'000'000'000LL, nanos, offset};
    const std::string encoded = encodeBonusTimeText(any);
    const auto back = parseBonusTimeText(encoded);
    if (!back) return "encodeBonusTimeText wrote \"" + encoded + "\", which does not parse";
    // Bits 63 and 62 must read 10; the other 62 bits hold the ticks.
    if (((static_cast<std::uint64_t>(*back) >> 62) & 3u) != 2u) return "encoded value lacks the local-time marker";
    const UtcInstant u = decodeBonusTime(*back);
    // A tick is 100 ns, so a second has 10,000,000 and anything finer than a tick is dropped. 128
    // bits keep the sum from overflowing before it is clamped.
    const __int128 want = static_cast<__int128>(any.utcSeconds) * 10'000'000 + any.utcNanos / 100 + unixEpochTicks;
    const __int128 clamped = want < 0 ? 0 : want > ((__int128{1} << 62) - 1) ? ((__int128{1} << 62) - 1) : want;
    const __int128 got = static_cast<__int128>(u.seconds) * 10'000'000 + u.nanos / 100 + unixEpochTicks;
    if (got != clamped) return "a moment does not decode to itself after encoding";
  }

  // The encoding check above needs no stored value and runs for every input; the rest needs a
  // moment that parsed.
  if (!parsed) return "";
  const std::int64_t v = *parsed;
  const UtcInstant t0 = decodeBonusTime(v);
  if (t0.nanos < 0 || t0.nanos >= 1'000'000'000 || t0.nanos % 100 != 0) return "decoded nanoseconds out of range";
  const std::int64_t recoded = encodeBonusTime(LocalTime{t0.seconds, t0.nanos, offset});
  // Whatever the top two bits of v were, they come back as the local marker: 5 becomes 2^63 + 5.
  const std::uint64_t want = (static_cast<std::uint64_t>(v) & ((std::uint64_t{1} << 62) - 1)) | (std::uint64_t{1} << 63);
  if (static_cast<std::uint64_t>(recoded) != want) return "decode then encode does not give the low 62 bits back";

  // Counted from 1970, as nowTicks is below, so the epoch shift drops out of the comparison.
  const __int128 dueTicks = (static_cast<__int128>(t0.seconds) + bonusWaitSeconds) * 10'000'000 + t0.nanos / 100;
  // Both sides of the stored moment and of the one-hour limit, more than a day after, and one
  // offset picked from the input within a million seconds either way.
  const std::int64_t deltas[] = {-86'400, -1, 0, 1, 3'599, 3'600, 3'601, 86'400 + 3'599,
                                 static_cast<std::int64_t>(h % 2'000'001) - 1'000'000};
  for (const std::int64_t delta : deltas) {
    // The fraction of a second is picked apart from that of t0, so at exactly 3600 seconds the
    // ticks decide whether the bonus is due.
    const LocalTime now{t0.seconds + delta, static_cast<std::int32_t>((h >> 11) % 1'000'000'000), offset};
    const bool available = bonusAvailable(v, now);
    const std::int64_t left = secondsLeft(v, now);
    const __int128 nowTicks = static_cast<__int128>(now.utcSeconds) * 10'000'000 + now.utcNanos / 100;
    if (available != (nowTicks >= dueTicks)) return "bonusAvailable disagrees with the stored moment plus one hour";
    // Whole seconds only. If t0 ends in .9 and now in .1, 3600 seconds on, 0 seconds are left
    // though the bonus is not yet due; so the next check runs one way only.
    const std::int64_t wantLeft = std::max<std::int64_t>(0, t0.seconds + bonusWaitSeconds - now.utcSeconds);
    if (left != wantLeft) return "secondsLeft is " + std::to_string(left) + ", not " + std::to_string(wantLeft);
    if (available && left != 0) return "available with time left";

    const std::string shown = countdownText(left);
    const std::size_t colon = shown.find(':');
    // At least two digits of minutes and exactly two of seconds. Minutes do not roll over into
    // hours: 3600 seconds left is "60:00".
    if (colon == std::string::npos || colon < 2 || shown.size() - colon != 3) return "countdown text \"" + shown + "\"";
    const auto minutes = strictDecimal(shown.substr(0, colon), 0, hi);
    const auto secs = strictDecimal(shown.substr(colon + 1), 0, 59);
    if (!minutes || !secs || *minutes * 60 + *secs != left) return "countdown text \"" + shown + "\" is not the time left";

    const std::string line = countdownLogLine(v, now, offsets);
    const std::size_t sep = line.find("<>");
    if (sep == std::string::npos) return "countdown log line \"" + line + "\"";
    const auto due = strictDecimal(line.substr(0, sep), 0, hi);
    const auto nowOfDay = strictDecimal(line.substr(sep + 2), 0, hi);
    // The hour is added after the wrap to a day, so the due time may pass 86400: a local 23:30 is
    // 84600 and gives 88200. The time now does wrap.
    const __int128 wantDue = floorMod(static_cast<__int128>(t0.seconds) + offsets.offsetAt(t0.seconds), 86'400) + 3'600;
    const __int128 wantNow = floorMod(static_cast<__int128>(now.utcSeconds) + now.offsetSeconds, 86'400);
    if (!due || !nowOfDay || *due != wantDue || *nowOfDay != wantNow) return "countdown log line \"" + line + "\" is wrong";
  }
  return "";
}

namespace {

// One scratch directory per process, emptied before each input.
const fs::path& storeScratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "velmora-fuzz-store-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so it needs the string's own
    // writable buffer.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory");
    const fs::path made = pattern;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(storeScratch(), ec);
    });
    return made;
  }();
  return dir;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Reading {
  std::vector<std::pair<std::int32_t, std::string>> values;
  bool operator==(const Reading&) const = default;
};

Reading readAll(SqliteStore& store) {
  Reading r;
  // Every key is read both as a number and as text, whatever its kind, so a cell of the wrong type
  // in a damaged file is met by both getters.
  for (const auto& k : profile::kKeys) r.values.emplace_back(store.getInt(k.name, -7), store.getText(k.name, "?"));
  return r;
}

}  // namespace

std::string checkStoreImage(const std::uint8_t* data, std::size_t size) {
  const fs::path& dir = storeScratch();
  std::error_code ec;
  // A log or aside file left by the previous input would otherwise be taken for this one's.
  for (const auto& entry : fs::directory_iterator(dir, ec)) fs::remove_all(entry.path(), ec);
  const fs::path file = dir / profile::kStoreFileName;
  const std::string image = text(data, size);
  {
    // The block closes the stream, so all bytes are written out before the store opens the file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << image;
  }

  // Whatever happens, the input's bytes stay on disk: in place, or beside it as an aside file.
  auto imageKept = [&] {
    if (readFile(file) == image) return true;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
          name.find("-shm") == std::string::npos && readFile(entry.path()) == image)
        return true;
    }
    return false;
  };

  std::vector<std::string> lines;
  std::unique_ptr<SqliteStore> store;
  try {
    // A runtime_error counts as a refusal, which is allowed if it names the file and leaves the
    // bytes. Any other exception escapes to the caller.
    store = SqliteStore::open(file, [&](const std::string& l) { lines.push_back(l); });
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).find(file.string()) == std::string::npos)
      return std::string("the refusal does not name the file: ") + e.what();
    if (!imageKept()) return "refused, and the file's bytes are gone";
    return "";
  }
  bool movedAside = false;
  // The move is known only from this wording in the log; if the message changes, the check below
  // falls silent.
  for (const auto& l : lines) movedAside = movedAside || l.find("moved it aside") != std::string::npos;
  if (movedAside && !imageKept()) return "moved aside, but the aside file does not hold the input's bytes";

  const Reading first = readAll(*store);
  if (!(readAll(*store) == first)) return "two readings of the same store differ";
  // The answer is not used, since a damaged image may rightly fail; the call only has to return.
  store->integrityOk();

  // A set may fail on a damaged image. Only one that reports success binds the store, here and
  // after reopening.
  const bool balanceSet = store->setInt(profile::kBalance, 1234);
  const bool soundSet = store->setText(profile::kSoundStatus, "off");
  if (balanceSet && store->getInt(profile::kBalance) != 1234) return "a set balance does not read back";
  if (soundSet && store->getText(profile::kSoundStatus) != "off") return "a set text does not read back";
  // Closes the connection, so the values read next come from the file and not from this store's
  // memory.
  store.reset();

  if (!balanceSet && !soundSet) return "";
  lines.clear();
  try {
    store = SqliteStore::open(file, [&](const std::string& l) { lines.push_back(l); });
  } catch (const std::runtime_error& e) {
    return std::string("a store that took sets does not open again: ") + e.what();
  }
  if (balanceSet && store->getInt(profile::kBalance) != 1234) return "a stored balance is gone after reopening";
  if (soundSet && store->getText(profile::kSoundStatus) != "off") return "a stored text is gone after reopening";
  return "";
}

std::string checkDrawList(const std::uint8_t* data, std::size_t size) {
  const std::string list = text(data, size);
  // The rule, stated apart: blanks only is no draws; else comma-separated items, each an
  // optional '-' and digits within 32 bits, with blanks around it.
  std::optional<std::vector<std::int32_t>> expected = std::vector<std::int32_t>{};
  // Stays true for an empty list, which therefore means no draws and not one empty item.
  bool allBlank = true;
  for (char c : list) allBlank = allBlank && blank(c);
  if (!allBlank) {
    std::size_t start = 0;
    // Each comma promises another item: "1," and "1,,2" both yield an empty one, which
    // strictDecimal refuses, making the whole list bad.
    while (expected) {
      const std::size_t comma = list.find(',', start);
      std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      while (!item.empty() && blank(item.front())) item.erase(item.begin());
      while (!item.empty() && blank(item.back())) item.pop_back();
      const auto value = strictDecimal(item, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
      if (!value) {
        expected.reset();
        break;
      }
      expected->push_back(static_cast<std::int32_t>(*value));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }

  std::vector<std::int32_t> parsed;
  try {
    parsed = parseDrawList(list);
  } catch (const std::invalid_argument& e) {
    if (expected) return "parseDrawList refused a good list: " + std::string(e.what());
    if (std::string(e.what()).find("draw list item ") == std::string::npos)
      return std::string("the refusal does not name the item: ") + e.what();
    return "";
  } catch (const std::exception& e) {
    return std::string("parseDrawList threw something other than invalid_argument: ") + e.what();
  }
  if (!expected) return "parseDrawList accepted a bad list";
  if (parsed != *expected) return "parseDrawList read other values than the list holds";
  // The plain form of the list: " 1, -2" becomes "1,-2", and no draws become an empty text.
  std::string again;
  for (std::size_t i = 0; i < parsed.size(); ++i) {
    if (i) again += ',';
    again += std::to_string(parsed[i]);
  }
  if (parseDrawList(again) != parsed) return "the list written out again reads differently";
  return "";
}

}  // namespace velmora::fuzzing
