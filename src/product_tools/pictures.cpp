#include "product_tools/pictures.hpp"

#include <algorithm>

namespace tools {

Rgba scaled(const Rgba& src, int width, int height) {
    Rgba dst(width, height);
    if (src.width <= 0 || src.height <= 0) return dst;
    for (int dy = 0; dy < height; ++dy) {
        const int y0 = int(long(dy) * src.height / height), y1 = std::max(y0 + 1, int(long(dy + 1) * src.height / height));
        for (int dx = 0; dx < width; ++dx) {
            const int x0 = int(long(dx) * src.width / width), x1 = std::max(x0 + 1, int(long(dx + 1) * src.width / width));
            double r = 0, g = 0, b = 0, a = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const std::uint8_t* p = src.at(x, y);
                    r += p[0] * p[3];
                    g += p[1] * p[3];
                    b += p[2] * p[3];
                    a += p[3];
                }
            const int count = (x1 - x0) * (y1 - y0);
            std::uint8_t* q = dst.at(dx, dy);
            q[0] = a > 0 ? std::uint8_t(r / a + 0.5) : 0;
            q[1] = a > 0 ? std::uint8_t(g / a + 0.5) : 0;
            q[2] = a > 0 ? std::uint8_t(b / a + 0.5) : 0;
            q[3] = std::uint8_t(a / count + 0.5);
        }
    }
    return dst;
}

Rgba fitted(const Rgba& src, int width, int height) {
    Rgba dst(width, height);
    if (src.width <= 0 || src.height <= 0) return dst;
    // The smaller of the two ratios, in integers: w / src.width against h / src.height.
    int w = width, h = height;
    if (long(width) * src.height > long(height) * src.width) w = std::max(1, int(long(height) * src.width / src.height));
    else h = std::max(1, int(long(width) * src.height / src.width));
    const Rgba inner = scaled(src, w, h);
    const int ox = (width - w) / 2, oy = (height - h) / 2;
    for (int y = 0; y < h; ++y) std::copy_n(inner.at(0, y), std::size_t(w) * 4, dst.at(ox, oy + y));
    return dst;
}

namespace {

// Copies a w x h rectangle of the skin at (sx, sy) to (x, y) in skin pixels, mirrored if asked.
void limb(const Rgba& skin, Rgba& out, int sx, int sy, int w, int h, int x, int y, int scale, bool mirror = false) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const std::uint8_t* p = skin.at(sx + (mirror ? w - 1 - i : i), sy + j);
            for (int v = 0; v < scale; ++v)
                for (int u = 0; u < scale; ++u) std::copy_n(p, 4, out.at((x + i) * scale + u, (y + j) * scale + v));
        }
}

}  // namespace

Rgba skin_front(const Rgba& skin, bool slim, int scale) {
    Rgba out(16 * scale, 32 * scale);
    if (skin.width != 64 || (skin.height != 64 && skin.height != 32)) return out;
    const bool legacy = skin.height == 32;
    const int arm = slim && !legacy ? 3 : 4;
    limb(skin, out, 8, 8, 8, 8, 4, 0, scale);                  // head
    limb(skin, out, 20, 20, 8, 12, 4, 8, scale);               // body
    limb(skin, out, 44, 20, arm, 12, 4 - arm, 8, scale);       // right arm, on the viewer's left
    limb(skin, out, 4, 20, 4, 12, 4, 20, scale);               // right leg
    if (legacy) {
        limb(skin, out, 44, 20, arm, 12, 12, 8, scale, true);  // left arm: the right one mirrored
        limb(skin, out, 4, 20, 4, 12, 8, 20, scale, true);     // left leg, likewise
    } else {
        limb(skin, out, 36, 52, arm, 12, 12, 8, scale);
        limb(skin, out, 20, 52, 4, 12, 8, 20, scale);
    }
    return out;
}

bool looks_slim(const Rgba& skin) {
    if (skin.width != 64 || skin.height != 64) return false;
    // The right arm's back face: columns 54 and 55 of a classic arm, unused by a slim one.
    for (int y = 20; y < 32; ++y)
        for (int x = 54; x < 56; ++x)
            if (skin.at(x, y)[3] != 0) return false;
    return true;
}

}  // namespace tools
