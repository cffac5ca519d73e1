#include "host/device_screens.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "host/accessibility.hpp"
#include "host/ad_screens.hpp"
#include "host/host.hpp"
#include "engine/log.hpp"
#include "platform/render/offscreen.hpp"

namespace automation {
namespace render = platform::render;
using platform::local_ads::AdScreen;

namespace {

std::string (*g_window_shooter)(const std::string&) = nullptr;

constexpr double video_progress_step = 0.1;  // game seconds

// One offscreen canvas for the process: fonts and pictures load once for all shots.
struct Cached {
    std::vector<std::string> dirs;
    std::unique_ptr<render::Offscreen> offscreen;
};

render::Offscreen& offscreen_for(Host& host) {
    static Cached cached;
    const auto dirs = host.image_dirs();
    const render::ScreenLayout shape = headless_layout(host.options());
    if (!cached.offscreen || cached.dirs != dirs || cached.offscreen->width() != shape.out_width ||
        cached.offscreen->height() != shape.out_height) {
        cached.offscreen.reset();
        cached.offscreen = std::make_unique<render::Offscreen>(shape.out_width, shape.out_height, dirs);
        cached.dirs = dirs;
    }
    return *cached.offscreen;
}

}  // namespace

float view_height(const Host& host) { return host.runtime().view_height(); }

float bottom_cover(Host& host) {
    const auto m = host.ad_network().screen_model();
    if (m.banner != platform::local_ads::BannerPlace::Bottom) return 0;
    const float h = view_height(host);
    const engine::Rect r = network_to_canvas(m.banner_rect, m.screen_width, m.screen_height, h);
    return std::clamp(h - r.y, 0.0f, h);
}

engine::Rect network_to_canvas(const platform::local_ads::AdRect& r, int screen_width, int screen_height, float canvas_h) {
    const float s = engine::kCanvasWidth / static_cast<float>(std::max(1, screen_width));
    const float sh = static_cast<float>(std::max(1, screen_height));
    const float ry = static_cast<float>(r.y), rh = static_cast<float>(r.h);
    const float y = ry + rh / 2 > sh / 2 ? canvas_h - (sh - ry) * s : ry * s;
    return {static_cast<float>(r.x) * s, y, static_cast<float>(r.w) * s, rh * s};
}

engine::Vec2 canvas_to_network(engine::Vec2 p, int screen_width, int screen_height, float canvas_h) {
    const float s = engine::kCanvasWidth / static_cast<float>(std::max(1, screen_width));
    const float sh = static_cast<float>(std::max(1, screen_height));
    const float y = p.y > canvas_h / 2 ? sh - (canvas_h - p.y) / s : p.y / s;
    return {p.x / s, y};
}

render::ScreenLayout headless_layout(const Options& o) {
    int w = o.window_width, h = o.window_height;
    if (w <= 0 && h <= 0) {
        w = static_cast<int>(engine::kCanvasWidth);
        h = static_cast<int>(engine::kCanvasHeight);
    } else if (w <= 0) {
        w = h * 9 / 16;
    } else if (h <= 0) {
        h = w * 16 / 9;
    }
    return render::lay_out_screen(w, h);
}

std::vector<render::Overlay> device_screen_overlays(Host& host) {
    std::vector<render::Overlay> out(2);
    draw_ad_screens(host, out[0], out[1]);
    render::Overlay notice;
    if (const std::string text = host.notice(); !text.empty()) {
        render::OverlayItem item;
        item.rect = kNoticeRect;
        item.fill = {0.12f, 0.12f, 0.12f, 0.92f};
        item.radius = kNoticeRect.h / 2;
        item.text = text;
        item.text_color = {1, 1, 1, 1};
        item.font_size = 36;
        item.blocks = false;
        notice.items.push_back(item);
    }
    out.push_back(std::move(notice));
    return out;
}

double next_device_change(Host& host) {
    const double now = host.runtime().time();
    double next = std::numeric_limits<double>::infinity();
    if (host.notice_until() > now) next = host.notice_until();
    const auto m = host.ad_network().screen_model();
    const double left = m.remaining_seconds;
    if (m.screen == AdScreen::RewardedVideo && !m.video_finished && left > 0) {
        // Its progress bar moves all along: a tenth of a second is smooth enough for it.
        next = std::min(next, now + std::min(left, video_progress_step));
    } else if (m.screen == AdScreen::Interstitial && !m.can_close && left > 0) {
        // The countdown shows whole seconds, rounded up: it changes as `left` passes the next
        // whole number below it.
        next = std::min(next, now + std::max(left - (std::ceil(left) - 1), 1e-3));
    }
    return next;
}

std::vector<render::Overlay> device_overlays(Host& host) {
    auto out = device_screen_overlays(host);
    out.push_back(host.accessibility().focus_ring());
    return out;
}

bool device_blocks(Host& host, engine::Vec2 p) {
    if (host.app_covered() || host.covered_at(p)) return true;
    const auto overlays = device_overlays(host);
    return std::any_of(overlays.begin(), overlays.end(), [&](const render::Overlay& o) { return o.blocks(p); });
}

void release_on_device(Host& host, engine::Vec2 down, engine::Vec2 up) {
    const auto overlays = device_overlays(host);
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it)
        if (const auto* item = it->button_at(up)) {
            if (item->rect.contains(down)) item->on_tap();
            return;
        }
}

PointerGestures device_gestures(Host& host, bool& redraw) {
    return PointerGestures(
        host.runtime(), [&host](engine::Vec2 p) { return device_blocks(host, p); },
        [&host, &redraw](engine::Vec2 down, engine::Vec2 up) {
            release_on_device(host, down, up);
            redraw = true;
        });
}

std::vector<const render::Overlay*> pointers(const std::vector<render::Overlay>& overlays) {
    std::vector<const render::Overlay*> p;
    for (const auto& o : overlays) p.push_back(&o);
    return p;
}

std::string write_screenshot(Host& host, const std::string& path) {
    if (g_window_shooter) return g_window_shooter(path);
    try {
        render::Offscreen& off = offscreen_for(host);
        const auto overlays = device_overlays(host);
        off.draw(host.runtime().scene(), pointers(overlays));
        std::string error;
        if (!off.save_png(path, error)) return error;
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

std::string draw_screenshot(Host& host, std::vector<std::uint8_t>& rgba, int& width, int& height) {
    try {
        render::Offscreen& off = offscreen_for(host);
        const auto overlays = device_overlays(host);
        off.draw(host.runtime().scene(), pointers(overlays));
        off.rgba(rgba);
        width = off.width();
        height = off.height();
        return "";
    } catch (const std::exception& e) {
        return e.what();
    }
}

void set_window_shooter(std::string (*shooter)(const std::string&)) { g_window_shooter = shooter; }

}  // namespace automation
