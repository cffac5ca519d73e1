#pragma once
// What every role of the local ad network shares: its options, the main thread's queue and game
// time, the screen size, the one modal screen and the redraw counter; and the listener holder.
//
// Events reach the app one way: from a task of the network on the main thread, never from inside
// the app's own call. An app call that causes an event posts it (`notify`); a load or a timer that
// completes in a task emits at once. Either way the listener set at delivery time hears it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/local_ads/ad_options.hpp"
#include "platform/local_ads/local_ad_screen.hpp"
#include "base/main_thread.hpp"
#include "platform/system.hpp"

namespace platform::local_ads {

class AdCore {
public:
    AdCore(MainThread& main_thread, const System& system, AdOptions options)
        : options(options), m_main_thread(main_thread), m_system(system) {}
    AdCore(const AdCore&) = delete;
    AdCore& operator=(const AdCore&) = delete;

    const AdOptions options;
    // The full-screen screen that is up; the consent dialog and both full-screen ads share it, so
    // at most one is up. A role sets it only from None, and clears it only when it is its own.
    AdScreen screen = AdScreen::None;

    double now() const { return m_main_thread.now(); }
    void changed() { ++m_version; }
    std::uint64_t version() const { return m_version; }
    Resolution resolution() const { return m_system.screen_resolution(); }
    std::string system_language() const { return m_system.system_language(); }
    std::string data_dir() const { return m_system.persistent_data_dir(); }
    // Banner sizes follow the screen's width as a phone's density would (360 units wide).
    int units(int n) const;

    // Runs `fn` on the main thread `seconds` from now, unless the network is gone by then.
    void later(double seconds, std::function<void()> fn);
    void notify(std::function<void()> event) { later(0, std::move(event)); }
    // A weak pointer to a part of the network that expires with it.
    template <class T>
    std::weak_ptr<T> watch(T* part) const {
        return std::shared_ptr<T>(m_alive, part);
    }

private:
    MainThread& m_main_thread;
    const System& m_system;
    std::uint64_t m_version = 1;
    // Dies with the network: every task `later` posted, and every `watch`, then does nothing.
    std::shared_ptr<char> m_alive = std::make_shared<char>();
};

// One ad's load: at most one in flight, its result after the options' load time. A destroy makes
// the load in flight void.
class AdLoad {
public:
    // Starts a load unless one is in flight or done; `done` hears whether it filled.
    void start(AdCore& core, bool fills, std::function<void(bool filled)> done);
    bool loaded() const { return m_loaded; }
    void take() { m_loaded = false; }  // an ad is shown once
    void destroy();

private:
    bool m_loading = false;
    bool m_loaded = false;
    std::uint64_t m_generation = 0;
};

// The one listener the app set for a kind of events; it hears them while it listens.
template <class L>
class ListenerSlot {
public:
    void set(L* listener) {
        m_listener = listener;
        m_token = listener ? listener->token() : std::weak_ptr<const void>();
    }
    template <class... P, class... A>
    void emit(void (L::*event)(P...), A&&... args) const {
        if (m_listener && !m_token.expired()) (m_listener->*event)(std::forward<A>(args)...);
    }

private:
    L* m_listener = nullptr;
    std::weak_ptr<const void> m_token;  // the listener's; expired: it hears nothing
};

}  // namespace platform::local_ads
