// A texture made of a surface's pixels, without SDL's slow copy in the software renderer.
#pragma once

#include <SDL.h>

namespace velmora {

// The surface's pixels as a texture of the same pixel format, or nullptr (SDL_GetError says
// why). SDL_UpdateTexture copies a full-screen raster into a software texture in about 2 ms,
// five times a plain copy: in software the texture is made streaming and filled through its
// lock instead. Its pixels and its drawing are the same either way.
SDL_Texture* textureOf(SDL_Renderer* renderer, SDL_Surface* surface, bool software);

}  // namespace velmora
