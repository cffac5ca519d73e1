#include "screens/progress.hpp"

#include <algorithm>
#include <cmath>

#include "engine/runtime.hpp"
#include "platform/ad_network.hpp"
#include "profile/language.hpp"
#include "profile/strings.hpp"
#include "install/load_file.hpp"

namespace {

// The bar moves about this often: smooth to the eye, cheap for the frame loop.
constexpr double bar_step = 1.0 / 30;
// The fill's last step leaves the bar just below 1.
constexpr float full = 0.995f;

}  // namespace

// ---- StartupBar ----

void StartupBar::describe(engine::TypeBuilder<StartupBar>& t) {
    t.field("bar", &StartupBar::bar)
        .optional("from", &StartupBar::from)
        .optional("to", &StartupBar::to)
        .optional("seconds", &StartupBar::seconds);
}
ENGINE_COMPONENT(StartupBar);

float StartupBar::fill_at(double t, double from, double to, double seconds) {
    const double x = seconds > 0 ? std::max(0.0, t) / seconds : 1.0;
    // Linear up to 0.8, then a tail of the same slope that slows down and never quite arrives.
    const double p = x <= 0.8 ? x : 1.0 - 0.2 / (1 + (x - 0.8) / 0.2);
    return static_cast<float>(from + (to - from) * p);
}

void StartupBar::on_enable() { start_sequence(move()); }

engine::Sequence StartupBar::move() {
    const double began = engine::runtime().time();
    for (;;) {
        bar->set_fill_amount(fill_at(engine::runtime().time() - began, from, to, seconds));
        co_await engine::seconds(bar_step);
    }
}

// ---- InstallReadiness ----

void InstallReadiness::describe(engine::TypeBuilder<InstallReadiness>& t) {
    t.field("bar", &InstallReadiness::bar)
        .optional("label", &InstallReadiness::label)
        .optional("button", &InstallReadiness::button)
        .optional("reason", &InstallReadiness::reason)
        .optional("ready", &InstallReadiness::ready);
}
ENGINE_COMPONENT(InstallReadiness);

void InstallReadiness::on_enable() {
    show(bar->fill_amount());
    start_sequence(watch());
}

// The fills step every 0.05 s; looking as often shows each step in the frame it is drawn. A full
// bar changes only when a new fill starts, so it is looked at less often.
engine::Sequence InstallReadiness::watch() {
    float shown = bar->fill_amount();
    for (;;) {
        co_await engine::seconds(shown >= full ? 0.5 : 0.05);
        const float now = bar->fill_amount();
        if (now != shown) show(now);
        shown = now;
    }
}

void InstallReadiness::show(float fill) {
    const bool is_ready = fill >= full;
    if (label) label->set_text(fill > 0 ? install::percent_label(fill) : "");
    if (button) button->set_interactable(is_ready, reason ? reason->text() : "the bar is not full yet");
    if (reason) reason.object().set_active(!is_ready);
    if (ready) ready.object().set_active(is_ready);
}

// ---- VideoReadiness ----

void VideoReadiness::describe(engine::TypeBuilder<VideoReadiness>& t) {
    t.field("button", &VideoReadiness::button).optional("reason", &VideoReadiness::reason);
}
ENGINE_COMPONENT(VideoReadiness);

void VideoReadiness::on_enable() {
    m_reason_key = "";
    show();
    start_sequence(watch());
}

void VideoReadiness::on_disable() { closed_early = false; }

// Looking ten times a second shows a video that has just loaded before a user reaches for it.
engine::Sequence VideoReadiness::watch() {
    for (;;) {
        co_await engine::seconds(0.1);
        show();
    }
}

void VideoReadiness::show() {
    auto& rt = engine::runtime();
    const bool ready = rt.has_ads() && rt.ads().can_show(platform::kRewardedVideo, platform::kRewardPlacement);
    const char* key = closed_early ? (ready ? "video.closed_early" : "video.closed_early_wait")
                                   : (ready ? nullptr : "video.not_ready");
    if (button->interactable() == ready && key == m_reason_key) return;
    m_reason_key = key;
    if (reason) {
        if (key) reason->set_text(profile::text(key, profile::current_language()));
        reason.object().set_active(key != nullptr);
    }
    button->set_interactable(ready, reason && key ? reason->text() : "no video is ready to show");
}
