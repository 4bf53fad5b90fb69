// Fills the tables of SDL2_image's, SDL2_ttf's and SDL2_mixer's functions, once a process each.
#include "platform/sdl/sdl_libraries.h"

#include "platform/sdl/late_library.h"

namespace velmora {

namespace {

// Each function as linked (the browser build) or by its name in the opened library.
#ifdef __EMSCRIPTEN__
#define VELMORA_FUNCTION(slot, name) (table.slot = &name, true)
#else
// Uses `table`, `library` and `why` from the function around it, so each filler must have them
// under these names. #name turns the function's name into the text to look up: IMG_Load becomes
// "IMG_Load".
#define VELMORA_FUNCTION(slot, name) late::find(library, #name, table.slot, why)
#endif

// The library `file` opened (native builds), for the VELMORA_FUNCTION lines after it.
bool openLibrary([[maybe_unused]] const char* file, [[maybe_unused]] void*& library, [[maybe_unused]] std::string& why) {
#ifdef __EMSCRIPTEN__
  // `library` stays null here; the linked form of VELMORA_FUNCTION doesn't use it.
  return true;
#else
  library = late::open(file, why);
  // On false the fillers return before any lookup, so find() gets no null handle.
  return library != nullptr;
#endif
}

bool fillImages(ImageLibrary& table, std::string& why) {
  void* library = nullptr;
  if (!openLibrary(kImageLibraryFile, library, why)) return false;
  // Joined with &= rather than &&, so the later names are still looked up after one fails. A
  // single missing function makes the result false: without IMG_SavePNG the fill fails, even with
  // IMG_Load found.
  bool ok = VELMORA_FUNCTION(load, IMG_Load);
  ok &= VELMORA_FUNCTION(loadSizedSvg, IMG_LoadSizedSVG_RW);
  ok &= VELMORA_FUNCTION(savePng, IMG_SavePNG);
  ok &= VELMORA_FUNCTION(linkedVersion, IMG_Linked_Version);
#ifndef __EMSCRIPTEN__
  // Set even when a lookup above failed; in the browser build it stays empty.
  table.file = late::fileOf(library);
#endif
  return ok;
}

bool fillFonts(FontLibrary& table, std::string& why) {
  void* library = nullptr;
  if (!openLibrary(kFontLibraryFile, library, why)) return false;
  bool ok = VELMORA_FUNCTION(init, TTF_Init);
  ok &= VELMORA_FUNCTION(quit, TTF_Quit);
  ok &= VELMORA_FUNCTION(openFont, TTF_OpenFont);
  ok &= VELMORA_FUNCTION(closeFont, TTF_CloseFont);
  ok &= VELMORA_FUNCTION(setFontSize, TTF_SetFontSize);
  ok &= VELMORA_FUNCTION(sizeUtf8, TTF_SizeUTF8);
  ok &= VELMORA_FUNCTION(renderBlended, TTF_RenderUTF8_Blended);
  ok &= VELMORA_FUNCTION(renderBlendedWrapped, TTF_RenderUTF8_Blended_Wrapped);
  // An SDL2_ttf without this function fails the whole table, not just the alignment of wrapped
  // text.
  ok &= VELMORA_FUNCTION(setWrappedAlign, TTF_SetFontWrappedAlign);
  return ok;
}

bool fillMixer(MixerLibrary& table, std::string& why) {
  void* library = nullptr;
  if (!openLibrary(kMixerLibraryFile, library, why)) return false;
  bool ok = VELMORA_FUNCTION(openAudio, Mix_OpenAudio);
  ok &= VELMORA_FUNCTION(allocateChannels, Mix_AllocateChannels);
  ok &= VELMORA_FUNCTION(loadWav, Mix_LoadWAV_RW);
  ok &= VELMORA_FUNCTION(playChannel, Mix_PlayChannel);
  ok &= VELMORA_FUNCTION(volume, Mix_Volume);
  ok &= VELMORA_FUNCTION(haltChannel, Mix_HaltChannel);
  ok &= VELMORA_FUNCTION(playing, Mix_Playing);
  ok &= VELMORA_FUNCTION(freeChunk, Mix_FreeChunk);
  ok &= VELMORA_FUNCTION(closeAudio, Mix_CloseAudio);
  ok &= VELMORA_FUNCTION(masterVolume, Mix_MasterVolume);
  ok &= VELMORA_FUNCTION(volumeMusic, Mix_VolumeMusic);
  return ok;
}

#undef VELMORA_FUNCTION

}  // namespace

const ImageLibrary* ImageLibrary::get(std::string& why) { return late::loadOnce(fillImages, why); }
// Asks by file name, so it must be the constant that fillImages opens and that the window passes
// to prefetch().
bool ImageLibrary::ready() { return late::opened(kImageLibraryFile); }
const FontLibrary* FontLibrary::get(std::string& why) { return late::loadOnce(fillFonts, why); }
const MixerLibrary* MixerLibrary::get(std::string& why) { return late::loadOnce(fillMixer, why); }

}  // namespace velmora
