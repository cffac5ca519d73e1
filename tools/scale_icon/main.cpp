// scale_icon INPUT OUTPUT_ROOT NAME SIZE...
// Writes OUTPUT_ROOT/SIZExSIZE/apps/NAME.png for every SIZE, the layout of an icon theme.
// Each target pixel is the average of the source pixels it covers (tools::scaled), so that thin
// lines of a large icon stay visible in the small ones instead of vanishing between samples.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "product_tools/pictures.hpp"

namespace fs = std::filesystem;

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The surface's pixels as RGBA rows, and back.
tools::Rgba pixels_of(const SDL_Surface* s) {
    tools::Rgba p(s->w, s->h);
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const Uint8*>(s->pixels) + y * s->pitch, std::size_t(s->w) * 4, p.at(0, y));
    return p;
}

Surface surface_of(const tools::Rgba& p) {
    Surface s(SDL_CreateRGBSurfaceWithFormat(0, p.width, p.height, 32, SDL_PIXELFORMAT_RGBA32));
    if (s)
        for (int y = 0; y < p.height; ++y)
            std::copy_n(p.at(0, y), std::size_t(p.width) * 4, static_cast<Uint8*>(s->pixels) + y * s->pitch);
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: scale_icon INPUT OUTPUT_ROOT NAME SIZE...\n");
        return 2;
    }
    Surface loaded(IMG_Load(argv[1]));
    if (!loaded) {
        std::fprintf(stderr, "scale_icon: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    Surface src(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!src) {
        std::fprintf(stderr, "scale_icon: cannot convert %s: %s\n", argv[1], SDL_GetError());
        return 1;
    }
    if (src->w != src->h) {
        std::fprintf(stderr, "scale_icon: %s is %dx%d; an app icon is square\n", argv[1], src->w, src->h);
        return 1;
    }
    for (int i = 4; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0 || size > src->w) {
            std::fprintf(stderr, "scale_icon: size %s is not between 1 and the icon's %d\n", argv[i], src->w);
            return 1;
        }
        const fs::path dir = fs::path(argv[2]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        fs::create_directories(dir);
        const fs::path out = dir / (std::string(argv[3]) + ".png");
        Surface icon = size == src->w ? Surface(SDL_DuplicateSurface(src.get()))
                                      : surface_of(tools::scaled(pixels_of(src.get()), size, size));
        if (!icon || IMG_SavePNG(icon.get(), out.c_str()) != 0) {
            std::fprintf(stderr, "scale_icon: cannot write %s: %s\n", out.c_str(), SDL_GetError());
            return 1;
        }
    }
    return 0;
}
