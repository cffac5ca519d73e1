/*
 * Keeps the state of one placed banner and one banner view, both fed by a single load. A show
 * places at once when the load is done; otherwise it leaves a pending request and starts the load,
 * whose result places or drops what is waiting. Changes to what is visible raise the core's
 * version so that the window redraws.
 */
#include "platform/local_ads/local_banners.hpp"

#include <algorithm>
#include <utility>

namespace platform::local_ads {

void LocalBanners::load() {
    m_load.start(m_core, m_core.options.banner != Fill::NoFill, [this](bool filled) { loaded(filled); });
}

// Runs in a task, so it emits directly. A failed load also forgets the waiting requests; they are
// not retried.
void LocalBanners::loaded(bool filled) {
    if (!filled) {
        m_pending.reset();
        m_view_pending.reset();
        m_listener.emit(&BannerListener::on_banner_failed_to_load);
        return;
    }
    m_listener.emit(&BannerListener::on_banner_loaded, m_core.units(50), false);
    // Read after the loaded event, so a listener that hides the banner from that event cancels the
    // placement.
    if (m_pending) place_banner(*std::exchange(m_pending, std::nullopt));
    if (m_view_pending) place_view(*std::exchange(m_view_pending, std::nullopt));
}

void LocalBanners::fail_load() {
    m_core.notify([this] { m_listener.emit(&BannerListener::on_banner_failed_to_load); });
}

void LocalBanners::show(BannerPlace place) {
    if (loaded()) {
        place_banner(place);
    } else {
        // Asking again while a load is in flight only replaces the place: Left, then Right,
        // appears on the right.
        m_pending = place;
        load();
    }
}

void LocalBanners::show_view(int y) {
    if (loaded()) {
        place_view(y);
    } else {
        m_view_pending = y;
        load();
    }
}

void LocalBanners::place_banner(BannerPlace place) {
    m_place = place;
    m_core.changed();
    m_core.notify([this] { m_listener.emit(&BannerListener::on_banner_shown); });
}

void LocalBanners::place_view(int y) {
    m_view_shown = true;
    m_view_y = y;
    m_core.changed();
    m_core.notify([this] { m_listener.emit(&BannerListener::on_banner_shown); });
}

void LocalBanners::hide_banner() {
    // Also cancels a banner still waiting for its load, which would otherwise pop up after the
    // hide.
    m_pending.reset();
    if (m_place != BannerPlace::Hidden) m_core.changed();
    m_place = BannerPlace::Hidden;
}

void LocalBanners::hide_view() {
    m_view_pending.reset();
    if (m_view_shown) m_core.changed();
    m_view_shown = false;
}

void LocalBanners::destroy() {
    hide_banner();
    hide_view();
    m_load.destroy();
}

AdRect LocalBanners::banner_rect() const {
    const Resolution r = m_core.resolution();
    const int h = m_core.units(50);
    switch (m_place) {
        case BannerPlace::Bottom: return {0, r.height - h, r.width, h};
        // At 1080 x 1920: y = (1920 - 960) / 2 = 480, a strip 150 wide and 960 high.
        case BannerPlace::Left: return {0, (r.height - m_core.units(320)) / 2, h, m_core.units(320)};
        case BannerPlace::Right: return {r.width - h, (r.height - m_core.units(320)) / 2, h, m_core.units(320)};
        default: return {};
    }
}

AdRect LocalBanners::view_rect() const {
    const Resolution r = m_core.resolution();
    const int w = std::min(m_core.units(320), r.width);
    return {(r.width - w) / 2, m_view_y, w, m_core.units(50)};
}

bool LocalBanners::covers_point(int x, int y) const {
    if (m_place != BannerPlace::Hidden && banner_rect().contains(x, y)) return true;
    return m_view_shown && view_rect().contains(x, y);
}

}  // namespace platform::local_ads
