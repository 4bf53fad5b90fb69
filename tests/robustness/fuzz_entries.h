// Entry points shared by the libFuzzer targets (fuzz/) and the corpus replay test.
//
// Each takes one input, runs it through a parser or the store, checks what came out against an
// independent statement of the rule, and returns what went wrong: an empty text when nothing
// did. A crash, a sanitizer report or a non-empty answer is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::fuzzing {

// The headless script parser: a list of commands or a ScriptError naming a line that exists,
// and a parsed list that survives being written out and parsed again.
std::string checkScript(const std::uint8_t* data, std::size_t size);
// "bonusOldTime": parseBonusTimeText accepts exactly an optional '-' and digits within 64 bits;
// decoding, re-encoding, availability, time left and the countdown texts agree with each other.
std::string checkBonusTime(const std::uint8_t* data, std::size_t size);
// The disk store opened on the input as its file image: it opens or refuses with an error, a
// file moved aside keeps the input's bytes, every key reads, and a set that succeeds is read
// back, also after reopening.
std::string checkStoreImage(const std::uint8_t* data, std::size_t size);
// The --draws list: exactly comma-separated 32-bit decimal integers, blanks around them allowed.
std::string checkDrawList(const std::uint8_t* data, std::size_t size);

struct Target {
  const char* name;  // also the folder of its corpus: fuzz/corpus/<name>/
  std::string (*check)(const std::uint8_t*, std::size_t);
};

inline constexpr Target kTargets[] = {
    {"script", &checkScript},
    {"bonus_time", &checkBonusTime},
    {"store", &checkStoreImage},
    {"draw_list", &checkDrawList},
};

}  // namespace velmora::fuzzing
