#pragma once
// The main scene's controller: the sixteen panels and the moves between them, the app's global
// navigation flags, the consent flow and ad start, the ad events and the reward routing, the
// install progress, and leaving a skin or wallpaper prompt. The whole class lives in this folder,
// a file per concern: navigation.cpp, consent.cpp, ad_events.cpp, reward_routing.cpp,
// install_fill.cpp, back_skin.cpp.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "gallery/picture_save.hpp"
#include "platform/ad_network.hpp"

class SaveSkin;
class wallpaper;

class MainController : public engine::Component,
                       public platform::ConsentInfoListener,
                       public platform::ConsentFormListener,
                       public platform::BannerListener,
                       public platform::InterstitialListener,
                       public platform::RewardedVideoListener,
                       public platform::PermissionListener {
public:
    MainController();  // a plain instance works with no scene behind it
    ~MainController() override;
    static void describe(engine::TypeBuilder<MainController>& t);
    // Why older designs' `toast` field (here and on SaveSkin and wallpaper) is read no more.
    static const char* const kToastRetired;

    // Fields in declaration order.
    static inline std::string appKey;
    std::shared_ptr<platform::ConsentForm> consentForm;
    platform::ConsentManager* consentManager = nullptr;
    bool RequesT = false;
    bool ConFormLoaded = false;
    platform::ConsentRecordPtr currentConsent;
    static inline bool ads = false;
    static inline bool interIsShow = false;
    static inline bool isDown = false;
    std::unique_ptr<SaveSkin> saveskin;
    std::unique_ptr<wallpaper> savewall;

private:
    static inline bool LoadA = false;

public:
    engine::Ref<engine::Image> loadingImage;
    engine::Ref<engine::Text> btnText;
    engine::Ref<engine::Node> s1, s2, s3, s4, s5, s6, s7, s8, s9, s10, s11, s12, s13, s14, s15, s16;

    // Navigation.
    void Back(engine::Ref<engine::Node> scene);
    void LoadScene(engine::Ref<engine::Node> scene);
    void LoadingFile();
    void showInterstitial();
    void showBanner();
    void Toast();  // the device's saved-to-gallery notice, 1 s after the pending save ends

    // Consent and ad start.
    void requestConsentInfoUpdate();
    void loadConsentForm();
    void showFormAsDialog();
    void showFormAsActivity();
    void initialize();
    void initWithConsent(bool isConsent);
    void setCustomVendor();
    void shouldShowForm();
    void getConsentZone();
    void getConsentStatus();
    void isLoadedConsentForm();
    void printIABString();
    void printCurrentConsent();

    // Ad display.
    void showRewardedVideo();
    void hideBanner();
    void showBannerView();
    void hideBannerView();
    void showBannerLeft();
    void showBannerRight();

    // Leaving a skin or wallpaper prompt, or the install prompt, without a video.
    void BackSkin();
    void isSkinFalse();
    void BackInstall();

    // Engine callbacks.
    void awake() override;       // asks for the runtime permissions
    void start() override;       // consent request, flags, plain save instances
    void update() override;      // the per-frame consent check
    void on_destroy() override;  // destroys the banner

    // Consent manager callbacks.
    void on_consent_info_updated(platform::ConsentRecordPtr consent) override;
    void on_consent_info_failed(const platform::ConsentFailure* failure) override;
    void on_consent_form_loaded() override;
    void on_consent_form_failed(const platform::ConsentFailure& failure) override;
    void on_consent_form_opened() override;
    void on_consent_form_closed(platform::ConsentRecordPtr consent) override;

    // Ad events.
    void on_banner_loaded(int height, bool precache) override;
    void on_banner_failed_to_load() override;
    void on_banner_shown() override;
    void on_banner_clicked() override;
    void on_banner_expired() override;
    void on_interstitial_loaded(bool precache) override;
    void on_interstitial_failed_to_load() override;
    void on_interstitial_show_failed() override;
    void on_interstitial_shown() override;
    void on_interstitial_closed() override;
    void on_interstitial_clicked() override;
    void on_interstitial_expired() override;
    void on_rewarded_video_loaded(bool precache) override;
    void on_rewarded_video_failed_to_load() override;
    void on_rewarded_video_show_failed() override;
    void on_rewarded_video_shown() override;
    void on_rewarded_video_finished(double amount, const std::string& name) override;
    void on_rewarded_video_closed(bool finished) override;
    void on_rewarded_video_clicked() override;
    void on_rewarded_video_expired() override;
    void on_write_external_storage_answer(int result) override;
    void on_coarse_location_answer(int result) override;

    // Puts the static flags back to their process-start values (tests).
    static void reset_statics();
    static bool load_pending() { return LoadA; }  // read-only view of LoadA for checks

private:
    engine::Sequence loadScene(engine::Ref<engine::Node> sc);
    // Runs a reward's save and has the next toast report how it ended.
    void save_with_toast(const std::function<engine::Sequence(gallery::SaveDone)>& save);
    struct PendingToast {
        std::optional<bool> saved;  // the save's outcome, once it has ended
        bool asked = false;         // Toast was called for it
    };
    std::shared_ptr<PendingToast> m_pending_toast;  // the save the next toast reports
    static void toast_after_a_second(bool saved);
    void start2scene();
    engine::Sequence Splash1();
    engine::Sequence Splash2();
    // The reloads after a failed load (10 s later) or a failed show (the back-off). They wait on
    // the process's queue, not on this controller: a main scene entered again replaces the
    // controller, and a reload that died with it would end that ad type's loads for good.
    void cacheInter();
    void cacheRewa();
    static void reload_later(platform::AdType type, double seconds);
    static inline unsigned s_reloads_waiting = 0;  // ad types with a reload waiting: one each at most
    static inline double s_show_failed_backoff = 0;  // seconds before the next video after a failed show
    static inline double s_inter_show_failed_backoff = 0;  // likewise for the interstitial
    engine::Sequence load();
    // A watched video's fill is under way: the install it paid for needs no second video.
    bool m_filling = false;
    void panel_switch(engine::Ref<engine::Node> target);
    // The start that a consent failure leads to: reduced settings, consent flag false, Splash2.
    void start_without_consent();
    // Starts the ad SDK once (settings, start, listeners): with the consent flag given, else with
    // the consent record. False when it had started already.
    bool start_ads(bool full_settings, std::optional<bool> consent_flag);
    void register_ad_listeners();
    // The consent flow and the ad start run once per process: a main scene loaded again finds the
    // ads running and goes straight to the menu.
    static inline bool s_ad_started = false;
    static inline bool s_consent_asked = false;
    bool m_form_closed = false;  // the user answered: the start waits for Splash1, with the answer
};
