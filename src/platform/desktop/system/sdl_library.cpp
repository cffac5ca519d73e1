// SDL (and the display, input and sound libraries under it) loads when a run first draws or
// opens a window, not at start: a headless run that takes no picture never loads it. See
// lazy_library.hpp.
#include <SDL.h>

#include <cstdarg>
#include <cstdio>

#include "platform/desktop/system/lazy_library.hpp"

namespace {
// Unused in the library probe, which links the library instead.
[[maybe_unused]] constexpr const char* kSdl = "libSDL2-2.0.so.0";
}

PACKDECK_LAZY_FUNCTION(kSdl, SDL_Surface *, SDL_CreateRGBSurfaceWithFormat, (Uint32 flags, int width, int height, int depth, Uint32 format), (flags, width, height, depth, format))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Surface *, SDL_CreateRGBSurfaceWithFormatFrom, (void *pixels, int width, int height, int depth, int pitch, Uint32 format), (pixels, width, height, depth, pitch, format))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Surface *, SDL_ConvertSurfaceFormat, (SDL_Surface * src, Uint32 format, Uint32 flags), (src, format, flags))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Renderer *, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags), (window, index, flags))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Renderer *, SDL_CreateSoftwareRenderer, (SDL_Surface * surface), (surface))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Texture *, SDL_CreateTextureFromSurface, (SDL_Renderer * renderer, SDL_Surface * surface), (renderer, surface))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Texture *, SDL_CreateTexture, (SDL_Renderer * renderer, Uint32 format, int access, int w, int h), (renderer, format, access, w, h))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo * info), (renderer, info))
PACKDECK_LAZY_FUNCTION(kSdl, Uint32, SDL_GetWindowPixelFormat, (SDL_Window * window), (window))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderCopy, (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect * srcrect, const SDL_Rect * dstrect), (renderer, texture, srcrect, dstrect))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderFlush, (SDL_Renderer * renderer), (renderer))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetSurfaceBlendMode, (SDL_Surface * surface, SDL_BlendMode blendMode), (surface, blendMode))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_UpperBlitScaled, (SDL_Surface * src, const SDL_Rect * srcrect, SDL_Surface * dst, SDL_Rect * dstrect), (src, srcrect, dst, dstrect))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetRenderTarget, (SDL_Renderer * renderer, SDL_Texture * texture), (renderer, texture))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_UpdateWindowSurfaceRects, (SDL_Window * window, const SDL_Rect * rects, int numrects), (window, rects, numrects))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Window *, SDL_CreateWindow, (const char *title, int x, int y, int w, int h, Uint32 flags), (title, x, y, w, h, flags))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_DestroyTexture, (SDL_Texture * texture), (texture))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_DestroyWindow, (SDL_Window * window), (window))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_FreeSurface, (SDL_Surface * surface), (surface))
PACKDECK_LAZY_FUNCTION(kSdl, void *, SDL_malloc, (size_t size), (size))
PACKDECK_LAZY_FUNCTION(kSdl, void *, SDL_calloc, (size_t nmemb, size_t size), (nmemb, size))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_free, (void * mem), (mem))
PACKDECK_LAZY_FUNCTION(kSdl, const char *, SDL_GetCurrentVideoDriver, (void), ())
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect * rect), (displayIndex, rect))
PACKDECK_LAZY_FUNCTION(kSdl, const char *, SDL_GetError, (void), ())
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_TLSCleanup, (void), ())
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_GetRGBA, (Uint32 pixel, const SDL_PixelFormat * format, Uint8 * r, Uint8 * g, Uint8 * b, Uint8 * a), (pixel, format, r, g, b, a))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int *w, int *h), (renderer, w, h))
PACKDECK_LAZY_FUNCTION(kSdl, Uint32, SDL_GetWindowID, (SDL_Window * window), (window))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_GetWindowSize, (SDL_Window * window, int *w, int *h), (window, w, h))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_InitSubSystem, (Uint32 flags), (flags))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_bool, SDL_IntersectRect, (const SDL_Rect * A, const SDL_Rect * B, SDL_Rect * result), (A, B, result))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_PollEvent, (SDL_Event * event), (event))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_PushEvent, (SDL_Event * event), (event))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_QueryTexture, (SDL_Texture * texture, Uint32 * format, int *access, int *w, int *h), (texture, format, access, w, h))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_Quit, (void), ())
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_QuitSubSystem, (Uint32 flags), (flags))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_RWops *, SDL_RWFromConstMem, (const void *mem, int size), (mem, size))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_RWops *, SDL_RWFromFile, (const char *file, const char *mode), (file, mode))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RWclose, (SDL_RWops *context), (context))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderCopyExF, (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect * srcrect, const SDL_FRect * dstrect, const double angle, const SDL_FPoint *center, const SDL_RendererFlip flip), (renderer, texture, srcrect, dstrect, angle, center, flip))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderCopyF, (SDL_Renderer * renderer, SDL_Texture * texture, const SDL_Rect * srcrect, const SDL_FRect * dstrect), (renderer, texture, srcrect, dstrect))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderFillRectF, (SDL_Renderer * renderer, const SDL_FRect * rect), (renderer, rect))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderGeometry, (SDL_Renderer *renderer, SDL_Texture *texture, const SDL_Vertex *vertices, int num_vertices, const int *indices, int num_indices), (renderer, texture, vertices, num_vertices, indices, num_indices))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_RenderGetScale, (SDL_Renderer * renderer, float *scaleX, float *scaleY), (renderer, scaleX, scaleY))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_RenderGetViewport, (SDL_Renderer * renderer, SDL_Rect * rect), (renderer, rect))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_bool, SDL_RenderIsClipEnabled, (SDL_Renderer * renderer), (renderer))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_RenderGetClipRect, (SDL_Renderer * renderer, SDL_Rect * rect), (renderer, rect))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_GetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode *blendMode), (texture, blendMode))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_GetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode *scaleMode), (texture, scaleMode))
PACKDECK_LAZY_FUNCTION(kSdl, void, SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderReadPixels, (SDL_Renderer * renderer, const SDL_Rect * rect, Uint32 format, void *pixels, int pitch), (renderer, rect, format, pixels, pitch))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_RenderSetClipRect, (SDL_Renderer * renderer, const SDL_Rect * rect), (renderer, rect))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetClipboardText, (const char *text), (text))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode blendMode), (renderer, blendMode))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetTextureAlphaMod, (SDL_Texture * texture, Uint8 alpha), (texture, alpha))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode blendMode), (texture, blendMode))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetTextureColorMod, (SDL_Texture * texture, Uint8 r, Uint8 g, Uint8 b), (texture, r, g, b))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode scaleMode), (texture, scaleMode))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout))
PACKDECK_LAZY_FUNCTION(kSdl, Uint32, SDL_WasInit, (Uint32 flags), (flags))
PACKDECK_LAZY_FUNCTION(kSdl, char *, SDL_getenv, (const char *name), (name))
PACKDECK_LAZY_FUNCTION(kSdl, void *, SDL_memcpy, (void *dst, const void *src, size_t len), (dst, src, len))
// Pictures drawn from their own pixels onto a software renderer's surface (surface_blit.cpp).
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_UpperBlit, (SDL_Surface * src, const SDL_Rect * srcrect, SDL_Surface * dst, SDL_Rect * dstrect), (src, srcrect, dst, dstrect))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetSurfaceColorMod, (SDL_Surface * surface, Uint8 r, Uint8 g, Uint8 b), (surface, r, g, b))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetSurfaceAlphaMod, (SDL_Surface * surface, Uint8 alpha), (surface, alpha))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_bool, SDL_SetClipRect, (SDL_Surface * surface, const SDL_Rect * rect), (surface, rect))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_bool, SDL_HasIntersectionF, (const SDL_FRect * A, const SDL_FRect * B), (A, B))
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_FillRect, (SDL_Surface * dst, const SDL_Rect * rect, Uint32 color), (dst, rect, color))
PACKDECK_LAZY_FUNCTION(kSdl, Uint32, SDL_MapRGBA, (const SDL_PixelFormat * format, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (format, r, g, b, a))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Texture *, SDL_GetRenderTarget, (SDL_Renderer * renderer), (renderer))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Window *, SDL_RenderGetWindow, (SDL_Renderer * renderer), (renderer))
PACKDECK_LAZY_FUNCTION(kSdl, SDL_Surface *, SDL_GetWindowSurface, (SDL_Window * window), (window))

#ifndef PACKDECK_LIBRARY_PROBE
// A variadic function cannot pass its arguments on: the message is made here, as SDL would
// (its own buffer is as large).
extern "C" int SDL_SetError(const char* fmt, ...) {
    static auto* const real = platform::desktop::lazy_function<decltype(SDL_SetError)>(kSdl, "SDL_SetError");
    char message[1024];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    return real("%s", message);
}
#else
PACKDECK_LAZY_FUNCTION(kSdl, int, SDL_SetError, (), ())
#endif
