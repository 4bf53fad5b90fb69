// The game's font: SDL2_ttf started and the first font file found opened, on a thread of its own.
#include "platform/sdl/game_font.h"

#include <cstdlib>
#include <system_error>
#include <vector>

#include "platform/sdl/sdl_libraries.h"

namespace velmora {

namespace {

// No SDL video call: SDL_ttf reads the file and FreeType parses it, so this may run beside the
// window's own start.
GameFont openGameFont() {
  GameFont f;
  std::string why;
  f.fonts = FontLibrary::get(why);
  if (!f.fonts) {
    f.warning = "cannot start SDL_ttf: " + why + "; texts are not drawn";
    return f;
  }
  if (f.fonts->init() != 0) {
    f.warning = std::string("cannot start SDL_ttf: ") + TTF_GetError() + "; texts are not drawn";
    return f;
  }
  f.started = true;
  std::vector<std::string> candidates;
  if (const char* env = std::getenv("VELMORA_FONT"); env && *env) candidates.emplace_back(env);
  candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  candidates.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  for (const auto& path : candidates)
    if ((f.font = f.fonts->openFont(path.c_str(), 32))) return f;
  f.warning = "no font found (install fonts-dejavu-core or set VELMORA_FONT); texts are not drawn";
  return f;
}

}  // namespace

void closeGameFont(GameFont& f) {
  if (f.font) f.fonts->closeFont(f.font);
  if (f.started) f.fonts->quit();
  f.font = nullptr;
  f.started = false;
}

FontOpening::FontOpening() {
#ifdef VELMORA_FONT_THREAD
  try {
    opening_ = std::async(std::launch::async, openGameFont);
  } catch (const std::system_error&) {
    // no thread to be had: opened when taken
  }
#endif
}

FontOpening::~FontOpening() {
  if (taken_) return;
#ifdef VELMORA_FONT_THREAD
  if (!opening_.valid()) return;
  GameFont f = opening_.get();
  closeGameFont(f);
#endif
}

GameFont FontOpening::take() {
  taken_ = true;
#ifdef VELMORA_FONT_THREAD
  if (opening_.valid()) return opening_.get();
#endif
  return openGameFont();
}

}  // namespace velmora
