// Synthesised sound clips: tones, sweeps and noise bursts shaped by simple envelopes.
#include "platform/sdl/synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace velmora::synth {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr std::array<std::string_view, 18> kNames = {
    "spin",     "reelStop",    "land",      "fastSpin",  "winCount", "winCountEnd", "wheelSpin", "wheelSpinEnd",
    "nudge",    "click",       "levelUp",   "hourlyBonus", "boxReveal", "wheelOpen", "locked",  "bigWin",
    "megaWin",  "epicWin"};

enum class Wave { Sine, Triangle, SoftSquare };

float wave(Wave w, float phase) {  // phase in turns
  float s = std::sin(2 * kPi * phase);
  switch (w) {
    case Wave::Sine: return s;
    case Wave::Triangle: {
      float p = phase - std::floor(phase);
      return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
    }
    case Wave::SoftSquare: return std::tanh(3 * s);
  }
  return s;
}

struct Clip {
  int rate;
  std::vector<float> s;
  Clip(int rate, float seconds) : rate(rate), s(static_cast<std::size_t>(std::max(1.0f, seconds * rate)), 0.0f) {}

  // A tone from `at` for `length` seconds: frequency glides exponentially from f0 to f1, the
  // envelope rises over `attack` and decays with time constant `decay` (0: holds).
  void tone(float at, float length, float f0, float f1, float amp, Wave w, float attack, float decay,
            float vibratoHz = 0, float vibratoDepth = 0) {
    auto first = static_cast<std::size_t>(at * rate);
    auto count = static_cast<std::size_t>(length * rate);
    double phase = 0;
    for (std::size_t i = 0; i < count && first + i < s.size(); ++i) {
      float t = static_cast<float>(i) / rate;
      float f = f0 * std::pow(f1 / f0, t / length);
      if (vibratoHz > 0) f *= 1 + vibratoDepth * std::sin(2 * kPi * vibratoHz * t);
      phase += f / rate;
      float env = attack > 0 && t < attack ? t / attack : 1.0f;
      if (decay > 0) env *= std::exp(-(t - std::min(t, attack)) / decay);
      float release = std::min(1.0f, (length - t) / 0.005f);  // no click at the end
      s[first + i] += amp * env * release * wave(w, static_cast<float>(phase));
    }
  }

  // A burst of low-passed noise (a click or a scrape); deterministic, so clips never differ.
  void noise(float at, float length, float amp, float decay, float smoothing, std::uint32_t seed) {
    auto first = static_cast<std::size_t>(at * rate);
    auto count = static_cast<std::size_t>(length * rate);
    float lp = 0;
    for (std::size_t i = 0; i < count && first + i < s.size(); ++i) {
      seed = seed * 1664525u + 1013904223u;
      float white = static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) * 2 - 1;
      lp += (white - lp) * smoothing;
      float t = static_cast<float>(i) / rate;
      float release = std::min(1.0f, (length - t) / 0.003f);
      s[first + i] += amp * std::exp(-t / decay) * release * lp;
    }
  }

  // Scales the clip to a common peak and silences its last samples.
  std::vector<float> finish(float peak = 0.8f) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
      for (float& v : s) v *= peak / m;
    std::size_t tail = std::min<std::size_t>(s.size(), static_cast<std::size_t>(rate * 0.002f) + 1);
    for (std::size_t i = 0; i < tail; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / tail;
    return std::move(s);
  }
};

// The bonus wheel's turn: the out-back curve (overshoot 0.3) over 4 s through about 1,600
// degrees; a ratchet click each time a 30-degree segment passes the pointer.
std::vector<float> wheelSpin(int rate) {
  const float seconds = 4.0f, sweep = 1600.0f, seg = 30.0f, over = 0.3f;
  Clip c(rate, seconds);
  int lastSegment = 0;
  for (int i = 0; i < static_cast<int>(seconds * 200); ++i) {
    float t = i / 200.0f;
    float u = t / seconds - 1;
    float covered = (u * u * ((over + 1) * u + over) + 1) * sweep;
    int segment = static_cast<int>(covered / seg);
    if (segment > lastSegment) {
      c.tone(t, 0.03f, 2400, 1800, 0.5f, Wave::Triangle, 0.001f, 0.006f);
      c.noise(t, 0.02f, 0.35f, 0.004f, 0.6f, 77u + static_cast<std::uint32_t>(segment));
      lastSegment = segment;
    }
  }
  return c.finish(0.7f);
}

// A win tier's fanfare: a rising run of the C major chord, then a held chord that rings out,
// longer and fuller the higher the tier (1 short, 2 longer, 3 longest with a second phrase).
std::vector<float> fanfare(int rate, int tier) {
  const float run[] = {523.25f, 659.25f, 783.99f, 1046.5f, 1318.5f, 1568.0f};
  const int notes = 3 + tier;              // 4, 5, 6 notes
  const float step = 0.11f;
  const float hold = 0.5f + 0.6f * tier;   // the final chord rings
  const float seconds = notes * step + hold + (tier == 3 ? 1.0f : 0.0f);
  Clip c(rate, seconds);
  for (int i = 0; i < notes; ++i) {
    const float at = i * step;
    c.tone(at, step * 1.6f, run[i], run[i], 0.4f, Wave::Triangle, 0.004f, 0.09f);
    c.tone(at, step * 1.2f, run[i] * 2, run[i] * 2, 0.1f, Wave::Sine, 0.004f, 0.05f);
  }
  const float chordAt = notes * step;
  for (float f : {523.25f, 659.25f, 783.99f, 1046.5f}) {
    c.tone(chordAt, hold, f, f, 0.22f, Wave::SoftSquare, 0.01f, hold * 0.45f, 5.5f, 0.004f * tier);
    c.tone(chordAt, hold, f * 2, f * 2, 0.06f, Wave::Sine, 0.01f, hold * 0.3f);
  }
  if (tier == 3) {  // the top tier answers itself: the chord again, an octave up, and a shimmer
    const float again = chordAt + hold - 0.1f;
    for (float f : {1046.5f, 1318.5f, 1568.0f, 2093.0f})
      c.tone(again, seconds - again, f, f, 0.18f, Wave::Triangle, 0.01f, 0.5f, 6, 0.006f);
    for (int k = 0; k < 10; ++k)
      c.tone(again + k * 0.08f, 0.12f, 2637.0f + 220.0f * static_cast<float>(k % 4), 2637.0f, 0.08f, Wave::Sine,
             0.002f, 0.04f);
  }
  return c.finish();
}

}  // namespace

std::span<const std::string_view> clipNames() { return kNames; }

bool isKnownClip(std::string_view name) { return std::find(kNames.begin(), kNames.end(), name) != kNames.end(); }

std::vector<float> synthesise(std::string_view name, int rate) {
  if (rate < 8000 || rate > 192000) rate = 44100;
  if (name == "spin") {  // the reels set off: a rising mechanical whirr
    Clip c(rate, 0.45f);
    c.tone(0, 0.45f, 180, 720, 0.5f, Wave::Triangle, 0.02f, 0.25f, 28, 0.08f);
    c.noise(0, 0.3f, 0.25f, 0.08f, 0.2f, 11);
    return c.finish();
  }
  if (name == "reelStop") {  // a reel locks: a short low thunk
    Clip c(rate, 0.16f);
    c.tone(0, 0.16f, 160, 70, 0.9f, Wave::Sine, 0.002f, 0.045f);
    c.noise(0, 0.02f, 0.5f, 0.006f, 0.35f, 23);
    return c.finish();
  }
  if (name == "land") {  // a symbol lands: a bright ding
    Clip c(rate, 0.4f);
    c.tone(0, 0.4f, 1046.5f, 1046.5f, 0.6f, Wave::Sine, 0.002f, 0.12f);
    c.tone(0, 0.3f, 2093, 2093, 0.3f, Wave::Sine, 0.002f, 0.07f);
    c.tone(0, 0.2f, 3136, 3136, 0.15f, Wave::Sine, 0.002f, 0.04f);
    return c.finish();
  }
  if (name == "fastSpin") {  // the third reel races: a rising, trembling tension tone
    Clip c(rate, 1.2f);
    c.tone(0, 1.2f, 300, 1200, 0.35f, Wave::SoftSquare, 0.1f, 0, 12, 0.03f);
    c.tone(0, 1.2f, 450, 1800, 0.15f, Wave::Sine, 0.1f, 0);
    return c.finish(0.6f);
  }
  if (name == "winCount") {  // one tick per 0.1 s step of a win count; loops
    Clip c(rate, 0.1f);
    c.tone(0.002f, 0.03f, 1800, 1700, 0.7f, Wave::Sine, 0.001f, 0.008f);
    c.tone(0.002f, 0.02f, 3600, 3400, 0.2f, Wave::Sine, 0.001f, 0.004f);
    std::vector<float> out = c.finish(0.6f);
    out.front() = 0;
    return out;
  }
  if (name == "winCountEnd") {  // the count is done: a rising arpeggio
    Clip c(rate, 0.8f);
    const float notes[] = {523.25f, 659.25f, 783.99f, 1046.5f};
    for (int i = 0; i < 4; ++i) {
      float at = i * 0.09f;
      c.tone(at, 0.8f - at, notes[i], notes[i], 0.4f, Wave::Triangle, 0.004f, i == 3 ? 0.25f : 0.12f);
      c.tone(at, 0.5f - at * 0.5f, notes[i] * 2, notes[i] * 2, 0.12f, Wave::Sine, 0.004f, 0.08f);
    }
    return c.finish();
  }
  if (name == "wheelSpin") return wheelSpin(rate);
  if (name == "wheelSpinEnd") {  // the wheel rests on a prize: a bell
    Clip c(rate, 1.0f);
    for (auto [at, f] : {std::pair{0.0f, 783.99f}, std::pair{0.12f, 1174.66f}}) {
      c.tone(at, 1.0f - at, f, f, 0.45f, Wave::Sine, 0.002f, 0.3f);
      c.tone(at, 0.6f, f * 2.76f, f * 2.76f, 0.15f, Wave::Sine, 0.002f, 0.08f);
      c.tone(at, 0.4f, f * 5.4f, f * 5.4f, 0.06f, Wave::Sine, 0.002f, 0.04f);
    }
    return c.finish();
  }
  if (name == "nudge") {  // a reel is nudged half a step: a quick bloop and a click
    Clip c(rate, 0.26f);
    c.tone(0, 0.14f, 620, 300, 0.6f, Wave::Sine, 0.005f, 0.06f);
    c.tone(0.14f, 0.12f, 420, 520, 0.4f, Wave::Triangle, 0.002f, 0.03f);
    c.noise(0.14f, 0.02f, 0.3f, 0.005f, 0.4f, 41);
    return c.finish();
  }
  if (name == "click") {  // a button is pressed: a tiny dry tick
    Clip c(rate, 0.04f);
    c.tone(0, 0.03f, 2200, 1500, 0.5f, Wave::Triangle, 0.0005f, 0.006f);
    c.noise(0, 0.012f, 0.4f, 0.003f, 0.5f, 5);
    return c.finish(0.5f);
  }
  if (name == "levelUp") {  // a level is reached: a bright upward sweep into a major chord
    Clip c(rate, 1.3f);
    c.tone(0, 0.35f, 392, 1568, 0.35f, Wave::Triangle, 0.01f, 0);
    for (float f : {783.99f, 987.77f, 1174.66f})
      c.tone(0.33f, 0.97f, f, f, 0.25f, Wave::Sine, 0.005f, 0.35f, 6, 0.004f);
    c.tone(0.33f, 0.6f, 2349.3f, 2349.3f, 0.08f, Wave::Sine, 0.003f, 0.12f);
    return c.finish();
  }
  if (name == "hourlyBonus") {  // the hourly bonus is collected: a cascade of coin chimes
    Clip c(rate, 1.2f);
    const float chimes[] = {1318.5f, 1568.0f, 1975.5f, 1760.0f, 2093.0f, 2637.0f, 2349.3f, 3136.0f};
    for (int i = 0; i < 8; ++i) {
      float at = i * 0.085f;
      c.tone(at, 1.2f - at, chimes[i], chimes[i], 0.3f, Wave::Sine, 0.001f, 0.15f);
      c.tone(at, 0.3f, chimes[i] * 2.4f, chimes[i] * 2.4f, 0.08f, Wave::Sine, 0.001f, 0.04f);
    }
    return c.finish();
  }
  if (name == "boxReveal") {  // a box opens: a lid's pop and a rising sparkle
    Clip c(rate, 0.7f);
    c.noise(0, 0.05f, 0.6f, 0.012f, 0.3f, 61);
    c.tone(0, 0.08f, 300, 180, 0.5f, Wave::Sine, 0.001f, 0.03f);
    for (int i = 0; i < 5; ++i) {
      float at = 0.06f + i * 0.06f;
      float f = 1046.5f * std::pow(1.26f, static_cast<float>(i));
      c.tone(at, 0.7f - at, f, f, 0.25f, Wave::Sine, 0.002f, 0.12f);
    }
    return c.finish();
  }
  if (name == "wheelOpen") {  // the bonus wheel slides in: a whoosh and a call of two horns
    Clip c(rate, 1.1f);
    c.noise(0, 0.5f, 0.35f, 0.2f, 0.08f, 97);
    c.tone(0, 0.5f, 200, 600, 0.2f, Wave::Sine, 0.1f, 0);
    c.tone(0.45f, 0.25f, 587.33f, 587.33f, 0.35f, Wave::SoftSquare, 0.01f, 0.2f);
    c.tone(0.7f, 0.4f, 880, 880, 0.35f, Wave::SoftSquare, 0.01f, 0.25f, 5, 0.005f);
    return c.finish();
  }
  if (name == "locked") {  // a locked machine is pressed: a low, falling double buzz
    Clip c(rate, 0.32f);
    c.tone(0, 0.12f, 220, 196, 0.45f, Wave::SoftSquare, 0.003f, 0.06f);
    c.tone(0.15f, 0.17f, 185, 147, 0.45f, Wave::SoftSquare, 0.003f, 0.07f);
    return c.finish(0.6f);
  }
  if (name == "bigWin") return fanfare(rate, 1);
  if (name == "megaWin") return fanfare(rate, 2);
  if (name == "epicWin") return fanfare(rate, 3);
  Clip c(rate, 0.08f);  // anything else: a short blip, so a typo in content is heard, not fatal
  c.tone(0, 0.08f, 880, 880, 0.5f, Wave::Sine, 0.003f, 0.025f);
  return c.finish(0.5f);
}

std::vector<unsigned char> toWav(const std::vector<float>& samples, int rate) {
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<unsigned char> out;
  out.reserve(44 + dataBytes);
  auto put = [&](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
  };
  // Byte by byte: GCC 12 mistakes a four-byte insert() into the reserved vector for an overflow.
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(t[i]));
  };
  tag("RIFF");
  put(36 + dataBytes, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(static_cast<std::uint32_t>(rate), 4);
  put(static_cast<std::uint32_t>(rate * 2), 4);
  put(2, 2);
  put(16, 2);
  tag("data");
  put(dataBytes, 4);
  for (float v : samples) {
    auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
    put(static_cast<std::uint16_t>(q), 2);
  }
  return out;
}

}  // namespace velmora::synth
