// The game's font: SDL2_ttf started, the first font file found opened and the first texts set, on a thread of its own.
#include "platform/sdl/game_font.h"

#include <algorithm>
#include <cmath>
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

SurfacePtr render(const GameFont& f, const TextLook& t, bool multiline, int size) {
  f.fonts->setFontSize(f.font, size);
  const SDL_Color white{255, 255, 255, 255};
  if (!multiline) return SurfacePtr(f.fonts->renderBlended(f.font, t.value.c_str(), white), &SDL_FreeSurface);
  f.fonts->setWrappedAlign(f.font, t.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                   : t.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_CENTER);
  return SurfacePtr(f.fonts->renderBlendedWrapped(f.font, t.value.c_str(), white, 0), &SDL_FreeSurface);
}

#ifdef VELMORA_FONT_THREAD
GameFont openGameFontAndSet(const std::string& aheadList) {
  GameFont f = openGameFont();
  if (!f.font) return f;
  f.listed = readFirstTexts(aheadList);
  for (const TextLook& t : f.listed)
    if (SurfacePtr s = renderText(f, t)) f.ahead.emplace_back(t, std::move(s));
  return f;
}
#endif

}  // namespace

SurfacePtr renderText(const GameFont& f, const TextLook& t) {
  if (!f.font || t.value.empty()) return SurfacePtr(nullptr, &SDL_FreeSurface);
  const bool multiline = t.value.find('\n') != std::string::npos;
  int size = t.px;
  SurfacePtr s = render(f, t, multiline, size);
  // A text wider than its box is set smaller until it fits (meters of any balance).
  for (int tries = 0; s && t.boxPx > 0 && s->w > t.boxPx && size > 1 && tries < 4; ++tries) {
    size = std::max(1, static_cast<int>(std::floor(size * static_cast<float>(t.boxPx) / s->w)));
    s = render(f, t, multiline, size);
  }
  return s;
}

void closeGameFont(GameFont& f) {
  f.ahead.clear();
  if (f.font) f.fonts->closeFont(f.font);
  if (f.started) f.fonts->quit();
  f.font = nullptr;
  f.started = false;
}

FontOpening::FontOpening([[maybe_unused]] std::string aheadList) {
#ifdef VELMORA_FONT_THREAD
  try {
    opening_ = std::async(std::launch::async, openGameFontAndSet, std::move(aheadList));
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
