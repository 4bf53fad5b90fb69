// The game's font: SDL2_ttf started and the first font file found opened, on a thread of its own
// from the window's start, so that the first text does not wait for it; the texts the last
// launch's first frame drew are set on that thread too.
#pragma once

#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/first_texts.h"

#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
#define VELMORA_FONT_THREAD 1
#include <future>
#endif

namespace velmora {

struct FontLibrary;

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

struct GameFont {
  const FontLibrary* fonts = nullptr;  // SDL2_ttf's functions, when it loaded
  bool started = false;                // TTF_Init succeeded: TTF_Quit is owed
  TTF_Font* font = nullptr;            // the font at 32 pixels, or none
  std::string warning;                 // why there is no font, for the player
  // The texts a first-texts list named, and those of them set before anyone asked for them, as
  // renderText sets them: the first frame's guesses.
  std::vector<TextLook> listed;
  std::vector<std::pair<TextLook, SurfacePtr>> ahead;
};

// Closes the font and SDL2_ttf, as far as they were opened.
void closeGameFont(GameFont& f);

// A text in white in the font at `t.px` pixels, set smaller until it fits `t.boxPx` (when that
// is not 0), on several lines when it has line breaks; nullptr without a font or on failure.
SurfacePtr renderText(const GameFont& f, const TextLook& t);

// Opens the font once: on a thread started with it where there are threads, else when taken.
// Where there is a thread, it then sets each text of `aheadList` (a first-texts file, see
// first_texts.h; none when empty).
class FontOpening {
 public:
  explicit FontOpening(std::string aheadList = {});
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
