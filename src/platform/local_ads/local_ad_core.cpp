/*
 * Scales sizes to the screen and posts delayed work that turns into a no-op once the core is gone
 * or the load was destroyed.
 */
#include "platform/local_ads/local_ad_core.hpp"

#include <algorithm>
#include <cmath>


namespace platform::local_ads {

// On a 1080 pixel wide screen, 50 units are 50 * 1080 / 360 = 150 pixels.
int AdCore::units(int n) const { return static_cast<int>(std::lround(n * resolution().width / 360.0)); }

void AdCore::later(double seconds, std::function<void()> fn) {
    std::weak_ptr<char> alive = m_alive;
    m_main_thread.post_after(std::max(0.0, seconds), [alive, fn = std::move(fn)] {
        if (alive.lock()) fn();
    });
}

void AdLoad::start(AdCore& core, bool fills, std::function<void(bool filled)> done) {
    if (m_loaded || m_loading) return;
    m_loading = true;
    const std::uint64_t generation = m_generation;
    core.later(core.options.load_seconds, [this, generation, fills, done = std::move(done)] {
        // A destroy and a new start may both come before this task runs; the flags alone could not
        // tell the two loads apart.
        if (m_generation != generation) return;
        m_loading = false;
        m_loaded = fills;
        done(m_loaded);
    });
}

void AdLoad::destroy() {
    m_loaded = m_loading = false;
    ++m_generation;
}

}  // namespace platform::local_ads
