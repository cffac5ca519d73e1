#pragma once
// What the local ad network has on screen, for the window to draw. Rectangles in screen pixels
// of the system's screen resolution (`screen_width` x `screen_height`).
#include "platform/ad_network.hpp"

namespace platform::local_ads {

struct AdRect {
    int x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const AdRect&, const AdRect&) = default;
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

enum class AdScreen { None, ConsentDialog, Interstitial, RewardedVideo };
enum class BannerPlace { Hidden, Bottom, Left, Right };

struct AdScreenModel {
    AdScreen screen = AdScreen::None;  // the full-screen (modal) screen that is up
    bool consent_as_activity = false;  // the consent form fills the screen rather than a dialog
    ConsentZone consent_zone = ConsentZone::Unknown;
    // Interstitial: seconds until its close button is offered. Video: seconds left to play.
    double remaining_seconds = 0;
    bool can_close = false;       // the close button is offered
    bool video_finished = false;  // the rewarded video has played to its end
    BannerPlace banner = BannerPlace::Hidden;
    AdRect banner_rect;  // where the banner is, when not hidden
    int banner_height = 0;
    bool banner_view_shown = false;
    AdRect banner_view_rect;
    int screen_width = 1080, screen_height = 1920;
};

}  // namespace platform::local_ads
