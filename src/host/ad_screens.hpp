#pragma once
// The local ad network's own screens as the device draws them over the app: its consent dialog,
// the interstitial and the rewarded video with their countdowns and close buttons, and the
// banners, in the device's language. A tap on one of their buttons answers the network.
#include "platform/render/overlay.hpp"

namespace automation {

class Host;

// The banners, and the network's screen (modal while one is up).
void draw_ad_screens(Host& host, platform::render::Overlay& banners, platform::render::Overlay& screen);

}  // namespace automation
