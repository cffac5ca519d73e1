#pragma once
// Textured triangles drawn into a software renderer's own output surface with the very pixels
// SDL_RenderGeometry gives there, faster. SDL's software renderer draws two triangles that make
// an upright rectangle as a scaled, tinted, blended copy, one texel at a time through a general
// loop; a turning figure is all such rectangles. Here each texel is tinted once and its block of
// output pixels filled (opaque), masked (clear) or blended (see-through) as that copy does.
// Whatever is not that case (a tilted face, a clip that cuts a face, another format) is left to
// SDL_RenderGeometry itself.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform::render {

// A texture's own texels: `rgba` holds w x h pixels as R, G, B, A bytes, rows without padding.
struct Texels {
    const std::uint8_t* rgba = nullptr;
    int w = 0, h = 0;
};

// As SDL_RenderGeometry(renderer, texture, vertices, n, nullptr, 0) draws, when `output` is the
// surface the software renderer draws into (its render target the default one) and `texels` the
// texture's pixels; with either missing it is just that call.
void render_geometry(SDL_Renderer* renderer, SDL_Texture* texture, const Texels& texels, SDL_Surface* output,
                     const SDL_Vertex* vertices, int n);

// One tinted, blended, nearest-scaled copy of `src` (inside the texels) onto `dst` (inside the
// output and its clip) as SDL's software copy does it into an XBGR8888 surface; false (nothing
// drawn) for any case it does not cover. `tint` is the texture's colour and alpha modulation.
bool copy_scaled(const Texels& texels, const SDL_Rect& src, SDL_Surface* output, const SDL_Rect& dst, SDL_Color tint);

}  // namespace platform::render
