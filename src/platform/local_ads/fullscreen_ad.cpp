#include "platform/local_ads/fullscreen_ad.hpp"

#include <algorithm>
#include <cstdio>

namespace platform::local_ads {
namespace {
constexpr double kEpsilon = 1e-6;
constexpr double kRewardAmount = 1.0;
constexpr const char* kRewardName = "reward";
}  // namespace

Fill FullScreenAd::fill() const {
    return m_kind == Kind::Interstitial ? m_core.options.interstitial : m_core.options.rewarded;
}

double FullScreenAd::seconds() const {
    return m_kind == Kind::Interstitial ? m_core.options.interstitial_seconds : m_core.options.video_seconds;
}

void FullScreenAd::load() {
    m_load.start(m_core, fill() != Fill::NoFill, [this](bool filled) {
        if (filled) emit_loaded();
        else emit_failed_to_load();
    });
}

void FullScreenAd::fail_load() {
    m_core.notify([this] { emit_failed_to_load(); });
}

bool FullScreenAd::show() {
    if (!can_show()) return false;
    m_load.take();
    if (fill() == Fill::ShowFail) {
        m_core.notify([this] { emit_show_failed(); });
        return false;
    }
    m_core.screen = screen();
    const std::uint64_t showing = ++m_showing;
    m_ends_at = m_core.now() + seconds();
    m_finished = false;
    m_core.notify([this] { emit_shown(); });
    if (m_kind == Kind::RewardedVideo) m_core.later(seconds(), [this, showing] { finish(showing); });
    else if (seconds() > 0) m_core.later(seconds(), [this] { m_core.changed(); });  // the close button appears
    m_core.changed();
    return true;
}

void FullScreenAd::finish(std::uint64_t showing) {
    if (!on_screen() || showing != m_showing || m_finished) return;
    m_finished = true;
    m_core.changed();
    emit_finished();
}

std::string FullScreenAd::close() {
    if (m_kind == Kind::Interstitial) {
        const double left = m_ends_at - m_core.now();
        if (left > kEpsilon) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f", left);
            return std::string("the interstitial offers its close button in ") + buf + " s";
        }
    } else if (!m_finished && m_ends_at - m_core.now() <= kEpsilon) {
        // Closed at its very end: it has been watched, even if the timer has not run yet.
        m_finished = true;
        m_core.notify([this] { emit_finished(); });
    }
    const bool finished = m_finished;
    m_core.screen = AdScreen::None;
    m_core.changed();
    m_core.notify([this, finished] { emit_closed(finished); });
    return "";
}

void FullScreenAd::play_out() { m_ends_at = std::min(m_ends_at, m_core.now()); }

double FullScreenAd::remaining_seconds() const { return std::max(0.0, m_ends_at - m_core.now()); }

bool FullScreenAd::can_close() const {
    return m_kind == Kind::RewardedVideo || remaining_seconds() <= kEpsilon;
}

void FullScreenAd::emit_loaded() const {
    m_inter.emit(&InterstitialListener::on_interstitial_loaded, false);
    m_video.emit(&RewardedVideoListener::on_rewarded_video_loaded, false);
}

void FullScreenAd::emit_failed_to_load() const {
    m_inter.emit(&InterstitialListener::on_interstitial_failed_to_load);
    m_video.emit(&RewardedVideoListener::on_rewarded_video_failed_to_load);
}

void FullScreenAd::emit_show_failed() const {
    m_inter.emit(&InterstitialListener::on_interstitial_show_failed);
    m_video.emit(&RewardedVideoListener::on_rewarded_video_show_failed);
}

void FullScreenAd::emit_shown() const {
    m_inter.emit(&InterstitialListener::on_interstitial_shown);
    m_video.emit(&RewardedVideoListener::on_rewarded_video_shown);
}

void FullScreenAd::emit_closed(bool finished) const {
    m_inter.emit(&InterstitialListener::on_interstitial_closed);
    m_video.emit(&RewardedVideoListener::on_rewarded_video_closed, finished);
}

void FullScreenAd::emit_finished() const {
    m_video.emit(&RewardedVideoListener::on_rewarded_video_finished, kRewardAmount, kRewardName);
}

}  // namespace platform::local_ads
