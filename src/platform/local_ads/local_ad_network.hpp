#pragma once
// The ad network of the desktop device: settings, start, listeners, and the roles it is made of
// (the consent tool in local_consent, one full-screen ad slot each for interstitials and rewarded
// videos in fullscreen_ad, the banners in local_banners), all local and driven by AdOptions. Its
// events are posted to the runtime's main-thread queue. Nothing on its screens answers itself:
// the user (window buttons) or the script does, through the operations below.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_network.hpp"
#include "platform/local_ads/ad_options.hpp"
#include "platform/local_ads/local_ad_screen.hpp"
#include "base/main_thread.hpp"
#include "platform/system.hpp"

namespace platform::local_ads {

// One start of the network, as the app asked for it.
struct AdStart {
    unsigned ad_types = 0;
    bool key_given = false;  // the key itself is kept out of every record and log
    std::optional<bool> consent_flag;
    ConsentRecordPtr consent_record;
};

class LocalAdNetwork : public AdNetwork {
public:
    // Reads the screen size and language from `system`; posts to `main_thread`.
    LocalAdNetwork(MainThread& main_thread, const System& system, AdOptions options);
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // ---- AdNetwork ----
    ConsentManager& consent_manager() override;
    void set(Setting setting, bool value) override;
    void start(const std::string& app_key, unsigned ad_types, bool consent) override;
    void start(const std::string& app_key, unsigned ad_types, ConsentRecordPtr consent) override;
    void set_banner_listener(BannerListener* listener) override;
    void set_interstitial_listener(InterstitialListener* listener) override;
    void set_rewarded_video_listener(RewardedVideoListener* listener) override;
    void cache(AdType type) override;
    bool is_loaded(AdType type) const override;
    bool can_show(AdType type, const std::string& placement) const override;
    bool show(AdType type, const std::string& placement) override;
    void hide(AdType type) override;
    void destroy(AdType type) override;
    void show_banner_view(int y, const std::string& placement) override;
    void request_permissions(PermissionListener* listener) override;

    // ---- what the user does on the network's screens (window buttons, script lines) ----
    // Each returns "" when done, else why it cannot be done now.
    std::string accept_consent();
    std::string reject_consent();
    std::string close_ad();      // the interstitial or rewarded video on screen
    // The kept answer changed under the tool (another tab of the page answered): it is this
    // run's answer too, and a dialog on screen closes with it.
    void kept_consent_changed();
    std::string watch_to_end();  // the video on screen plays out at once, then closes

    // ---- what is on screen ----
    AdScreenModel screen_model() const;
    // True while a full-screen screen of the network is up: taps do not reach the app.
    bool covers_app() const;
    // True when a banner drawn by the network takes a tap at this screen point.
    bool covers_point(int x, int y) const;
    // While the consent dialog is up: the TC string of what it discloses, nothing consented to
    // yet. "" otherwise.
    std::string consent_dialog_tc_string() const;
    // Grows whenever something the window draws changed (redraw on demand).
    std::uint64_t screen_version() const;

    // ---- what the app asked for, in order (for tests and diagnostics) ----
    const AdOptions& options() const;
    const std::vector<std::pair<Setting, bool>>& settings() const;
    const std::vector<AdStart>& starts() const;
    bool started() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

}  // namespace platform::local_ads
