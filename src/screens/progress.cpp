#include "screens/progress.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/runtime.hpp"
#include "platform/ad_network.hpp"
#include "profile/language.hpp"
#include "profile/strings.hpp"
#include "install/load_file.hpp"
#include "install/package_fetch.hpp"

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
        .optional("ready", &InstallReadiness::ready)
        .optional("button_label", &InstallReadiness::button_label)
        .optional("button_icon", &InstallReadiness::button_icon)
        .optional("shows_fetch", &InstallReadiness::shows_fetch);
}
ENGINE_COMPONENT(InstallReadiness);

namespace {

// What the panel shows of the package's fetch: changes with its state and its byte counts.
std::pair<std::uint64_t, std::uint64_t> fetch_shown(bool shows_fetch) {
    if (!shows_fetch) return {0, 0};
    if (!install::PackageFetch::fetching()) return {0, install::PackageFetch::failed() ? 1 : 0};
    const auto p = install::PackageFetch::progress();
    return {p.done + 1, p.total};
}

}  // namespace

void InstallReadiness::on_enable() {
    show(bar->fill_amount());
    start_sequence(watch());
}

// The fills step every 0.05 s; looking as often shows each step in the frame it is drawn. A full
// bar changes only when a new fill starts, so it is looked at less often.
engine::Sequence InstallReadiness::watch() {
    float shown = bar->fill_amount();
    auto fetch = fetch_shown(shows_fetch);
    for (;;) {
        co_await engine::seconds(shown >= full ? 0.5 : 0.05);
        const float now = bar->fill_amount();
        const auto fetch_now = fetch_shown(shows_fetch);
        if (now != shown || fetch_now != fetch) show(now);
        shown = now;
        fetch = fetch_now;
    }
}

void InstallReadiness::show(float fill) {
    const bool is_ready = fill >= full;
    // A fetch matters while the bar waits for it; a full bar has its package.
    const bool failed = shows_fetch && !is_ready && install::PackageFetch::failed();
    const bool fetching = shows_fetch && !is_ready && install::PackageFetch::fetching();
    const Language language = profile::current_language();
    if (label) label->set_text(fill > 0 ? install::percent_label(fill) : "");
    if (reason) {
        if (failed) reason->set_text(profile::text("install.fetch_failed", language));
        else if (fetching) reason->set_text(install::fetching_line(install::PackageFetch::progress(), language));
        else if (!reason->key().empty()) reason->set_text(profile::text(reason->key(), language));
        reason.object().set_active(!is_ready);
    }
    if (button) button->set_interactable(is_ready || failed, reason ? reason->text() : "the bar is not full yet");
    show_retry(failed);
    if (ready) ready.object().set_active(is_ready);
}

// "Try again" looks as on the install card: its words and the retry icon in the button.
void InstallReadiness::show_retry(bool retry) {
    if (retry == m_retry_shown) return;
    m_retry_shown = retry;
    if (button_label) {
        if (retry) m_label_before = button_label->text();
        button_label->set_text(retry ? profile::text("handoff.try_again", profile::current_language()) : m_label_before);
    }
    if (button_icon && button_icon->image()) {
        if (retry) {
            m_icon_before = button_icon->image()->sprite();
            m_icon_shown_before = button_icon->active_self();
        }
        button_icon->image()->set_sprite(retry ? "icon_retry.png" : m_icon_before);
        button_icon->set_active(retry || m_icon_shown_before);
    }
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
