/*
 * Turns the ad network's current state into overlay items: banners into one overlay, the consent
 * dialog or full-screen ad into another. draw_ad_screens takes one snapshot of the network's model
 * and hands it to the builders, which append boxes, labels and buttons in painting order,
 * backgrounds first. The screens are built left to right in a 1080 by 1920 design, then mirrored
 * for Arabic and fitted to the real canvas height. Banners skip both steps, since their rectangles
 * are converted to canvas units beforehand. Taps go back to the network through the callbacks made
 * by answer.
 */
#include "host/ad_screens.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "engine/log.hpp"
#include "host/device_screens.hpp"
#include "host/device_texts.hpp"
#include "host/host.hpp"
#include "profile/language.hpp"

namespace automation {
namespace render = platform::render;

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

// A radius of half the height rounds the ends into half circles, whatever size the caller picks.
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
    // The host is captured by reference and must outlive every overlay item that carries this
    // callback. An empty string from the network means it took the answer.
    return [op, &host] {
        const std::string why = (host.ad_network().*op)();
        if (!why.empty()) engine::log_info("Ad screen: " + why);
    };
}

// Rounded up, so 4.2 seconds left reads 5 and 0 appears only once no time is left. A negative
// remainder also reads 0.
std::string whole_seconds(double s) { return std::to_string(static_cast<long>(std::ceil(std::max(0.0, s)))); }

Language device_language(Host& host) { return profile::language_from_tag(host.system().system_language()); }

void consent_screen(Host& host, const platform::local_ads::AdScreenModel& m, render::Overlay& o) {
    using Net = platform::local_ads::LocalAdNetwork;
    const Language l = device_language(host);
    // The zone changes the title, the body and the second button's words; both variants answer
    // through the same accept and reject calls.
    const bool ccpa = m.consent_zone == platform::ConsentZone::Ccpa;
    engine::Rect card{70, 520, 940, 880};
    // As an activity the consent is an opaque page with nothing dimmed behind it; otherwise it is
    // a rounded card over a dimmed app.
    if (m.consent_as_activity) {
        card = {0, 0, 1080, 1920};
        o.items.push_back(box(card, white));
    } else {
        o.items.push_back(box({0, 0, 1080, 1920}, dim));
        o.items.push_back(box(card, white, 36));
    }
    // All text and buttons hang from this one line. In the dialog it is 520, so the buttons start
    // at 1100 and 1240 and the second ends at 1350, 50 above the card's lower edge at 1400. Longer
    // text or a third button needs a taller card.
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
        // The countdown gives way to the reward text as soon as the model reports the video
        // finished, whatever seconds remain.
        o.items.push_back(label({140, 920, 800, 80},
                                m.video_finished ? device_text(DeviceText::RewardEarned, l)
                                                 : device_text_n(DeviceText::SecondsLeft, l, whole_seconds(m.remaining_seconds)),
                                44,
                                white));
        // How much of the video has played.
        const double total = host.ad_network().options().video_seconds;
        // With 30 seconds in total and 12 remaining this is 0.6, a bar 648 wide. A total of zero
        // counts as fully played, which avoids the division, and the clamp keeps the bar within
        // the canvas.
        const float played = total > 0 ? static_cast<float>(std::clamp(1.0 - m.remaining_seconds / total, 0.0, 1.0)) : 1;
        o.items.push_back(box({0, 1880, 1080, 12}, {1, 1, 1, 0.25f}));
        o.items.push_back(box({0, 1880, 1080 * played, 12}, {1, 1, 1, 0.9f}));
    }
    // The close button and the countdown share the top corner, and only one of them is there at a
    // time. The countdown is a plain label with no tap action, so this screen offers no way to
    // close before the model allows it.
    if (m.can_close)
        o.items.push_back(button({800, 30, 240, 100}, device_text(DeviceText::Close, l), video ? engine::Color{1, 1, 1, 0.2f} : quiet, fg,
                                 answer(&Net::close_ad, host)));
    else
        o.items.push_back(label({760, 30, 280, 100}, device_text_n(DeviceText::CloseIn, l, whole_seconds(m.remaining_seconds)), 34, fg));
}

engine::Rect to_canvas(const platform::local_ads::AdRect& r, const platform::local_ads::AdScreenModel& m, float canvas_h) {
    return network_to_canvas(r, m.screen_width, m.screen_height, canvas_h);
}

// The network's screens on a taller canvas: what fills the designed canvas fills the laid-out
// one, a dialog's card stays in the middle, and a full-screen ad's parts keep to their edges.
void lay_out_items(render::Overlay& o, float canvas_h, bool centred) {
    // Negative on a canvas shorter than the design, in which case the same shifts move items up.
    const float grown = canvas_h - engine::kCanvasHeight;
    if (grown == 0) return;
    for (auto& item : o.items) {
        engine::Rect& r = item.rect;
        // Full-height backgrounds must be caught first: the later tests would shift them and leave
        // a strip uncovered at the top. Other items of an ad go by the third their centre lies in.
        // For a design of 1920 on a canvas of 2340, the close button (centre 80) stays, the
        // creative (centre 900) moves by 210 and the progress bar (centre 1886) by 420.
        if (r.y <= 0 && r.h >= engine::kCanvasHeight) r.h = canvas_h;
        else if (centred) r.y += grown / 2;
        else if (r.y + r.h / 2 > engine::kCanvasHeight * 2 / 3) r.y += grown;
        else if (r.y + r.h / 2 > engine::kCanvasHeight / 3) r.y += grown / 2;
    }
}

void banner(engine::Rect r, Language l, render::Overlay& o) {
    o.items.push_back(box(r, banner_fill));
    // A banner higher than it is wide gets the tag text in a smaller size.
    const bool tall = r.h > r.w;
    auto tag = label(r, device_text(tall ? DeviceText::BannerTag : DeviceText::TestBanner, l), tall ? 30 : 34, white);
    o.items.push_back(tag);
}

}  // namespace

void draw_ad_screens(Host& host, render::Overlay& banners, render::Overlay& screen) {
    const auto m = host.ad_network().screen_model();
    const Language l = device_language(host);
    const float canvas_h = view_height(host);
    if (m.banner != BannerPlace::Hidden) banner(to_canvas(m.banner_rect, m, canvas_h), l, banners);
    if (m.banner_view_shown) banner(to_canvas(m.banner_view_rect, m, canvas_h), l, banners);
    // Set on every call, so it also clears once the network has no screen up. The mirroring and
    // the layout below run over all items in this overlay, so it should arrive empty: items from
    // an earlier call would be flipped and shifted again.
    screen.modal = m.screen != AdScreen::None;
    if (m.screen == AdScreen::ConsentDialog) consent_screen(host, m, screen);
    else if (m.screen == AdScreen::Interstitial || m.screen == AdScreen::RewardedVideo) full_screen_ad(host, m, screen);
    // The network's screens follow the reading direction too: the close button on the left.
    if (l == Language::Arabic)
        for (auto& item : screen.items) item.rect.x = 1080 - item.rect.x - item.rect.w;
    // Mirroring changes only x and this step only y and height, so neither disturbs the other.
    lay_out_items(screen, canvas_h, m.screen == AdScreen::ConsentDialog);
}

}  // namespace automation
