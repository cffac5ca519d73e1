#include "support/fake_ad_network.hpp"

#include <stdexcept>

namespace testing_support {

using namespace platform;

std::shared_ptr<FakeConsentRecord> make_consent(ConsentStatus status, ConsentZone zone) {
    auto r = std::make_shared<FakeConsentRecord>();
    r->status_value = status;
    r->zone_value = zone;
    return r;
}

std::string ad_types_text(unsigned types) {
    static const std::pair<AdType, const char*> names[] = {
        {kInterstitial, "interstitial"}, {kBanner, "banner"},          {kBannerBottom, "banner_bottom"},
        {kBannerLeft, "banner_left"},    {kBannerRight, "banner_right"}, {kBannerView, "banner_view"},
        {kRewardedVideo, "rewarded_video"},
    };
    std::string out;
    for (const auto& [bit, name] : names)
        if (types & bit) out += (out.empty() ? "" : "|") + std::string(name);
    return out.empty() ? "none" : out;
}

namespace {
const char* yes_no(bool b) { return b ? "true" : "false"; }

template <class T>
T& need(const Held<T>& held, const char* what) {
    T* p = held;
    if (!p) throw std::logic_error(std::string("no ") + what + " listener is registered");
    return *p;
}
}  // namespace

// ---- form ----

void FakeConsentForm::load() { m_owner.calls.push_back("form.load"); }
bool FakeConsentForm::is_loaded() const {
    m_owner.calls.push_back("form.is_loaded");
    return loaded;
}
void FakeConsentForm::show_as_dialog() { m_owner.calls.push_back("form.show_as_dialog"); }
void FakeConsentForm::show_as_activity() { m_owner.calls.push_back("form.show_as_activity"); }

// ---- consent manager ----

void FakeConsentManager::request_consent_info(const std::string& app_key, ConsentInfoListener* listener) {
    m_owner.calls.push_back("consent.request " + app_key);
    info_listener = listener;
}
Tristate FakeConsentManager::should_show_consent_dialog() const {
    m_owner.calls.push_back("consent.should_show");
    return should_show;
}
ConsentZone FakeConsentManager::consent_zone() const {
    m_owner.calls.push_back("consent.zone");
    return zone;
}
ConsentStatus FakeConsentManager::consent_status() const {
    m_owner.calls.push_back("consent.status");
    return status;
}
ConsentRecordPtr FakeConsentManager::consent() const {
    m_owner.calls.push_back("consent.consent");
    return record;
}
std::shared_ptr<ConsentForm> FakeConsentManager::build_form(ConsentFormListener* listener) {
    m_owner.calls.push_back("form.build");
    form_listener = listener;
    if (!can_build_form) return nullptr;
    form = std::make_shared<FakeConsentForm>(m_owner);
    return form;
}
void FakeConsentManager::set_custom_vendor(const Vendor& v) {
    m_owner.calls.push_back("consent.set_custom_vendor " + v.bundle);
    vendor = v;
}
std::optional<Vendor> FakeConsentManager::custom_vendor(const std::string& bundle) const {
    m_owner.calls.push_back("consent.custom_vendor " + bundle);
    if (vendor && vendor->bundle == bundle) return vendor;
    return std::nullopt;
}

// ---- ad network ----

FakeAdNetwork::FakeAdNetwork() : consent(*this) {}

std::vector<std::string> FakeAdNetwork::calls_starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

int FakeAdNetwork::index_of(const std::string& prefix) const {
    for (std::size_t i = 0; i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

int FakeAdNetwork::count(const std::string& prefix) const {
    return static_cast<int>(calls_starting(prefix).size());
}

BannerListener& FakeAdNetwork::banner_events() const { return need(banner_listener, "banner"); }
InterstitialListener& FakeAdNetwork::interstitial_events() const {
    return need(interstitial_listener, "interstitial");
}
RewardedVideoListener& FakeAdNetwork::rewarded_events() const { return need(rewarded_listener, "rewarded-video"); }
PermissionListener& FakeAdNetwork::permission_events() const { return need(permission_listener, "permission"); }
ConsentInfoListener& FakeAdNetwork::consent_info_events() const {
    return need(consent.info_listener, "consent information");
}
ConsentFormListener& FakeAdNetwork::consent_form_events() const {
    return need(consent.form_listener, "consent form");
}

ConsentManager& FakeAdNetwork::consent_manager() {
    calls.push_back("consent_manager");
    return consent;
}
void FakeAdNetwork::set(Setting setting, bool value) {
    calls.push_back(std::string("set ") + to_string(setting) + "=" + yes_no(value));
}
void FakeAdNetwork::start(const std::string& app_key, unsigned ad_types, bool consent_flag) {
    calls.push_back("start " + app_key + " " + ad_types_text(ad_types) + " consent=" + yes_no(consent_flag));
}
void FakeAdNetwork::start(const std::string& app_key, unsigned ad_types, ConsentRecordPtr record) {
    calls.push_back("start " + app_key + " " + ad_types_text(ad_types) + " record=" +
                    (record ? to_string(record->status()) : "none"));
}
void FakeAdNetwork::set_banner_listener(BannerListener* l) {
    calls.push_back(std::string("listener banner") + (l ? "" : " none"));
    banner_listener = l;
}
void FakeAdNetwork::set_interstitial_listener(InterstitialListener* l) {
    calls.push_back(std::string("listener interstitial") + (l ? "" : " none"));
    interstitial_listener = l;
}
void FakeAdNetwork::set_rewarded_video_listener(RewardedVideoListener* l) {
    calls.push_back(std::string("listener rewarded_video") + (l ? "" : " none"));
    rewarded_listener = l;
}
void FakeAdNetwork::cache(AdType type) { calls.push_back("cache " + ad_types_text(type)); }
bool FakeAdNetwork::is_loaded(AdType type) const {
    calls.push_back("is_loaded " + ad_types_text(type));
    auto it = loaded_answer.find(type);
    return it != loaded_answer.end() && it->second;
}
bool FakeAdNetwork::can_show(AdType type, const std::string& placement) const {
    calls.push_back("can_show " + ad_types_text(type) + " " + placement);
    auto it = can_show_answer.find(type);
    return it != can_show_answer.end() && it->second;
}
bool FakeAdNetwork::show(AdType type, const std::string& placement) {
    calls.push_back("show " + ad_types_text(type) + " " + placement);
    return show_answer;
}
void FakeAdNetwork::hide(AdType type) { calls.push_back("hide " + ad_types_text(type)); }
void FakeAdNetwork::destroy(AdType type) { calls.push_back("destroy " + ad_types_text(type)); }
void FakeAdNetwork::show_banner_view(int y, const std::string& placement) {
    calls.push_back("show_banner_view " + std::to_string(y) + " " + placement);
}
void FakeAdNetwork::request_permissions(PermissionListener* l) {
    calls.push_back("request_permissions");
    permission_listener = l;
}

}  // namespace testing_support
