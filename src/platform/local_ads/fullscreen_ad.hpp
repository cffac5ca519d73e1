#pragma once
// One full-screen ad type of the local ad network, interstitial or rewarded video: its load, its
// one showing, its close, and its events in the terms of the listener the app set for it.
// Both types take the modal screen (AdCore::screen), which the consent dialog shares.
#include <cstdint>
#include <string>

#include "platform/ad_network.hpp"
#include "platform/local_ads/local_ad_core.hpp"

namespace platform::local_ads {

class FullScreenAd {
public:
    enum class Kind { Interstitial, RewardedVideo };
    FullScreenAd(AdCore& core, Kind kind) : m_core(core), m_kind(kind) {}

    void set_interstitial_listener(InterstitialListener* l) { m_inter.set(l); }
    void set_video_listener(RewardedVideoListener* l) { m_video.set(l); }

    void load();
    void fail_load();  // a failed-to-load event, posted (asked for before the start)
    bool loaded() const { return m_load.loaded(); }
    bool can_show() const { return loaded() && m_core.screen == AdScreen::None; }
    bool show();
    void destroy() { m_load.destroy(); }

    bool on_screen() const { return m_core.screen == screen(); }
    // The user closes the ad on screen: "" when done, else why not.
    std::string close();
    // The video on screen plays out at once.
    void play_out();
    // Interstitial: seconds until its close button; video: seconds left to play.
    double remaining_seconds() const;
    bool can_close() const;
    bool finished() const { return m_finished; }

private:
    AdScreen screen() const { return m_kind == Kind::Interstitial ? AdScreen::Interstitial : AdScreen::RewardedVideo; }
    Fill fill() const;
    void finish(std::uint64_t showing);
    double seconds() const;  // how long a showing runs before it can close or has played out
    // The events of both types, to whichever listener the type has (post them with AdCore::notify).
    void emit_loaded() const;
    void emit_failed_to_load() const;
    void emit_show_failed() const;
    void emit_shown() const;
    void emit_closed(bool finished) const;
    void emit_finished() const;

    AdCore& m_core;
    const Kind m_kind;
    ListenerSlot<InterstitialListener> m_inter;  // heard for Kind::Interstitial
    ListenerSlot<RewardedVideoListener> m_video;  // heard for Kind::RewardedVideo
    AdLoad m_load;
    std::uint64_t m_showing = 0;  // counts showings, so an old showing's timer does nothing
    double m_ends_at = 0;         // interstitial: close button offered; video: played out
    bool m_finished = false;      // the video has played to its end
};

}  // namespace platform::local_ads
