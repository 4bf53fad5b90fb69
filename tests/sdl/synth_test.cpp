// The synthesised clips: every name has a sound of its own, in range, and the tick loops cleanly.
#include "platform/sdl/synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace velmora::synth {
namespace {

constexpr int kRate = 44100;

// Takes the sign away first, so a deep trough counts as much as a crest. An empty clip gives 0 and
// fails the audibility check.
float peak(const std::vector<float>& s) {
  float m = 0;
  for (float v : s) m = std::max(m, std::fabs(v));
  return m;
}

// Both bounds are inclusive; winCount has the same value in each, which pins it to 0.1 s.
struct ClipCase {
  std::string_view name;
  float minSeconds, maxSeconds;
};

TEST(Synth, EveryClipIsAudibleInRangeAndOfItsLength) {
  const std::vector<ClipCase> cases = {
      {"spin", 0.2f, 1.0f},       {"reelStop", 0.05f, 0.4f},     {"land", 0.1f, 0.8f},
      {"fastSpin", 0.5f, 4.0f},   {"winCount", 0.1f, 0.1f},      {"winCountEnd", 0.3f, 1.5f},
      {"wheelSpin", 3.5f, 4.5f},  {"wheelSpinEnd", 0.3f, 1.5f},  {"nudge", 0.1f, 0.5f},
      {"click", 0.02f, 0.08f},    {"levelUp", 0.8f, 2.0f},       {"hourlyBonus", 0.6f, 2.0f},
      {"boxReveal", 0.3f, 1.0f},  {"wheelOpen", 0.6f, 1.5f},     {"locked", 0.15f, 0.5f},
      {"bigWin", 1.0f, 1.6f},     {"megaWin", 1.8f, 2.8f},       {"epicWin", 3.0f, 4.5f},
      {"anything else", 0.03f, 0.2f},
  };
  // The extra case is "anything else", which stands for names outside the list. Only the counts
  // are compared, so a new clip name needs a row here.
  ASSERT_EQ(clipNames().size() + 1, cases.size()) << "a clip name without a case";
  for (const ClipCase& c : cases) {
    std::vector<float> s = synthesise(c.name, kRate);
    float seconds = static_cast<float>(s.size()) / kRate;
    // The slack of 1 ms, about 44 samples, keeps rounding at a bound from failing the test.
    EXPECT_GE(seconds, c.minSeconds - 1e-3f) << c.name;
    EXPECT_LE(seconds, c.maxSeconds + 1e-3f) << c.name;
    EXPECT_GT(peak(s), 0.3f) << c.name;
    EXPECT_LE(peak(s), 1.0f) << c.name;
    // A clip that stops far from zero jumps to silence, which is heard as a click.
    EXPECT_LT(std::fabs(s.back()), 0.01f) << c.name << " ends with a click";
  }
}

TEST(Synth, ClipsDifferFromEachOtherAndRepeatExactly) {
  std::map<std::string, std::vector<float>> seen;
  for (std::string_view name : clipNames()) {
    std::vector<float> s = synthesise(name, kRate);
    // The samples must match exactly, so any noise in a clip has to come out the same on each
    // call.
    EXPECT_EQ(s, synthesise(name, kRate)) << name << " is not deterministic";
    for (const auto& [other, samples] : seen) EXPECT_NE(s, samples) << name << " sounds like " << other;
    // The clip is stored only after the comparison, so it never meets itself and a pair is
    // compared once.
    seen.emplace(std::string(name), std::move(s));
  }
  EXPECT_EQ(synthesise("unknown", kRate), synthesise("", kRate));  // one default blip
  EXPECT_FALSE(isKnownClip("unknown"));
  EXPECT_TRUE(isKnownClip("winCount"));
}

// A higher win tier plays a longer fanfare; the lowest is short enough for a win of 15 times.
TEST(Synth, HigherWinTiersPlayLongerFanfares) {
  const std::size_t big = synthesise("bigWin", kRate).size(), mega = synthesise("megaWin", kRate).size(),
                    epic = synthesise("epicWin", kRate).size();
  EXPECT_LT(big, mega);
  EXPECT_LT(mega, epic);
  EXPECT_LE(big, static_cast<std::size_t>(kRate * 1.6));
}

TEST(Synth, TheCountTickLoopsWithoutAClick) {
  std::vector<float> s = synthesise("winCount", kRate);
  EXPECT_EQ(s.size(), static_cast<std::size_t>(kRate / 10));  // one tick per 0.1 s step
  // When the clip loops, its last sample is followed by its first; both lie near zero, so the step
  // at the seam stays under 0.001.
  EXPECT_EQ(s.front(), 0.0f);
  EXPECT_LT(std::fabs(s.back()), 0.001f);
  // The tick is short: the second half of the period is silence.
  for (std::size_t i = s.size() / 2; i < s.size(); ++i) ASSERT_LT(std::fabs(s[i]), 0.001f) << i;
}

TEST(Synth, BadRatesFallBackToCdRate) {
  EXPECT_EQ(synthesise("winCount", 0).size(), static_cast<std::size_t>(4410));
  EXPECT_EQ(synthesise("winCount", -5).size(), synthesise("winCount", kRate).size());
}

TEST(Synth, WavHeaderDescribesSixteenBitMono) {
  std::vector<float> s = {0.0f, 1.0f, -1.0f, 2.0f};  // 2.0 is clipped, not wrapped
  std::vector<unsigned char> wav = toWav(s, 22050);
  // Four samples of two bytes follow a 44-byte header. This stops the test on a wrong size,
  // because the reads below index up to byte 51.
  ASSERT_EQ(wav.size(), 44u + 8u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 12), "WAVE");
  // WAV numbers are stored low byte first: 0x22 then 0x56 reads as 0x5622, which is 22050.
  auto u16 = [&](std::size_t at) { return wav[at] | (wav[at + 1] << 8); };
  auto u32 = [&](std::size_t at) { return static_cast<std::uint32_t>(u16(at)) | (static_cast<std::uint32_t>(u16(at + 2)) << 16); };
  EXPECT_EQ(u16(22), 1);        // channels
  EXPECT_EQ(u32(24), 22050u);   // rate
  EXPECT_EQ(u16(34), 16);       // bits
  EXPECT_EQ(u32(40), 8u);       // data bytes
  // Samples start at byte 44, so 46 holds the second one. The cast brings back the sign: 0x8001
  // reads as 32769 and becomes -32767.
  EXPECT_EQ(static_cast<std::int16_t>(u16(46)), 32767);
  EXPECT_EQ(static_cast<std::int16_t>(u16(48)), -32767);
  EXPECT_EQ(static_cast<std::int16_t>(u16(50)), 32767);
}

}  // namespace
}  // namespace velmora::synth
