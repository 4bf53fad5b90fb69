// SDL2_mixer sound output: the device and the clips made ready off the start-up path, channels tracked by the source that plays them.
#include "platform/sdl/mixer_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <vector>

// A browser build without threads has no <future>: there each clip is synthesised when first played.
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define VELMORA_SYNTH_THREAD 1
#include <chrono>
#include <future>
#include <system_error>
#endif

#include "platform/sdl/sdl_libraries.h"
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

// Clip `index` as a WAV file (clipNames().size(): the default blip): pure computation, no SDL
// call, so it may run on a thread of its own.
std::vector<unsigned char> clipWav(std::size_t index) {
  const auto names = synth::clipNames();
  const std::string_view name = index < names.size() ? names[index] : std::string_view{};
  return synth::toWav(synth::synthesise(name, kRate), kRate);
}

#ifdef VELMORA_SYNTH_THREAD
// Every known clip and the default blip (last).
std::vector<std::vector<unsigned char>> synthesiseAll() {
  std::vector<std::vector<unsigned char>> wavs;
  for (std::size_t i = 0; i <= synth::clipNames().size(); ++i) wavs.push_back(clipWav(i));
  return wavs;
}
#endif

}  // namespace

// The device opens (and SDL2_mixer loads) when the window has shown its first frame, or before
// that when a sound is due; the clips are then synthesised on a thread of their own (started
// sooner, it slowed the first frame by taking the cores and the memory the window was setting
// up), and each is handed to the mixer the first time it is played or asked for: from the
// thread's work when that is done, else synthesised then. The first frame waits for none of it.
struct MixerAudio::Impl {
  const MixerLibrary* mix = nullptr;
  bool tried = false;  // the device was asked for: `open` says whether it came
  bool open = false;
  bool subsystem = false;
  float listenerVolume = -1;  // set before the device opened: applied when it does
#ifdef VELMORA_SYNTH_THREAD
  std::future<std::vector<std::vector<unsigned char>>> synthesis;
#endif
  std::vector<std::vector<unsigned char>> wavs;  // clipNames() order, then the blip
  std::vector<Mix_Chunk*> chunks;                // loaded on first use; null until then
  std::vector<const void*> owner = std::vector<const void*>(kChannels, nullptr);

  // Starts synthesising every clip on a thread of its own, once there is a device to hear them.
  void startSynthesis() {
#ifdef VELMORA_SYNTH_THREAD
    try {
      synthesis = std::async(std::launch::async, synthesiseAll);
    } catch (const std::system_error&) {
      // No thread to be had: each clip is synthesised when first played.
    }
#endif
  }

  // The WAV file of clip `index`, once: from the thread's work when it is done, else synthesised
  // now (one clip costs a few milliseconds; waiting for all of them, tens).
  std::vector<unsigned char> takeWav(std::size_t index) {
#ifdef VELMORA_SYNTH_THREAD
    if (synthesis.valid() && synthesis.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      try {
        wavs = synthesis.get();
      } catch (const std::exception&) {
        // no room for the clips: each is tried again when asked for
      }
    }
#endif
    wavs.resize(synth::clipNames().size() + 1);
    if (wavs[index].empty()) {
      try {
        return clipWav(index);
      } catch (const std::exception&) {
        return {};  // this sound stays silent rather than stopping the game
      }
    }
    return std::move(wavs[index]);
  }

  // Opens the device the first time it is asked for; whether there is one.
  bool ensureOpen() {
    if (tried) return open;
    tried = true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      sayOnce(std::string("no audio device (SDL: ") + SDL_GetError() + "); playing silently");
      return false;
    }
    subsystem = true;
    std::string why;
    mix = MixerLibrary::get(why);
    if (!mix) {
      sayOnce("no audio device (SDL_mixer: " + why + "); playing silently");
      return false;
    }
    if (mix->openAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
      sayOnce(std::string("no audio device (SDL_mixer: ") + Mix_GetError() + "); playing silently");
      return false;
    }
    open = true;
    startSynthesis();
    mix->allocateChannels(kChannels);
    if (listenerVolume >= 0) applyListenerVolume();
    return true;
  }
  void applyListenerVolume() {
    mix->masterVolume(toMixVolume(listenerVolume));
    mix->volumeMusic(toMixVolume(listenerVolume));
  }

  // The chunk of clip `index` (clipNames().size(): the blip), or null when it cannot be loaded.
  Mix_Chunk* chunk(std::size_t index) {
    if (!ensureOpen()) return nullptr;
    if (chunks.empty()) chunks.assign(synth::clipNames().size() + 1, nullptr);
    if (!chunks[index]) {
      const std::vector<unsigned char> wav = takeWav(index);
      if (wav.empty()) return nullptr;
      chunks[index] = mix->loadWav(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    }
    return chunks[index];
  }
  static std::size_t indexOf(std::string_view name) {
    const auto names = synth::clipNames();
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
  }
};

MixerAudio::MixerAudio() : impl_(std::make_unique<Impl>()) {}

MixerAudio::~MixerAudio() {
#ifdef VELMORA_SYNTH_THREAD
  if (impl_->synthesis.valid()) impl_->synthesis.wait();
#endif
  if (impl_->open) {
    impl_->mix->haltChannel(-1);
    for (Mix_Chunk* chunk : impl_->chunks)
      if (chunk) impl_->mix->freeChunk(chunk);
    impl_->mix->closeAudio();
  }
  if (impl_->subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::open() { impl_->ensureOpen(); }

void MixerAudio::play(const std::string& clip, bool loop, float volume, const void* source) {
  if (!impl_->ensureOpen()) return;
  stop(source);
  Mix_Chunk* chunk = impl_->chunk(Impl::indexOf(clip));  // an unknown name: the blip, last
  if (!chunk) return;
  int ch = impl_->mix->playChannel(-1, chunk, loop ? -1 : 0);
  if (ch < 0 || ch >= kChannels) return;  // every channel busy: this sound is dropped
  impl_->mix->volume(ch, toMixVolume(volume));
  impl_->owner[static_cast<std::size_t>(ch)] = source;
}

void MixerAudio::stop(const void* source) {
  if (!impl_->open || !source) return;
  for (int ch = 0; ch < kChannels; ++ch) {
    auto& o = impl_->owner[static_cast<std::size_t>(ch)];
    if (o != source) continue;
    if (impl_->mix->playing(ch)) impl_->mix->haltChannel(ch);
    o = nullptr;
  }
}

void MixerAudio::stopAll() {
  if (!impl_->open) return;  // never opened: nothing plays
  impl_->mix->haltChannel(-1);
  std::fill(impl_->owner.begin(), impl_->owner.end(), nullptr);
}

void MixerAudio::setListenerVolume(float volume) {
  impl_->listenerVolume = volume;
  if (impl_->open) impl_->applyListenerVolume();
}

bool MixerAudio::hasDevice() const { return impl_->ensureOpen(); }

bool MixerAudio::hasClip(std::string_view name) const {
  const std::size_t index = Impl::indexOf(name);
  return index < synth::clipNames().size() && impl_->chunk(index) != nullptr;
}

int MixerAudio::playingCount() const { return impl_->open ? impl_->mix->playing(-1) : 0; }

}  // namespace velmora
