// Skins and wallpapers decode as PNG; skins come in the sizes the game takes.
#include <SDL.h>
#include <SDL_image.h>

#include "tools/product_rules.hpp"

namespace tools {
namespace {

// Decodes PNG data from `rw`, which it closes.
bool decoded_size(SDL_RWops* rw, int& width, int& height, std::string& why) {
    static const bool png_ready = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    const bool is_png = png_ready && IMG_isPNG(rw);
    SDL_Surface* s = is_png ? IMG_LoadPNG_RW(rw) : nullptr;
    why = !png_ready ? "no PNG decoder" : !is_png ? "not PNG data" : s ? "" : IMG_GetError();
    SDL_RWclose(rw);
    if (!s) return false;
    width = s->w;
    height = s->h;
    SDL_FreeSurface(s);
    return true;
}

}  // namespace

bool png_size(const std::string& bytes, int& width, int& height, std::string& why) {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return false;
    }
    return decoded_size(rw, width, height, why);
}

void check_picture(const std::string& path, const std::string& where, bool skin, Problems& out) {
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        out.push_back(where + ": cannot be read");
        return;
    }
    int w = 0, h = 0;
    std::string why;
    if (!decoded_size(rw, w, h, why)) {
        out.push_back(where + ": must be a PNG picture that decodes (" + why + ")");
        return;
    }
    if (skin && !((w == 64 && h == 64) || (w == 64 && h == 32) || (w == 128 && h == 128)))
        out.push_back(where + ": " + std::to_string(w) + "x" + std::to_string(h) +
                      "; a skin must be 64x64, 64x32 or 128x128");
}

}  // namespace tools
