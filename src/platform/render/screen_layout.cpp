#include "platform/render/screen_layout.hpp"

#include <algorithm>
#include <cmath>

namespace platform::render {

ScreenLayout lay_out_screen(int out_width, int out_height, float pixel_ratio, SafeArea safe) {
    ScreenLayout l;
    l.out_width = std::max(out_width, 1);
    l.out_height = std::max(out_height, 1);
    l.safe = safe;
    const float ratio = std::max(pixel_ratio, 0.1f);
    const float w = std::max(1.0f, static_cast<float>(l.out_width) - safe.left - safe.right);
    const float h = std::max(1.0f, static_cast<float>(l.out_height) - safe.top - safe.bottom);
    constexpr float design = engine::kCanvasWidth / engine::kCanvasHeight;
    if (w / h <= design) {
        // As tall as 9:16 or taller: the whole width, and the canvas grows down.
        l.scale = w / engine::kCanvasWidth;
        l.off_x = safe.left;
    } else {
        // A column 9:16 of the height, kept readable: widened (never past the screen), the
        // canvas then scrolls; narrowed, the canvas grows down as on a longer phone.
        const float column = std::min(w, std::clamp(h * design, kMinColumnCssPixels * ratio, kMaxColumnCssPixels * ratio));
        l.scale = column / engine::kCanvasWidth;
        l.off_x = safe.left + (w - column) / 2;
    }
    l.off_y = safe.top;
    l.view_height = h / l.scale;
    l.canvas_height = std::max(engine::kCanvasHeight, l.view_height);
    l.min_text_pixels = std::max(1, static_cast<int>(std::lround(kMinTextCssPixels * ratio)));
    return l;
}

bool ScreenLayout::covers_canvas(const engine::Rect& r) const {
    constexpr float slack = 0.5f;  // canvas units
    return r.x <= slack && r.y <= slack && r.x + r.w >= engine::kCanvasWidth - slack &&
           r.y + r.h >= view_height - slack;
}

SDL_FRect ScreenLayout::to_pixels(const engine::Rect& r) const {
    if (covers_canvas(r)) return {0, 0, static_cast<float>(out_width), static_cast<float>(out_height)};
    return {off_x + r.x * scale, off_y + r.y * scale, r.w * scale, r.h * scale};
}

SDL_Rect ScreenLayout::content_pixels() const {
    const int x0 = static_cast<int>(std::floor(safe.left)), y0 = static_cast<int>(std::floor(safe.top));
    const int x1 = out_width - static_cast<int>(std::floor(safe.right));
    const int y1 = out_height - static_cast<int>(std::floor(safe.bottom));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

}  // namespace platform::render
