// The game's sound clips, synthesised from a few oscillators: no recorded assets.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace velmora::synth {

// The clip names the scenes' sound sources use; any other name gets a short default blip.
std::span<const std::string_view> clipNames();
bool isKnownClip(std::string_view name);

// Mono samples in [-1, 1] at the given rate. Looping clips ("winCount", "wheelSpin") start and
// end at silence so that their loop joins without a click.
std::vector<float> synthesise(std::string_view name, int sampleRate);

// A 16-bit mono PCM WAV file of the samples (what SDL_mixer loads and converts).
std::vector<unsigned char> toWav(const std::vector<float>& samples, int sampleRate);

}  // namespace velmora::synth
