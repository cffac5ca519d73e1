#include "platform/render/surface_blit.hpp"

namespace platform::render {

int blit_as_renderer(SDL_Surface* picture, const SDL_Rect* part, const SDL_FRect& box, SDL_Surface* out,
                     const SDL_Rect* clip, SDL_Color mod, SDL_BlendMode blend) {
    // Each step as the renderer takes it: the part cut to the picture, nothing drawn for a box
    // wholly off the output, the box's corner and size each cut to whole pixels toward zero,
    // the clip cut to the output.
    SDL_Rect src{0, 0, picture->w, picture->h};
    if (part && !SDL_IntersectRect(part, &src, &src)) return 0;
    const SDL_FRect whole{0, 0, static_cast<float>(out->w), static_cast<float>(out->h)};
    if (!SDL_HasIntersectionF(&box, &whole)) return 0;
    SDL_Rect dst{static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.w), static_cast<int>(box.h)};
    const SDL_Rect viewport{0, 0, out->w, out->h};
    SDL_Rect inside = viewport;
    if (clip) {
        inside = *clip;
        SDL_IntersectRect(&viewport, &inside, &inside);
    }
    SDL_SetClipRect(out, &inside);
    SDL_SetSurfaceColorMod(picture, mod.r, mod.g, mod.b);
    SDL_SetSurfaceAlphaMod(picture, mod.a);
    SDL_SetSurfaceBlendMode(picture, blend);
    int rc = 0;
    if (src.w == dst.w && src.h == dst.h) {
        rc = SDL_BlitSurface(picture, &src, out, &dst);
    } else if (dst.x < 0 || dst.y < 0 || dst.x + dst.w > out->w || dst.y + dst.h > out->h) {
        // Scaled past the output's edge: scaled whole into a picture of the box first, then that
        // tinted and blended in, so that the cut edge keeps the proportions.
        SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, dst.w, dst.h, 0, picture->format->format);
        if (scaled) {
            SDL_Rect all{0, 0, dst.w, dst.h};
            SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
            SDL_SetSurfaceColorMod(picture, 255, 255, 255);
            SDL_SetSurfaceAlphaMod(picture, 255);
            SDL_BlitScaled(picture, &src, scaled, &all);
            SDL_SetSurfaceColorMod(scaled, mod.r, mod.g, mod.b);
            SDL_SetSurfaceAlphaMod(scaled, mod.a);
            SDL_SetSurfaceBlendMode(scaled, blend);
            rc = SDL_BlitSurface(scaled, nullptr, out, &dst);
            SDL_FreeSurface(scaled);
        }
    } else {
        rc = SDL_BlitScaled(picture, &src, out, &dst);
    }
    SDL_SetClipRect(out, nullptr);
    return rc;
}

}  // namespace platform::render
