// Surfaces blitted into a software renderer's window surface, between its batches of drawing.
#include "platform/sdl/window_copy.h"

namespace velmora {

bool copyToWindow(SDL_Renderer* renderer, SDL_Surface* surface, const SDL_Rect& dst, Uint8 r, Uint8 g, Uint8 b,
                  Uint8 a, SDL_BlendMode mode) {
  if (!renderer || !surface || dst.w != surface->w || dst.h != surface->h) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return false;
  if (SDL_GetRenderTarget(renderer) != nullptr) return false;
  SDL_Window* const window = SDL_RenderGetWindow(renderer);
  SDL_Surface* const target = window ? SDL_GetWindowSurface(window) : nullptr;
  if (!target) return false;
  // Only where the renderer's pixels are the surface's own: no viewport offset, no scale.
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  float sx = 1, sy = 1;
  SDL_RenderGetScale(renderer, &sx, &sy);
  if (viewport.x != 0 || viewport.y != 0 || viewport.w != target->w || viewport.h != target->h || sx != 1 || sy != 1)
    return false;
  SDL_Rect clip{0, 0, target->w, target->h};
  if (SDL_RenderIsClipEnabled(renderer)) SDL_RenderGetClipRect(renderer, &clip);
  // What was drawn before is drawn under this copy.
  if (SDL_RenderFlush(renderer) != 0) return false;
  SDL_SetSurfaceColorMod(surface, r, g, b);
  SDL_SetSurfaceAlphaMod(surface, a);
  SDL_SetSurfaceBlendMode(surface, mode);
  SDL_SetClipRect(target, &clip);
  SDL_Rect at = dst;  // the blit clips it
  const bool copied = SDL_BlitSurface(surface, nullptr, target, &at) == 0;
  // The renderer sets its own clip before each batch it draws; the rest of SDL sees the whole.
  SDL_SetClipRect(target, nullptr);
  return copied;
}

}  // namespace velmora
