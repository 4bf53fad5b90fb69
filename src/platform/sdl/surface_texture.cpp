// Textures of surfaces: in software filled through the texture's lock, a row at a time.
#include "platform/sdl/surface_texture.h"

#include <cstddef>
#include <cstring>

namespace velmora {

// Makes a texture by one of two paths: SDL's own conversion, or a streaming texture filled by
// plain copies. If creating or locking the streaming one fails, it falls back to SDL's conversion,
// so nullptr comes back only when that fails too.
SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* surface, bool software) {
  // The copy below counts four bytes a pixel and reads the surface's pixels without locking it.
  if (!software || surface->format->BytesPerPixel != 4 || SDL_MUSTLOCK(surface))
    return SDL_CreateTextureFromSurface(renderer, surface);
  SDL_Texture* tex =
      SDL_CreateTexture(renderer, surface->format->format, SDL_TEXTUREACCESS_STREAMING, surface->w, surface->h);
  if (!tex) return SDL_CreateTextureFromSurface(renderer, surface);
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(tex, nullptr, &pixels, &pitch) != 0) {
    // Destroyed before falling back, or it would leak.
    SDL_DestroyTexture(tex);
    return SDL_CreateTextureFromSurface(renderer, surface);
  }
  const auto row = static_cast<std::size_t>(surface->w) * 4;
  const auto* from = static_cast<const unsigned char*>(surface->pixels);
  auto* to = static_cast<unsigned char*>(pixels);
  // One copy serves only when neither side pads its rows: at width 100 both pitches must be 400;
  // with 416 on either, rows go singly.
  if (pitch == surface->pitch && static_cast<std::size_t>(pitch) == row) {
    std::memcpy(to, from, row * static_cast<std::size_t>(surface->h));
  } else {
    for (int y = 0; y < surface->h; ++y)
      std::memcpy(to + static_cast<std::ptrdiff_t>(y) * pitch, from + static_cast<std::ptrdiff_t>(y) * surface->pitch, row);
  }
  SDL_UnlockTexture(tex);
  // The surface's own way of being drawn, as SDL_CreateTextureFromSurface gives it.
  Uint8 r = 255, g = 255, b = 255, a = 255;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetSurfaceColorMod(surface, &r, &g, &b);
  SDL_GetSurfaceAlphaMod(surface, &a);
  SDL_GetSurfaceBlendMode(surface, &mode);
  SDL_SetTextureColorMod(tex, r, g, b);
  SDL_SetTextureAlphaMod(tex, a);
  SDL_SetTextureBlendMode(tex, mode);
  return tex;
}

}  // namespace velmora
