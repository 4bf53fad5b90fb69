// The game's font: SDL2_ttf started and the first font file found opened, on a thread of its own
// from the window's start, so that the first text does not wait for it.
#pragma once

#include <SDL_ttf.h>

#include <string>

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define VELMORA_FONT_THREAD 1
#include <future>
#endif

namespace velmora {

struct FontLibrary;

struct GameFont {
  const FontLibrary* fonts = nullptr;  // SDL2_ttf's functions, when it loaded
  bool started = false;                // TTF_Init succeeded: TTF_Quit is owed
  TTF_Font* font = nullptr;            // the font at 32 pixels, or none
  std::string warning;                 // why there is no font, for the player
};

// Closes the font and SDL2_ttf, as far as they were opened.
void closeGameFont(GameFont& f);

// Opens the font once: on a thread started with it where there are threads, else when taken.
class FontOpening {
 public:
  FontOpening();
  ~FontOpening();  // a font nobody took is closed
  FontOpening(const FontOpening&) = delete;
  FontOpening& operator=(const FontOpening&) = delete;

  // The font, waiting for the thread if it is not done; the caller owns what it holds.
  GameFont take();

 private:
#ifdef VELMORA_FONT_THREAD
  std::future<GameFont> opening_;
#endif
  bool taken_ = false;
};

}  // namespace velmora
