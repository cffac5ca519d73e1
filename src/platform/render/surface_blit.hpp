#pragma once
// A picture's own pixels drawn onto a surface exactly as SDL's software renderer draws a texture
// holding the same pixels (SDL_RenderCopyF): its box cut to whole pixels the same way, the same
// clipping, the same blitters for the same tint, alpha and blending. Where the output is a
// surface, a picture then needs no texture: no second copy of its pixels, cleared first.
#include <SDL.h>

namespace platform::render {

// Draws the `part` of `picture` (null: all of it) into `box` of `out` (output pixels), inside
// `clip` (null: the whole output), tinted by `mod` (its alpha the picture's) and blended by
// `blend`. The caller flushes the renderer's queued drawing first, so that it lies below.
// 0 when drawn (or nothing to draw), else SDL's error code.
int blit_as_renderer(SDL_Surface* picture, const SDL_Rect* part, const SDL_FRect& box, SDL_Surface* out,
                     const SDL_Rect* clip, SDL_Color mod, SDL_BlendMode blend);

}  // namespace platform::render
