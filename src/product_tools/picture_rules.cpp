// Skins and wallpapers decode as PNG; skins come in the sizes the game takes. The size comes
// from the header first: only a picture of a size we take is decoded.
#include <SDL.h>
#include <SDL_image.h>

#include "platform/render/png_size.hpp"
#include "product_tools/product_rules.hpp"

namespace tools {
namespace {

using platform::render::kMaxPictureSide;

// Decodes PNG data from `rw`, which it closes.
bool decoded_size(SDL_RWops* rw, int& width, int& height, std::string& why) {
    // Static, so the decoder is set up once, on the first call.
    static const bool png_ready = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    // IMG_isPNG puts the read position back, so the loader below starts from the first byte.
    const bool is_png = png_ready && IMG_isPNG(rw);
    SDL_Surface* s = is_png ? IMG_LoadPNG_RW(rw) : nullptr;
    // The reason is taken before SDL_RWclose, which could replace the error text.
    why = !png_ready ? "no PNG decoder" : !is_png ? "not PNG data" : s ? "" : IMG_GetError();
    SDL_RWclose(rw);
    if (!s) return false;
    width = s->w;
    height = s->h;
    SDL_FreeSurface(s);
    return true;
}

bool oversized(int w, int h) { return w > kMaxPictureSide || h > kMaxPictureSide; }

bool skin_size(int w, int h) { return (w == 64 && h == 64) || (w == 64 && h == 32) || (w == 128 && h == 128); }

}  // namespace

// An oversized picture returns true with only its header read, so the caller must judge width and
// height itself.
bool png_size(const std::string& bytes, int& width, int& height, std::string& why) {
    if (!platform::render::png_header_size(bytes, width, height)) {
        why = "not PNG data";
        return false;
    }
    if (oversized(width, height)) return true;
    // Reads straight from `bytes` without a copy, so they must stay alive until decoded_size has
    // closed the stream.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        why = SDL_GetError();
        return false;
    }
    return decoded_size(rw, width, height, why);
}

// Adds at most one problem for a picture. The tests run from cheap to costly: the header, a skin's
// size, the side limit, and the full decode last, so a file with a good header but broken data is
// still caught.
void check_picture(const std::string& path, const std::string& where, bool skin, Problems& out) {
    int w = 0, h = 0;
    if (!platform::render::read_png_size(path, w, h)) {
        out.push_back(where + ": must be a PNG picture that decodes (not PNG data)");
        return;
    }
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    if (skin && !skin_size(w, h)) {
        out.push_back(where + ": " + size + "; a skin must be 64x64, 64x32 or 128x128");
        return;
    }
    if (oversized(w, h)) {
        out.push_back(where + ": " + size + "; a picture must be at most " + std::to_string(kMaxPictureSide) +
                      " on a side");
        return;
    }
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw) {
        out.push_back(where + ": cannot be read");
        return;
    }
    std::string why;
    if (!decoded_size(rw, w, h, why)) out.push_back(where + ": must be a PNG picture that decodes (" + why + ")");
}

}  // namespace tools
