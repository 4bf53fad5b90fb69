// SDL2_mixer sound output: clips synthesised at start, channels tracked by the source that plays them.
#include "platform/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "platform/sdl/synth.h"

namespace velmora {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 32;

int toMixVolume(float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

void sayOnce(const std::string& line) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "velmora: %s\n", line.c_str());
}

Mix_Chunk* loadClip(std::string_view name) {
  std::vector<unsigned char> wav = synth::toWav(synth::synthesise(name, kRate), kRate);
  return Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
}
}  // namespace

struct MixerAudio::Impl {
  bool open = false;
  bool subsystem = false;
  std::unordered_map<std::string, Mix_Chunk*> clips;
  Mix_Chunk* blip = nullptr;
  std::vector<const void*> owner = std::vector<const void*>(kChannels, nullptr);
};

MixerAudio::MixerAudio() : impl_(std::make_unique<Impl>()) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    sayOnce(std::string("no audio device (SDL: ") + SDL_GetError() + "); playing silently");
    return;
  }
  impl_->subsystem = true;
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
    sayOnce(std::string("no audio device (SDL_mixer: ") + Mix_GetError() + "); playing silently");
    return;
  }
  impl_->open = true;
  Mix_AllocateChannels(kChannels);
  for (std::string_view name : synth::clipNames())
    if (Mix_Chunk* c = loadClip(name)) impl_->clips.emplace(std::string(name), c);
  impl_->blip = loadClip("");
}

MixerAudio::~MixerAudio() {
  if (impl_->open) {
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : impl_->clips) Mix_FreeChunk(chunk);
    if (impl_->blip) Mix_FreeChunk(impl_->blip);
    Mix_CloseAudio();
  }
  if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::play(const std::string& clip, bool loop, float volume, const void* source) {
  if (!impl_->open) return;
  stop(source);
  auto it = impl_->clips.find(clip);
  Mix_Chunk* chunk = it != impl_->clips.end() ? it->second : impl_->blip;
  if (!chunk) return;
  int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return;  // every channel busy: this sound is dropped
  Mix_Volume(ch, toMixVolume(volume));
  impl_->owner[static_cast<std::size_t>(ch)] = source;
}

void MixerAudio::stop(const void* source) {
  if (!impl_->open || !source) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    auto& o = impl_->owner[static_cast<std::size_t>(ch)];
    if (o != source) continue;
    if (Mix_Playing(ch)) Mix_HaltChannel(ch);
    o = nullptr;
  }
}

void MixerAudio::stopAll() {
  if (!impl_->open) return;
  Mix_HaltChannel(-1);
  std::fill(impl_->owner.begin(), impl_->owner.end(), nullptr);
}

void MixerAudio::setListenerVolume(float volume) {
  if (!impl_->open) return;
  Mix_MasterVolume(toMixVolume(volume));
  Mix_VolumeMusic(toMixVolume(volume));
}

bool MixerAudio::hasDevice() const { return impl_->open; }

bool MixerAudio::hasClip(std::string_view name) const {
  return impl_->clips.find(std::string(name)) != impl_->clips.end();
}

int MixerAudio::playingCount() const { return impl_->open ? Mix_Playing(-1) : 0; }

}  // namespace velmora
