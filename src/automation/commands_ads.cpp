// Script lines that answer the ad network's screens, as the user would on the phone.
#include <cmath>

#include "host/host.hpp"
#include "automation/lookup.hpp"
#include "automation/script.hpp"

namespace automation {
namespace {

using platform::local_ads::AdScreen;

std::string consent_cmd(Host& host, const Words& a) {
    auto& ads = host.ad_network();
    const std::string why = a[0] == "accept" ? ads.accept_consent() : ads.reject_consent();
    if (!why.empty()) return why;
    host.step_frame();
    return "";
}

// Plays the video on screen to its end in game time, then closes it.
std::string watch_cmd(Host& host, const Words&) {
    auto& ads = host.ad_network();
    if (ads.screen_model().screen != AdScreen::RewardedVideo) return "no rewarded video is on screen";
    const long limit = std::lround(ads.options().video_seconds / host.frame_seconds()) + 2;
    for (long i = 0; i <= limit; ++i) {
        const auto m = ads.screen_model();
        if (m.screen != AdScreen::RewardedVideo) return "the rewarded video left the screen before its end";
        if (m.video_finished) break;
        host.step_frame();
    }
    const std::string why = ads.close_ad();
    if (!why.empty()) return why;
    host.step_frame();
    return "";
}

std::string close_cmd(Host& host, const Words&) {
    const std::string why = host.ad_network().close_ad();
    if (!why.empty()) return why;
    host.step_frame();
    return "";
}

AUTOMATION_COMMAND(consent, {"consent", 1, 1,
                             [](const Words& a) {
                                 return a[0] == "accept" || a[0] == "reject" ? std::string()
                                                                             : std::string("write consent accept or consent reject");
                             },
                             consent_cmd});
AUTOMATION_COMMAND(ad_watch, {"ad watch", 0, 0, nullptr, watch_cmd});
AUTOMATION_COMMAND(ad_close, {"ad close", 0, 0, nullptr, close_cmd});

}  // namespace
}  // namespace automation
