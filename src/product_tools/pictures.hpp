#pragma once
// Pictures as plain RGBA pixels, and the few things the product tools do to them: scale, fit
// into another shape, and draw a skin's front. No library: the callers read and write the files.
#include <cstdint>
#include <vector>

namespace tools {

struct Rgba {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels;  // rows of width * 4 bytes, top to bottom

    Rgba() = default;
    Rgba(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* at(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// `src` at width x height. Going down, each pixel is the alpha-weighted average of the source
// pixels it covers, so thin lines stay visible; going up, each source pixel becomes a block, as
// the game's pixel art wants.
Rgba scaled(const Rgba& src, int width, int height);

// `src` scaled to the largest size that fits width x height with its own shape, centred on a
// transparent ground.
Rgba fitted(const Rgba& src, int width, int height);

// The figure seen from the front (head, body, arms, legs: 16 x 32 skin pixels), each skin pixel
// `scale` pixels wide, from a 64x64 skin or an old 64x32 one (whose left limbs mirror the right).
Rgba skin_front(const Rgba& skin, bool slim, int scale);

// A 64x64 skin drawn for slim arms leaves its arms' fourth columns empty.
bool looks_slim(const Rgba& skin);

}  // namespace tools
