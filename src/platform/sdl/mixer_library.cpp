// Opens SDL2_mixer by name in native builds and finds the functions the game calls.
#include "platform/sdl/mixer_library.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#ifndef VELMORA_MIXER_LIBRARY
// A build can define its own name here; dlopen searches the system's library paths for it, as it
// has no slash.
#define VELMORA_MIXER_LIBRARY "libSDL2_mixer-2.0.so.0"
#endif

namespace velmora {

namespace {

#ifdef __EMSCRIPTEN__
bool load(MixerLibrary& l, std::string&) {
  // The order must follow the fields' declaration: several of these functions share the signature
  // int(int), so two swapped entries could still compile.
  l = {&Mix_OpenAudio, &Mix_AllocateChannels, &Mix_LoadWAV_RW, &Mix_PlayChannel, &Mix_Volume, &Mix_HaltChannel,
       &Mix_Playing,   &Mix_FreeChunk,        &Mix_CloseAudio, &Mix_MasterVolume, &Mix_VolumeMusic};
  return true;
}
#else
template <typename F>
bool find(void* library, const char* name, F& function, std::string& why) {
  // F is deduced from the field passed in, so the untyped address takes on the signature the
  // header declares.
  function = reinterpret_cast<F>(dlsym(library, name));
  // Only the first missing name is kept; later failures leave the message alone.
  if (!function && why.empty()) why = std::string("no ") + name + " in " + VELMORA_MIXER_LIBRARY;
  return function != nullptr;
}

bool load(MixerLibrary& l, std::string& why) {
  // Kept open for the process: its audio thread may run until the device is closed.
  void* library = dlopen(VELMORA_MIXER_LIBRARY, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* error = dlerror();
    why = error ? error : "cannot load " VELMORA_MIXER_LIBRARY;
    return false;
  }
  // Joined with &= rather than &&, so each lookup runs even after one has failed.
  bool ok = find(library, "Mix_OpenAudio", l.openAudio, why);
  ok &= find(library, "Mix_AllocateChannels", l.allocateChannels, why);
  ok &= find(library, "Mix_LoadWAV_RW", l.loadWav, why);
  ok &= find(library, "Mix_PlayChannel", l.playChannel, why);
  ok &= find(library, "Mix_Volume", l.volume, why);
  ok &= find(library, "Mix_HaltChannel", l.haltChannel, why);
  ok &= find(library, "Mix_Playing", l.playing, why);
  ok &= find(library, "Mix_FreeChunk", l.freeChunk, why);
  ok &= find(library, "Mix_CloseAudio", l.closeAudio, why);
  ok &= find(library, "Mix_MasterVolume", l.masterVolume, why);
  ok &= find(library, "Mix_VolumeMusic", l.volumeMusic, why);
  return ok;
}
#endif

}  // namespace

const MixerLibrary* MixerLibrary::get(std::string& why) {
  static std::string error;
  static MixerLibrary library;
  // Runs once, even with several threads calling, and a failure is remembered too: later calls
  // don't retry but get the same message. After a success `why` is emptied.
  static const bool loaded = load(library, error);
  why = error;
  return loaded ? &library : nullptr;
}

}  // namespace velmora
