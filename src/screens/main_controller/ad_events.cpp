// The ad events the main controller receives, its ad display operations and the reloads.
#include <algorithm>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "platform/ad_network.hpp"
#include "platform/system.hpp"
#include "screens/main_controller/main_controller.hpp"
#include "screens/progress.hpp"

namespace {
const char* yes_no(bool b) { return b ? "true" : "false"; }
}  // namespace

// ---- display ----

void MainController::showRewardedVideo() {
    auto& net = engine::runtime().ads();
    if (net.can_show(platform::kRewardedVideo, platform::kRewardPlacement)) net.show(platform::kRewardedVideo, platform::kRewardPlacement);
}

void MainController::hideBanner() { engine::runtime().ads().hide(platform::kBanner); }

void MainController::showBannerView() {
    auto& rt = engine::runtime();
    const int h = rt.system().screen_resolution().height;
    rt.ads().show_banner_view(h - h / 10, platform::kDefaultPlacement);
}

void MainController::hideBannerView() { engine::runtime().ads().hide(platform::kBannerView); }

void MainController::showBannerLeft() { engine::runtime().ads().show(platform::kBannerLeft, platform::kDefaultPlacement); }

void MainController::showBannerRight() { engine::runtime().ads().show(platform::kBannerRight, platform::kDefaultPlacement); }

void MainController::cacheInter() { reload_later(platform::kInterstitial, 10); }

void MainController::cacheRewa() { reload_later(platform::kRewardedVideo, 10); }

void MainController::reload_later(platform::AdType type, double seconds) {
    if (s_reloads_waiting & type) return;  // one chain of reloads per type
    s_reloads_waiting |= type;
    engine::runtime().post_after(seconds, [type] {
        s_reloads_waiting &= ~static_cast<unsigned>(type);
        auto* rt = engine::Runtime::current_or_null();
        if (rt && rt->has_ads()) rt->ads().cache(type);
    });
}

namespace {
// After a failed show: the first new video is asked for soon, each further failure in a row
// waits twice as long, up to a minute.
constexpr double kFirstShowFailedBackoff = 2;
constexpr double kMaxShowFailedBackoff = 60;

double next_backoff(double& backoff) {
    backoff = backoff == 0 ? kFirstShowFailedBackoff : std::min(2 * backoff, kMaxShowFailedBackoff);
    return backoff;
}
}  // namespace

// ---- banner ----

void MainController::on_banner_loaded(int height, bool precache) {
    engine::log_info("Banner loaded, height " + std::to_string(height) + ", precache " + yes_no(precache));
}
void MainController::on_banner_failed_to_load() { engine::log_info("Banner failed to load"); }
void MainController::on_banner_shown() { engine::log_info("Banner shown"); }
void MainController::on_banner_clicked() { engine::log_info("Banner clicked"); }
void MainController::on_banner_expired() { engine::log_info("Banner expired"); }

// ---- interstitial ----

void MainController::on_interstitial_loaded(bool precache) {
    if (precache) engine::log_info("Interstitial loaded from the precache");
    engine::log_info("Interstitial loaded");
}

void MainController::on_interstitial_failed_to_load() {
    engine::log_info("Interstitial failed to load");
    interIsShow = true;
    cacheInter();
}

// As with the rewarded video: the network drops what it could not show, and without a new one
// no interstitial would run again.
void MainController::on_interstitial_show_failed() {
    engine::log_info("Interstitial failed to show");
    interIsShow = true;
    reload_later(platform::kInterstitial, next_backoff(s_inter_show_failed_backoff));
}

void MainController::on_interstitial_shown() { s_inter_show_failed_backoff = 0; }

void MainController::on_interstitial_closed() {
    interIsShow = true;
    engine::runtime().ads().cache(platform::kInterstitial);
}

void MainController::on_interstitial_clicked() { engine::log_info("Interstitial clicked"); }
void MainController::on_interstitial_expired() { engine::log_info("Interstitial expired"); }

// ---- rewarded video (the finished event routes the reward, elsewhere) ----

void MainController::on_rewarded_video_loaded(bool precache) {
    engine::log_info(std::string("Rewarded video loaded, precache ") + yes_no(precache));
}

void MainController::on_rewarded_video_failed_to_load() {
    engine::log_info("Rewarded video failed to load");
    cacheRewa();
}

// The network drops a video it could not show; without a new one every reward would stay locked.
void MainController::on_rewarded_video_show_failed() {
    engine::log_info("Rewarded video failed to show");
    reload_later(platform::kRewardedVideo, next_backoff(s_show_failed_backoff));
}

void MainController::on_rewarded_video_shown() {
    s_show_failed_backoff = 0;
    engine::log_info("Rewarded video shown");
}
void MainController::on_rewarded_video_clicked() { engine::log_info("Rewarded video clicked"); }
void MainController::on_rewarded_video_expired() { engine::log_info("Rewarded video expired"); }

void MainController::on_rewarded_video_closed(bool finished) {
    VideoReadiness::closed_early = !finished;
    engine::runtime().ads().cache(platform::kRewardedVideo);
    engine::log_info(std::string("Rewarded video closed, finished ") + yes_no(finished));
}

// ---- permission answers ----

void MainController::on_write_external_storage_answer(int result) {
    engine::log_info(result == 0 ? "WRITE_EXTERNAL_STORAGE permission granted"
                                 : "WRITE_EXTERNAL_STORAGE permission grant refused");
}

void MainController::on_coarse_location_answer(int result) {
    engine::log_info(result == 0 ? "ACCESS_COARSE_LOCATION permission granted"
                                 : "ACCESS_COARSE_LOCATION permission grant refused");
}
