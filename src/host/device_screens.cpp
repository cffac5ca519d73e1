#include "host/device_screens.hpp"
#include "engine/echo.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

#include "host/accessibility.hpp"
#include "host/device_texts.hpp"
#include "host/host.hpp"
#include "automation/script.hpp"
#include "engine/log.hpp"
#include "platform/render/offscreen.hpp"
#include "profile/language.hpp"

namespace automation {
namespace render = platform::render;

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
    if (!cached.offscreen || cached.dirs != dirs) {
        cached.offscreen.reset();
        cached.offscreen = std::make_unique<render::Offscreen>(static_cast<int>(render::canvas_width),
                                                               static_cast<int>(render::canvas_height), dirs);
        cached.dirs = dirs;
    }
    return *cached.offscreen;
}

bool bare_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::string shot_cmd(Host& host, const Words& a) {
    const std::string& dir = host.options().screenshots;
    if (dir.empty()) return "shot needs a folder: give --screenshots DIR";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot make " + dir + ": " + ec.message();
    return write_screenshot(host, (std::filesystem::path(dir) / (a[0] + ".png")).string());
}

AUTOMATION_COMMAND(shot, {"shot", 1, 1,
                          [](const Words& a) {
                              return bare_name(a[0]) ? std::string()
                                                     : "'" + engine::echo(a[0]) + "' is not a bare file name";
                          },
                          shot_cmd});

}  // namespace

namespace {

using platform::local_ads::AdScreen;
using platform::local_ads::BannerPlace;

const engine::Color dim{0, 0, 0, 0.6f};
const engine::Color white{1, 1, 1, 1};
const engine::Color ink{0.13f, 0.13f, 0.15f, 1};
const engine::Color accent{0.10f, 0.45f, 0.91f, 1};
const engine::Color quiet{0.88f, 0.89f, 0.91f, 1};
const engine::Color banner_fill{0.16f, 0.19f, 0.24f, 1};

render::OverlayItem box(engine::Rect r, engine::Color fill, float radius = 0) {
    render::OverlayItem i;
    i.rect = r;
    i.fill = fill;
    i.radius = radius;
    return i;
}

render::OverlayItem label(engine::Rect r, std::string text, int size, engine::Color color, bool bold = false) {
    render::OverlayItem i;
    i.rect = r;
    i.text = std::move(text);
    i.font_size = size;
    i.text_color = color;
    i.bold = bold;
    return i;
}

render::OverlayItem button(engine::Rect r, std::string text, engine::Color fill, engine::Color color,
                           std::function<void()> on_tap) {
    render::OverlayItem i = box(r, fill, r.h / 2);
    i.text = std::move(text);
    i.text_color = color;
    i.font_size = 40;
    i.bold = true;
    i.on_tap = std::move(on_tap);
    return i;
}

// An answer from the user; what the network refuses goes to the log.
std::function<void()> answer(std::string (platform::local_ads::LocalAdNetwork::*op)(), Host& host) {
    return [op, &host] {
        const std::string why = (host.ad_network().*op)();
        if (!why.empty()) engine::log_info("Ad screen: " + why);
    };
}

std::string whole_seconds(double s) { return std::to_string(static_cast<long>(std::ceil(std::max(0.0, s)))); }

Language device_language(Host& host) { return profile::language_from_tag(host.system().system_language()); }

void consent_screen(Host& host, const platform::local_ads::AdScreenModel& m, render::Overlay& o) {
    using Net = platform::local_ads::LocalAdNetwork;
    const Language l = device_language(host);
    const bool ccpa = m.consent_zone == platform::ConsentZone::Ccpa;
    engine::Rect card{70, 520, 940, 880};
    if (m.consent_as_activity) {
        card = {0, 0, 1080, 1920};
        o.items.push_back(box(card, white));
    } else {
        o.items.push_back(box({0, 0, 1080, 1920}, dim));
        o.items.push_back(box(card, white, 36));
    }
    const float top = m.consent_as_activity ? 420 : card.y;
    o.items.push_back(label({card.x + 60, top + 60, card.w - 120, 90}, device_text(ccpa ? DeviceText::PrivacyChoicesTitle : DeviceText::PrivacyTitle, l),
                            56, ink, true));
    auto body = label({card.x + 60, top + 170, card.w - 120, 360},
                      device_text(ccpa ? DeviceText::PrivacyChoicesBody : DeviceText::PrivacyBody, l),
                      36, ink);
    o.items.push_back(body);
    // The two answers weigh the same: one size, one colour, neither nudged.
    const float by = top + 580;
    o.items.push_back(button({card.x + 60, by, card.w - 120, 110}, device_text(DeviceText::Accept, l), accent, white, answer(&Net::accept_consent, host)));
    o.items.push_back(button({card.x + 60, by + 140, card.w - 120, 110}, device_text(ccpa ? DeviceText::DoNotShare : DeviceText::Reject, l), accent, white,
                             answer(&Net::reject_consent, host)));
}

void full_screen_ad(Host& host, const platform::local_ads::AdScreenModel& m, render::Overlay& o) {
    using Net = platform::local_ads::LocalAdNetwork;
    const bool video = m.screen == AdScreen::RewardedVideo;
    const Language l = device_language(host);
    o.items.push_back(box({0, 0, 1080, 1920}, video ? engine::Color{0.04f, 0.04f, 0.06f, 1} : engine::Color{0.93f, 0.95f, 0.98f, 1}));
    const engine::Color fg = video ? white : ink;
    o.items.push_back(label({90, 40, 600, 80}, device_text(video ? DeviceText::RewardedVideo : DeviceText::Advertisement, l), 36, fg));
    o.items.push_back(box({140, 620, 800, 560}, video ? engine::Color{0.16f, 0.33f, 0.62f, 1} : engine::Color{0.98f, 0.72f, 0.20f, 1}, 40));
    // Dark words on the light creative, light ones on the dark: both read at a glance.
    o.items.push_back(label({140, 780, 800, 120}, device_text(video ? DeviceText::TestVideo : DeviceText::TestAd, l), 80,
                            video ? white : ink, true));
    if (video) {
        o.items.push_back(label({140, 920, 800, 80},
                                m.video_finished ? device_text(DeviceText::RewardEarned, l)
                                                 : device_text_n(DeviceText::SecondsLeft, l, whole_seconds(m.remaining_seconds)),
                                44,
                                white));
        // How much of the video has played.
        const double total = host.ad_network().options().video_seconds;
        const float played = total > 0 ? static_cast<float>(std::clamp(1.0 - m.remaining_seconds / total, 0.0, 1.0)) : 1;
        o.items.push_back(box({0, 1880, 1080, 12}, {1, 1, 1, 0.25f}));
        o.items.push_back(box({0, 1880, 1080 * played, 12}, {1, 1, 1, 0.9f}));
    }
    if (m.can_close)
        o.items.push_back(button({800, 30, 240, 100}, device_text(DeviceText::Close, l), video ? engine::Color{1, 1, 1, 0.2f} : quiet, fg,
                                 answer(&Net::close_ad, host)));
    else
        o.items.push_back(label({760, 30, 280, 100}, device_text_n(DeviceText::CloseIn, l, whole_seconds(m.remaining_seconds)), 34, fg));
}

engine::Rect to_canvas(const platform::local_ads::AdRect& r, const platform::local_ads::AdScreenModel& m) {
    const float sx = 1080.0f / static_cast<float>(std::max(1, m.screen_width));
    const float sy = 1920.0f / static_cast<float>(std::max(1, m.screen_height));
    return {r.x * sx, r.y * sy, r.w * sx, r.h * sy};
}

void banner(engine::Rect r, Language l, render::Overlay& o) {
    o.items.push_back(box(r, banner_fill));
    const bool tall = r.h > r.w;
    auto tag = label(r, device_text(tall ? DeviceText::BannerTag : DeviceText::TestBanner, l), tall ? 30 : 34, white);
    o.items.push_back(tag);
}

}  // namespace

std::vector<render::Overlay> device_screen_overlays(Host& host) {
    std::vector<render::Overlay> out;
    const auto m = host.ad_network().screen_model();
    render::Overlay banners;
    const Language l = device_language(host);
    if (m.banner != BannerPlace::Hidden) banner(to_canvas(m.banner_rect, m), l, banners);
    if (m.banner_view_shown) banner(to_canvas(m.banner_view_rect, m), l, banners);
    out.push_back(std::move(banners));
    render::Overlay screen;
    screen.modal = m.screen != AdScreen::None;
    if (m.screen == AdScreen::ConsentDialog) consent_screen(host, m, screen);
    else if (m.screen == AdScreen::Interstitial || m.screen == AdScreen::RewardedVideo) full_screen_ad(host, m, screen);
    // The network's screens follow the reading direction too: the close button on the left.
    if (l == Language::Arabic)
        for (auto& item : screen.items) item.rect.x = 1080 - item.rect.x - item.rect.w;
    out.push_back(std::move(screen));
    render::Overlay notice;
    if (const std::string text = host.notice(); !text.empty()) {
        auto item = box(kNoticeRect, {0.12f, 0.12f, 0.12f, 0.92f}, kNoticeRect.h / 2);
        item.text = text;
        item.text_color = white;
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
