// A surface copied straight into a software renderer's window, as a texture of it would be.
#pragma once

#include <SDL.h>

namespace velmora {

// SDL's software renderer draws into the window's own surface, and copies an unscaled texture
// there with SDL_BlitSurface from the texture's surface. This makes that same blit from `surface`
// itself, with the renderer's clip and in its order (what was asked of the renderer before is
// drawn first), so that a full-screen picture needs no texture: making one faults in a fresh
// buffer of the window's size, a thousand page faults before the first frame shows.
//
// `dst` is where a texture of the surface would be copied (SDL_RenderCopy's rectangle in
// whole pixels), `r`, `g`, `b`, `a` and `mode` how it would be drawn. False, having drawn
// nothing, when the copy would scale, or the renderer is not drawing into a software window
// (another renderer, a target texture, a viewport or scale of its own): draw a texture instead.
// The surface keeps the copy's modulation and blend mode, as a texture keeps what it was last
// drawn with (set back, they made SDL work out the surface's blit again at every copy).
bool copyToWindow(SDL_Renderer* renderer, SDL_Surface* surface, const SDL_Rect& dst, Uint8 r, Uint8 g, Uint8 b,
                  Uint8 a, SDL_BlendMode mode);

}  // namespace velmora
