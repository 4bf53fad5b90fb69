// SDL2_mixer's functions as the game calls them, loaded when sound is first needed rather than at start-up.
#pragma once

#include <SDL_mixer.h>

#include <string>

namespace velmora {

// SDL2_mixer brings some thirty codec libraries with it (MIDI, MP3, FLAC, Opus, ...). Loaded
// with the program they cost milliseconds before the first frame, which plays no sound; so the
// native build opens the library when the first sound is due (the browser build links it).
struct MixerLibrary {
  decltype(&Mix_OpenAudio) openAudio = nullptr;
  decltype(&Mix_AllocateChannels) allocateChannels = nullptr;
  decltype(&Mix_LoadWAV_RW) loadWav = nullptr;
  decltype(&Mix_PlayChannel) playChannel = nullptr;
  decltype(&Mix_Volume) volume = nullptr;
  decltype(&Mix_HaltChannel) haltChannel = nullptr;
  decltype(&Mix_Playing) playing = nullptr;
  decltype(&Mix_FreeChunk) freeChunk = nullptr;
  decltype(&Mix_CloseAudio) closeAudio = nullptr;
  decltype(&Mix_MasterVolume) masterVolume = nullptr;
  decltype(&Mix_VolumeMusic) volumeMusic = nullptr;

  // The library, loaded once per process; nullptr (and why in `why`) when it cannot be.
  static const MixerLibrary* get(std::string& why);
};

}  // namespace velmora
