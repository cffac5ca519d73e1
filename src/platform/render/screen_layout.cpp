#include "platform/render/screen_layout.hpp"

#include <algorithm>
#include <cmath>

namespace platform::render {

ScreenLayout lay_out_screen(int out_width, int out_height, float pixel_ratio, SafeArea safe) {
    ScreenLayout l;
    l.out_width = std::max(out_width, 1);
    l.out_height = std::max(out_height, 1);
    const float w = std::max(1.0f, static_cast<float>(l.out_width) - safe.left - safe.right);
    const float h = std::max(1.0f, static_cast<float>(l.out_height) - safe.top - safe.bottom);
    constexpr float design = engine::kCanvasWidth / engine::kCanvasHeight;
    if (w / h <= design) {
        // As tall as 9:16 or taller: the whole width, and the canvas grows down.
        l.scale = w / engine::kCanvasWidth;
        l.canvas_height = h / l.scale;
        l.off_x = safe.left;
        l.off_y = safe.top;
    } else {
        l.scale = h / engine::kCanvasHeight;
        l.canvas_height = engine::kCanvasHeight;
        l.off_x = safe.left + (w - engine::kCanvasWidth * l.scale) / 2;
        l.off_y = safe.top;
    }
    l.min_text_pixels = std::max(1, static_cast<int>(std::lround(kMinTextCssPixels * std::max(pixel_ratio, 0.1f))));
    return l;
}

bool ScreenLayout::covers_canvas(const engine::Rect& r) const {
    constexpr float slack = 0.5f;  // canvas units
    return r.x <= slack && r.y <= slack && r.x + r.w >= engine::kCanvasWidth - slack &&
           r.y + r.h >= canvas_height - slack;
}

SDL_FRect ScreenLayout::to_pixels(const engine::Rect& r) const {
    if (covers_canvas(r)) return {0, 0, static_cast<float>(out_width), static_cast<float>(out_height)};
    return {off_x + r.x * scale, off_y + r.y * scale, r.w * scale, r.h * scale};
}

}  // namespace platform::render
