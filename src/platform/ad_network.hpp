#pragma once
// The roles of the ad SDK that the app uses: consent manager, settings, start, listeners,
// per-type show/cache/hide/destroy, the banner view, and the runtime-permission request.
// Every event reaches the app on the main thread.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Tristate { Unknown, True, False };
enum class ConsentStatus { Unknown, NonPersonalized, PartlyPersonalized, Personalized };
enum class ConsentZone { Unknown, None, Gdpr, Ccpa };

const char* to_string(Tristate v);       // "UNKNOWN", "TRUE", "FALSE"
const char* to_string(ConsentStatus v);  // "UNKNOWN", "NON_PERSONALIZED", ...
const char* to_string(ConsentZone v);    // "UNKNOWN", "NONE", "GDPR", "CCPA"

struct ConsentFailure {
    std::string reason;
    int code = 0;  // 0 UNKNOWN, 1 INTERNAL, 2 NETWORKING, 3 INCONSISTENT
};

class ConsentRecord {
public:
    virtual ~ConsentRecord() = default;
    virtual ConsentStatus status() const = 0;
    virtual ConsentZone zone() const = 0;
    virtual std::string iab_consent_string() const = 0;
    virtual Tristate has_consent_for_vendor(const std::string& bundle) const = 0;
};
using ConsentRecordPtr = std::shared_ptr<const ConsentRecord>;

struct Vendor {
    std::string name;
    std::string bundle;
    std::string policy_url;
    std::vector<int> purpose_ids;
    std::vector<int> feature_ids;
    std::vector<int> legitimate_interest_purpose_ids;
};

// The base of every listener interface below. A listener hears the network's events until it
// stops listening or is destroyed: the network holds its token weakly and asks it before every
// event, so removing a listener needs no call into the network and no pointer comparison.
class Listener {
public:
    void stop_listening() { m_token.reset(); }
    // Expires when the listener stops listening.
    std::weak_ptr<const void> token() const { return m_token; }

protected:
    Listener() = default;
    Listener(const Listener&) {}  // a copy listens on a token of its own
    Listener& operator=(const Listener&) { return *this; }
    ~Listener() = default;

private:
    std::shared_ptr<const char> m_token = std::make_shared<const char>();
};

class ConsentInfoListener : public virtual Listener {
public:
    virtual ~ConsentInfoListener() = default;
    virtual void on_consent_info_updated(ConsentRecordPtr consent) = 0;
    // `failure` is null for a failure event that carries no failure object.
    virtual void on_consent_info_failed(const ConsentFailure* failure) = 0;
};

class ConsentFormListener : public virtual Listener {
public:
    virtual ~ConsentFormListener() = default;
    virtual void on_consent_form_loaded() = 0;
    virtual void on_consent_form_failed(const ConsentFailure& failure) = 0;
    virtual void on_consent_form_opened() = 0;
    virtual void on_consent_form_closed(ConsentRecordPtr consent) = 0;
};

class ConsentForm {
public:
    virtual ~ConsentForm() = default;
    virtual void load() = 0;
    virtual bool is_loaded() const = 0;
    virtual void show_as_dialog() = 0;
    virtual void show_as_activity() = 0;
};

class ConsentManager {
public:
    virtual ~ConsentManager() = default;
    virtual void request_consent_info(const std::string& app_key, ConsentInfoListener* listener) = 0;
    virtual Tristate should_show_consent_dialog() const = 0;
    virtual ConsentZone consent_zone() const = 0;
    virtual ConsentStatus consent_status() const = 0;
    // Null until consent information has arrived.
    virtual ConsentRecordPtr consent() const = 0;
    // Builds a form with `listener`; null when none can be built.
    virtual std::shared_ptr<ConsentForm> build_form(ConsentFormListener* listener) = 0;
    virtual void set_custom_vendor(const Vendor& vendor) = 0;
    virtual std::optional<Vendor> custom_vendor(const std::string& bundle) const = 0;
};

// The placements the app shows its ads at.
inline constexpr const char* kDefaultPlacement = "default";
inline constexpr const char* kRewardPlacement = "rewardPlacement";

// Ad types, combinable for the start.
enum AdType : unsigned {
    kInterstitial = 1u << 0,
    kBanner = 1u << 1,
    kBannerBottom = 1u << 2,
    kBannerLeft = 1u << 3,
    kBannerRight = 1u << 4,
    kBannerView = 1u << 5,
    kRewardedVideo = 1u << 6,
};

enum class Setting {
    TestMode,
    LocationPermissionCheck,
    TriggerLoadedFromPrecache,
    SmartBanners,
    BannerAnimation,
    TabletBanners,
    BannerBackground,
    ChildDirectedTreatment,
    MuteVideosIfCallsMuted,
    SharedAdsInstanceAcrossActivities,
    AutoCacheInterstitial,
    AutoCacheRewardedVideo,
};
const char* to_string(Setting s);

class BannerListener : public virtual Listener {
public:
    virtual ~BannerListener() = default;
    virtual void on_banner_loaded(int height, bool precache) = 0;
    virtual void on_banner_failed_to_load() = 0;
    virtual void on_banner_shown() = 0;
    virtual void on_banner_clicked() = 0;
    virtual void on_banner_expired() = 0;
};

class InterstitialListener : public virtual Listener {
public:
    virtual ~InterstitialListener() = default;
    virtual void on_interstitial_loaded(bool precache) = 0;
    virtual void on_interstitial_failed_to_load() = 0;
    virtual void on_interstitial_show_failed() = 0;
    virtual void on_interstitial_shown() = 0;
    virtual void on_interstitial_closed() = 0;
    virtual void on_interstitial_clicked() = 0;
    virtual void on_interstitial_expired() = 0;
};

class RewardedVideoListener : public virtual Listener {
public:
    virtual ~RewardedVideoListener() = default;
    virtual void on_rewarded_video_loaded(bool precache) = 0;
    virtual void on_rewarded_video_failed_to_load() = 0;
    virtual void on_rewarded_video_show_failed() = 0;
    virtual void on_rewarded_video_shown() = 0;
    virtual void on_rewarded_video_finished(double amount, const std::string& name) = 0;
    virtual void on_rewarded_video_closed(bool finished) = 0;
    virtual void on_rewarded_video_clicked() = 0;
    virtual void on_rewarded_video_expired() = 0;
};

class PermissionListener : public virtual Listener {
public:
    virtual ~PermissionListener() = default;
    // 0 means granted.
    virtual void on_write_external_storage_answer(int result) = 0;
    virtual void on_coarse_location_answer(int result) = 0;
};

class AdNetwork {
public:
    virtual ~AdNetwork() = default;
    virtual ConsentManager& consent_manager() = 0;
    virtual void set(Setting setting, bool value) = 0;
    virtual void start(const std::string& app_key, unsigned ad_types, bool consent) = 0;
    virtual void start(const std::string& app_key, unsigned ad_types, ConsentRecordPtr consent) = 0;
    virtual void set_banner_listener(BannerListener* listener) = 0;
    virtual void set_interstitial_listener(InterstitialListener* listener) = 0;
    virtual void set_rewarded_video_listener(RewardedVideoListener* listener) = 0;
    virtual void cache(AdType type) = 0;
    virtual bool is_loaded(AdType type) const = 0;
    virtual bool can_show(AdType type, const std::string& placement) const = 0;
    virtual bool show(AdType type, const std::string& placement) = 0;
    virtual void hide(AdType type) = 0;
    virtual void destroy(AdType type) = 0;
    // Banner view at vertical position `y` (screen pixels), centred horizontally.
    virtual void show_banner_view(int y, const std::string& placement) = 0;
    virtual void request_permissions(PermissionListener* listener) = 0;
};

}  // namespace platform
