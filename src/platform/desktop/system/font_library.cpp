// The font library (and the shaping and rasterising libraries under it) loads when the first
// text is measured or drawn, not at start: see lazy_library.hpp.
#include <SDL_ttf.h>

#include "platform/desktop/system/lazy_library.hpp"

namespace {
// Unused in the library probe, which links the library instead.
[[maybe_unused]] constexpr const char* kTtf = "libSDL2_ttf-2.0.so.0";
}

PACKDECK_LAZY_FUNCTION(kTtf, int, TTF_Init, (void), ())
PACKDECK_LAZY_FUNCTION(kTtf, int, TTF_WasInit, (void), ())
PACKDECK_LAZY_FUNCTION(kTtf, TTF_Font*, TTF_OpenFont, (const char* file, int ptsize), (file, ptsize))
PACKDECK_LAZY_FUNCTION(kTtf, void, TTF_CloseFont, (TTF_Font * font), (font))
PACKDECK_LAZY_FUNCTION(kTtf, int, TTF_FontAscent, (const TTF_Font* font), (font))
PACKDECK_LAZY_FUNCTION(kTtf, int, TTF_FontLineSkip, (const TTF_Font* font), (font))
PACKDECK_LAZY_FUNCTION(kTtf, int, TTF_GlyphIsProvided32, (TTF_Font * font, Uint32 ch), (font, ch))
PACKDECK_LAZY_FUNCTION(kTtf, SDL_Surface*, TTF_RenderUTF8_Blended, (TTF_Font * font, const char* text, SDL_Color fg),
                       (font, text, fg))
PACKDECK_LAZY_FUNCTION(kTtf, int, TTF_SetFontDirection, (TTF_Font * font, TTF_Direction direction), (font, direction))
PACKDECK_LAZY_FUNCTION(kTtf, int, TTF_SetFontScriptName, (TTF_Font * font, const char* script), (font, script))
PACKDECK_LAZY_FUNCTION(kTtf, int, TTF_SizeUTF8, (TTF_Font * font, const char* text, int* w, int* h), (font, text, w, h))
