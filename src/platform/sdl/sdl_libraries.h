// SDL2_image's, SDL2_ttf's and SDL2_mixer's functions as the game calls them, from libraries opened by name.
#pragma once

#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>

#include <string>

namespace velmora {

// Native builds open these with late_library.h: the texts' while the window starts, the art's
// after the first frame or when a picture must be rasterised (the first frame's are read from
// the raster cache without it), the sound's when the first sound is due (the first frame plays
// none). The browser
// build links them. Each get() waits for its library if a thread is still opening it, and
// returns nullptr (and why) when it cannot be opened.

inline constexpr const char* kImageLibraryFile = "libSDL2_image-2.0.so.0";
inline constexpr const char* kFontLibraryFile = "libSDL2_ttf-2.0.so.0";
inline constexpr const char* kMixerLibraryFile = "libSDL2_mixer-2.0.so.0";

struct ImageLibrary {
  decltype(&IMG_Load) load = nullptr;
  decltype(&IMG_LoadSizedSVG_RW) loadSizedSvg = nullptr;
  decltype(&IMG_SavePNG) savePng = nullptr;
  decltype(&IMG_Linked_Version) linkedVersion = nullptr;
  std::string file;  // where the library was loaded from (native builds)
  static const ImageLibrary* get(std::string& why);
  // Whether get() would answer at once: the library's opening has finished.
  static bool ready();
};

struct FontLibrary {
  decltype(&TTF_Init) init = nullptr;
  decltype(&TTF_Quit) quit = nullptr;
  decltype(&TTF_OpenFont) openFont = nullptr;
  decltype(&TTF_CloseFont) closeFont = nullptr;
  decltype(&TTF_SetFontSize) setFontSize = nullptr;
  decltype(&TTF_SizeUTF8) sizeUtf8 = nullptr;
  decltype(&TTF_RenderUTF8_Blended) renderBlended = nullptr;
  decltype(&TTF_RenderUTF8_Blended_Wrapped) renderBlendedWrapped = nullptr;
  decltype(&TTF_SetFontWrappedAlign) setWrappedAlign = nullptr;
  static const FontLibrary* get(std::string& why);
};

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
  static const MixerLibrary* get(std::string& why);
};

}  // namespace velmora
