// scale_icon INPUT OUTPUT_ROOT NAME SIZE...
// Writes OUTPUT_ROOT/SIZExSIZE/apps/NAME.png for every SIZE, the layout of an icon theme.
// Each target pixel is the average of the source pixels it covers (alpha-weighted), so that
// thin lines of a large icon stay visible in the small ones instead of vanishing between samples.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

const Uint8* at(const SDL_Surface* s, int x, int y) {
    return static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
}

Surface scale(const SDL_Surface* src, int size) {
    Surface dst(SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32));
    if (!dst) return dst;
    const int n = src->w;
    for (int dy = 0; dy < size; ++dy) {
        const int y0 = dy * n / size, y1 = std::max(y0 + 1, (dy + 1) * n / size);
        for (int dx = 0; dx < size; ++dx) {
            const int x0 = dx * n / size, x1 = std::max(x0 + 1, (dx + 1) * n / size);
            double r = 0, g = 0, b = 0, a = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const Uint8* p = at(src, x, y);
                    r += p[0] * p[3];
                    g += p[1] * p[3];
                    b += p[2] * p[3];
                    a += p[3];
                }
            const int count = (x1 - x0) * (y1 - y0);
            Uint8* q = static_cast<Uint8*>(dst->pixels) + dy * dst->pitch + dx * 4;
            q[0] = a > 0 ? Uint8(r / a + 0.5) : 0;
            q[1] = a > 0 ? Uint8(g / a + 0.5) : 0;
            q[2] = a > 0 ? Uint8(b / a + 0.5) : 0;
            q[3] = Uint8(a / count + 0.5);
        }
    }
    return dst;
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
        Surface scaled = size == src->w ? Surface(SDL_DuplicateSurface(src.get())) : scale(src.get(), size);
        if (!scaled || IMG_SavePNG(scaled.get(), out.c_str()) != 0) {
            std::fprintf(stderr, "scale_icon: cannot write %s: %s\n", out.c_str(), SDL_GetError());
            return 1;
        }
    }
    return 0;
}
