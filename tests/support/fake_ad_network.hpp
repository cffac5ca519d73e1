#pragma once
// A recording ad network for unit tests. Every call the app makes is kept in order as one line
// ("set test mode=false", "start KEY interstitial|banner|rewarded_video consent=true",
// "cache interstitial", "consent.request KEY", "form.show_as_dialog", ...). Nothing answers by
// itself: a test fires the listener events and the consent callbacks it wants, and sets the
// answers of can-show, is-loaded, should-show and the consent zone beforehand.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_network.hpp"

namespace testing_support {

class FakeAdNetwork;

// A listener the app handed over; reads as null once it stopped listening (or was never set).
template <class L>
class Held {
public:
    Held& operator=(L* listener) {
        m_listener = listener;
        m_token = listener ? listener->token() : std::weak_ptr<const void>();
        return *this;
    }
    operator L*() const { return m_token.expired() ? nullptr : m_listener; }

private:
    L* m_listener = nullptr;
    std::weak_ptr<const void> m_token;
};

class FakeConsentRecord : public platform::ConsentRecord {
public:
    platform::ConsentStatus status_value = platform::ConsentStatus::Personalized;
    platform::ConsentZone zone_value = platform::ConsentZone::Gdpr;
    std::string iab = "CPtest.IAB";
    platform::Tristate vendor_answer = platform::Tristate::True;

    platform::ConsentStatus status() const override { return status_value; }
    platform::ConsentZone zone() const override { return zone_value; }
    std::string iab_consent_string() const override { return iab; }
    platform::Tristate has_consent_for_vendor(const std::string&) const override { return vendor_answer; }
};

std::shared_ptr<FakeConsentRecord> make_consent(
    platform::ConsentStatus status = platform::ConsentStatus::Personalized,
    platform::ConsentZone zone = platform::ConsentZone::Gdpr);

class FakeConsentForm : public platform::ConsentForm {
public:
    explicit FakeConsentForm(FakeAdNetwork& owner) : m_owner(owner) {}
    bool loaded = false;  // what is_loaded answers
    void load() override;
    bool is_loaded() const override;
    void show_as_dialog() override;
    void show_as_activity() override;

private:
    FakeAdNetwork& m_owner;
};

class FakeConsentManager : public platform::ConsentManager {
public:
    explicit FakeConsentManager(FakeAdNetwork& owner) : m_owner(owner) {}

    // Answers.
    platform::Tristate should_show = platform::Tristate::False;
    platform::ConsentZone zone = platform::ConsentZone::None;
    platform::ConsentStatus status = platform::ConsentStatus::Unknown;
    platform::ConsentRecordPtr record;  // what consent() answers
    bool can_build_form = true;

    // What the app handed over.
    Held<platform::ConsentInfoListener> info_listener;
    Held<platform::ConsentFormListener> form_listener;
    std::shared_ptr<FakeConsentForm> form;  // the last form built
    std::optional<platform::Vendor> vendor;

    void request_consent_info(const std::string& app_key, platform::ConsentInfoListener* listener) override;
    platform::Tristate should_show_consent_dialog() const override;
    platform::ConsentZone consent_zone() const override;
    platform::ConsentStatus consent_status() const override;
    platform::ConsentRecordPtr consent() const override;
    std::shared_ptr<platform::ConsentForm> build_form(platform::ConsentFormListener* listener) override;
    void set_custom_vendor(const platform::Vendor& v) override;
    std::optional<platform::Vendor> custom_vendor(const std::string& bundle) const override;

private:
    FakeAdNetwork& m_owner;
};

class FakeAdNetwork : public platform::AdNetwork {
public:
    FakeAdNetwork();

    // Every call, in order (const queries included).
    mutable std::vector<std::string> calls;
    // Calls that begin with `prefix`, in order.
    std::vector<std::string> calls_starting(const std::string& prefix) const;
    // Position of the first call that begins with `prefix`; -1 when none.
    int index_of(const std::string& prefix) const;
    int count(const std::string& prefix) const;
    void clear_calls() { calls.clear(); }

    // Answers per ad type; a type not set answers false.
    std::map<platform::AdType, bool> can_show_answer;
    std::map<platform::AdType, bool> loaded_answer;
    bool show_answer = true;

    FakeConsentManager consent;

    // The app's listeners; each accessor throws std::logic_error while none is registered.
    platform::BannerListener& banner_events() const;
    platform::InterstitialListener& interstitial_events() const;
    platform::RewardedVideoListener& rewarded_events() const;
    platform::PermissionListener& permission_events() const;
    platform::ConsentInfoListener& consent_info_events() const;
    platform::ConsentFormListener& consent_form_events() const;
    bool started() const { return index_of("start ") >= 0; }

    platform::ConsentManager& consent_manager() override;
    void set(platform::Setting setting, bool value) override;
    void start(const std::string& app_key, unsigned ad_types, bool consent) override;
    void start(const std::string& app_key, unsigned ad_types, platform::ConsentRecordPtr consent) override;
    void set_banner_listener(platform::BannerListener* listener) override;
    void set_interstitial_listener(platform::InterstitialListener* listener) override;
    void set_rewarded_video_listener(platform::RewardedVideoListener* listener) override;
    void cache(platform::AdType type) override;
    bool is_loaded(platform::AdType type) const override;
    bool can_show(platform::AdType type, const std::string& placement) const override;
    bool show(platform::AdType type, const std::string& placement) override;
    void hide(platform::AdType type) override;
    void destroy(platform::AdType type) override;
    void show_banner_view(int y, const std::string& placement) override;
    void request_permissions(platform::PermissionListener* listener) override;

    Held<platform::BannerListener> banner_listener;
    Held<platform::InterstitialListener> interstitial_listener;
    Held<platform::RewardedVideoListener> rewarded_listener;
    Held<platform::PermissionListener> permission_listener;
};

// "interstitial", "banner", "banner_bottom", ..., "rewarded_video"; a combination joined by '|'.
std::string ad_types_text(unsigned types);

}  // namespace testing_support
