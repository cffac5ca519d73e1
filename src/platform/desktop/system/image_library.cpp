// The general picture reader (and its many format libraries) loads only for a picture the
// program's own PNG reader does not take: see lazy_library.hpp.
#include <SDL_image.h>

#include "platform/desktop/system/lazy_library.hpp"

namespace {
// Unused in the library probe, which links the library instead.
[[maybe_unused]] constexpr const char* kImage = "libSDL2_image-2.0.so.0";
}

PACKDECK_LAZY_FUNCTION(kImage, int, IMG_Init, (int flags), (flags))
PACKDECK_LAZY_FUNCTION(kImage, int, IMG_isPNG, (SDL_RWops * src), (src))
PACKDECK_LAZY_FUNCTION(kImage, SDL_Surface*, IMG_LoadPNG_RW, (SDL_RWops * src), (src))
PACKDECK_LAZY_FUNCTION(kImage, SDL_Surface*, IMG_Load_RW, (SDL_RWops * src, int freesrc), (src, freesrc))
