#pragma once
// The local ad network's banners: one banner load shared by the bottom and side banners and the
// banner view. A banner shown before it has loaded waits for the load and then appears.
#include <optional>

#include "platform/ad_network.hpp"
#include "platform/local_ads/local_ad_core.hpp"

namespace platform::local_ads {

class LocalBanners {
public:
    explicit LocalBanners(AdCore& core) : m_core(core) {}

    void set_listener(BannerListener* l) { m_listener.set(l); }

    void load();
    void fail_load();  // a failed-to-load event, posted (asked for before the start)
    bool loaded() const { return m_load.loaded(); }
    void show(BannerPlace place);
    void show_view(int y);
    void hide_banner();
    void hide_view();
    void destroy();

    BannerPlace place() const { return m_place; }
    AdRect banner_rect() const;
    int banner_height() const { return m_place == BannerPlace::Hidden ? 0 : m_core.units(50); }
    bool view_shown() const { return m_view_shown; }
    AdRect view_rect() const;
    // A banner on screen takes a tap at this point.
    bool covers_point(int x, int y) const;

private:
    void loaded(bool filled);
    void place_banner(BannerPlace place);
    void place_view(int y);

    AdCore& m_core;
    ListenerSlot<BannerListener> m_listener;
    AdLoad m_load;
    BannerPlace m_place = BannerPlace::Hidden;
    std::optional<BannerPlace> m_pending;  // shown once the banner has loaded
    bool m_view_shown = false;
    std::optional<int> m_view_pending;  // y of a banner view shown once loaded
    int m_view_y = 0;
};

}  // namespace platform::local_ads
