/*
 * Plays the consent tool: it delivers consent information after a delay, shows a form as the modal
 * dialog and turns the user's answer into a record, a TC string and a stored file. The usual order
 * is request, form load, show, answer; the state from `deliver_info` and `answer` decides whether
 * a dialog is still needed. The app owns the forms, which reach the tool through weak pointers, so
 * either may go first. An answer can also come from the stored file, when the information arrives
 * or when another tab wrote it.
 */
#include "platform/local_ads/local_consent.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>

#include "engine/log.hpp"
#include "platform/local_ads/consent_store.hpp"
#include "platform/local_ads/tcf_string.hpp"

namespace platform::local_ads {
namespace {

// A recorded answer is asked for again once it is older than 13 months.
constexpr std::int64_t kRecordLifetimeSeconds = 13 * 30.44 * 24 * 3600;

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}
// The vendors the network works with (global vendor list ids).
const std::vector<int> kVendors = {1, 2, 4, 6, 8, 10};

// An unchanging snapshot of one state of consent. A new answer makes a new record, so one the app
// already holds keeps its old values.
class LocalConsentRecord : public ConsentRecord {
public:
    LocalConsentRecord(ConsentStatus status, ConsentZone zone, std::string iab,
                       std::map<std::string, Tristate> vendors)
        : m_status(status), m_zone(zone), m_iab(std::move(iab)), m_vendors(std::move(vendors)) {}
    ConsentStatus status() const override { return m_status; }
    ConsentZone zone() const override { return m_zone; }
    std::string iab_consent_string() const override { return m_iab; }
    Tristate has_consent_for_vendor(const std::string& bundle) const override {
        auto it = m_vendors.find(bundle);
        // Vendors registered after the record was made are not in the map and read as Unknown, as
        // do bundles never registered.
        return it == m_vendors.end() ? Tristate::Unknown : it->second;
    }

private:
    ConsentStatus m_status;
    ConsentZone m_zone;
    std::string m_iab;
    std::map<std::string, Tristate> m_vendors;
};

const char* failure_reason(int code) {
    switch (code) {
        case 0: return "consent information request failed for an unknown reason";
        case 1: return "the consent service sent an answer that could not be read";
        case 2: return "the consent service could not be reached";
        case 3: return "consent information was asked for in a way the service does not accept";
        default: return "consent information request failed";
    }
}

}  // namespace

// A form loads once per `load`, is shown once per load, and outlives the network harmlessly.
class LocalConsentForm : public ConsentForm, public std::enable_shared_from_this<LocalConsentForm> {
public:
    // The tool pointer expires with the network; from then on load and show return without doing
    // anything, and without an event.
    LocalConsentForm(std::weak_ptr<LocalConsent> tool, ConsentFormListener* listener) : m_tool(std::move(tool)) {
        this->listener.set(listener);
    }

    void load() override {
        auto tool = m_tool.lock();
        // A second load while one is in flight is ignored, so the listener hears one result for
        // both calls.
        if (!tool || m_loading) return;
        m_loading = true;
        // The task holds the form weakly: a load in flight does not keep alive a form the app has
        // let go.
        std::weak_ptr<LocalConsentForm> weak = weak_from_this();
        const bool ok = tool->core().options.form_ok;
        tool->core().later(tool->core().options.load_seconds, [weak, ok] {
            auto form = weak.lock();
            if (!form) return;
            form->m_loading = false;
            if (ok) {
                form->m_loaded = true;
                form->listener.emit(&ConsentFormListener::on_consent_form_loaded);
            } else {
                form->listener.emit(&ConsentFormListener::on_consent_form_failed,
                                    ConsentFailure{"the consent form could not be loaded", 1});
            }
        });
    }
    bool is_loaded() const override { return m_loaded; }
    void show_as_dialog() override { show(false); }
    void show_as_activity() override { show(true); }

    // Posts `event` of this form's listener, if the form is still there when it is delivered.
    template <class... P, class... A>
    void notify(AdCore& core, void (ConsentFormListener::*event)(P...), A... args) {
        std::weak_ptr<LocalConsentForm> weak = weak_from_this();
        // The arguments are copied into the task because it runs after the caller has returned.
        // The form is held weakly, so an event for a form nobody owns any more is dropped.
        core.notify([weak, event, args...] {
            if (auto form = weak.lock()) form->listener.emit(event, args...);
        });
    }

    ListenerSlot<ConsentFormListener> listener;

private:
    void show(bool activity) {
        auto tool = m_tool.lock();
        if (!tool) return;
        // `shared_from_this` needs a form owned by a shared_ptr, which `build_form` provides. An
        // empty reason means that the dialog is now up.
        std::string why = m_loaded ? tool->open_dialog(shared_from_this(), activity) : "the consent form is not loaded";
        if (!why.empty()) {
            notify(tool->core(), &ConsentFormListener::on_consent_form_failed, ConsentFailure{std::move(why), 3});
            return;
        }
        // Reached only on success: a form refused because another screen was up stays loaded and
        // can be shown later without a new load.
        m_loaded = false;  // a form is shown once; load it again to show it again
        notify(tool->core(), &ConsentFormListener::on_consent_form_opened);
    }

    std::weak_ptr<LocalConsent> m_tool;
    bool m_loading = false;
    bool m_loaded = false;
};

void LocalConsent::request_consent_info(const std::string& app_key, ConsentInfoListener* listener) {
    m_info_listener.set(listener);
    // Without a kept record the file goes before the answer is read in `deliver_info`, so an
    // earlier run's answer is not found. A file that does not exist is no error here.
    if (!m_core.options.keep_consent_record) {
        std::error_code ignored;
        std::filesystem::remove(consent_store_path(m_core.data_dir()), ignored);
    }
    if (app_key.empty()) engine::log_info("Ad network: consent information asked for without an application key");
    // Capturing `this` is enough: the core drops the task once the network is gone, and the
    // outcome is chosen only when the task runs.
    m_core.later(m_core.options.load_seconds, [this] { deliver_info(); });
}

void LocalConsent::deliver_info() {
    const AdOptions& o = m_core.options;
    switch (o.consent_request) {
        case ConsentRequestOutcome::Ok: {
            // Set before the event, so a listener that asks for the zone or for the need of a
            // dialog from inside it gets the real values.
            m_info_arrived = true;
            // A stored answer that still holds counts as given in this run, and the app is told
            // that no dialog is needed.
            if (auto kept = kept_answer()) {
                m_answered = true;
                m_record = record_of(*kept);
            } else {
                // Where no consent zone applies nobody has to be asked, so the status is
                // Personalized at once. In any other zone it stays Unknown until the user answers.
                const ConsentStatus status = o.zone == ConsentZone::None ? ConsentStatus::Personalized
                                                                         : ConsentStatus::Unknown;
                m_record = std::make_shared<LocalConsentRecord>(status, o.zone, "", std::map<std::string, Tristate>{});
            }
            m_info_listener.emit(&ConsentInfoListener::on_consent_info_updated, m_record);
            break;
        }
        case ConsentRequestOutcome::Fail: {
            const ConsentFailure failure{failure_reason(o.consent_fail_code), o.consent_fail_code};
            // The failure lives on this stack frame: the listener may read it during the call but
            // must not keep the pointer.
            m_info_listener.emit(&ConsentInfoListener::on_consent_info_failed, &failure);
            break;
        }
        case ConsentRequestOutcome::FailEmpty:
            // A failure with no details: the listener gets a null pointer and has to cope with it.
            m_info_listener.emit(&ConsentInfoListener::on_consent_info_failed, nullptr);
            break;
    }
}

// In the GDPR zone with no kept answer this goes from Unknown, before the information arrives, to
// True, and to False once the user has answered. An unknown zone stays Unknown even after the
// information.
Tristate LocalConsent::should_show_consent_dialog() const {
    if (!m_info_arrived) return Tristate::Unknown;
    if (m_answered) return Tristate::False;
    switch (m_core.options.zone) {
        case ConsentZone::Gdpr:
        case ConsentZone::Ccpa: return Tristate::True;
        case ConsentZone::None: return Tristate::False;
        default: return Tristate::Unknown;
    }
}

ConsentZone LocalConsent::consent_zone() const { return m_info_arrived ? m_core.options.zone : ConsentZone::Unknown; }

// There is no record until the information has arrived or a dialog was answered.
ConsentStatus LocalConsent::consent_status() const { return m_record ? m_record->status() : ConsentStatus::Unknown; }

std::shared_ptr<ConsentForm> LocalConsent::build_form(ConsentFormListener* listener) {
    // The watch shares the network's lifetime token and does not own the tool.
    return std::make_shared<LocalConsentForm>(m_core.watch(this), listener);
}

// The bundle is the key: a second vendor with the same one replaces the first in place. Existing
// records do not change; the vendor enters the next one made.
void LocalConsent::set_custom_vendor(const Vendor& vendor) {
    auto it = std::find_if(m_vendors.begin(), m_vendors.end(), [&](const Vendor& v) { return v.bundle == vendor.bundle; });
    if (it != m_vendors.end()) *it = vendor;
    else m_vendors.push_back(vendor);
}

std::optional<Vendor> LocalConsent::custom_vendor(const std::string& bundle) const {
    for (const auto& v : m_vendors)
        if (v.bundle == bundle) return v;
    return std::nullopt;
}

// Returns the reason for a refusal, which the form passes on as its failure event, and changes
// nothing in that case.
std::string LocalConsent::open_dialog(std::shared_ptr<LocalConsentForm> form, bool as_activity) {
    if (m_core.screen != AdScreen::None) return "another screen of the ad network is up";
    m_core.screen = AdScreen::ConsentDialog;
    // Shared ownership keeps the form alive while its dialog is up, even if the app lets go of it;
    // `answer` and `adopt_kept_answer` rely on it being there.
    m_dialog_form = std::move(form);
    m_dialog_as_activity = as_activity;
    m_dialog_tc = tc_string(Signals::Disclosed, unix_now());
    m_core.changed();
    return "";
}

std::string LocalConsent::answer(bool accepted) {
    if (m_core.screen != AdScreen::ConsentDialog) return "no consent dialog is on screen";
    // Takes the form out of the tool but keeps it alive until its closed event is posted. After
    // that only the app's own reference lets the event arrive.
    auto form = std::exchange(m_dialog_form, nullptr);
    m_dialog_tc.clear();
    m_core.screen = AdScreen::None;
    m_answered = true;
    StoredConsent answer;
    answer.accepted = accepted;
    answer.answered_at = unix_now();
    answer.zone = m_core.options.zone;
    answer.cmp_id = kConsentTool.cmp_id;
    answer.policy_version = kConsentTool.policy_version;
    // Uses the time stored in `answered_at` instead of reading the clock again, so the file and
    // the string are dated from the same moment.
    answer.tc_string = tc_string(accepted ? Signals::Consented : Signals::Refused, answer.answered_at);
    m_record = record_of(answer);
    // A failed write is only logged: the record is already set, so the answer holds for this run
    // but may not be found in the next.
    if (!write_stored_consent(consent_store_path(m_core.data_dir()), answer))
        engine::log_info("Ad network: the consent answer could not be kept in " + m_core.data_dir());
    m_core.changed();
    form->notify(m_core, &ConsentFormListener::on_consent_form_closed, m_record);
    return "";
}

void LocalConsent::adopt_kept_answer() {
    if (!m_info_arrived) return;  // the information, when it arrives, reads the record itself
    const auto kept = kept_answer();
    // With no valid answer in the file, the current record and a dialog on screen stay as they
    // are.
    if (!kept) return;
    m_answered = true;
    m_record = record_of(*kept);
    engine::log_info(std::string("Ad network: consent ") + to_string(m_record->status()) + ", as answered in another tab");
    m_core.changed();
    // Without a dialog the app gets no event; it sees the new status when it next asks.
    if (m_core.screen != AdScreen::ConsentDialog) return;
    auto form = std::exchange(m_dialog_form, nullptr);
    m_dialog_tc.clear();
    m_core.screen = AdScreen::None;
    // The form closes as if answered here, with the adopted record in the event.
    form->notify(m_core, &ConsentFormListener::on_consent_form_closed, m_record);
}

// Takes the first two letters in upper case: "de_DE" gives "DE". An empty, one-character or
// non-letter start gives "EN". The casts matter because the character functions are undefined for
// negative char values.
std::string LocalConsent::consent_language() const {
    const std::string lang = m_core.system_language();
    if (lang.size() >= 2 && std::isalpha(static_cast<unsigned char>(lang[0])) &&
        std::isalpha(static_cast<unsigned char>(lang[1])))
        return {static_cast<char>(std::toupper(static_cast<unsigned char>(lang[0]))),
                static_cast<char>(std::toupper(static_cast<unsigned char>(lang[1])))};
    return "EN";
}

// Reads the file anew on each call, which is how an answer from another tab is noticed. The age
// limit comes to 13 * 30.44, about 395.7 days. A record that fails a check is ignored, not
// deleted.
std::optional<StoredConsent> LocalConsent::kept_answer() const {
    auto kept = read_stored_consent(consent_store_path(m_core.data_dir()));
    // Asked again when the answer has expired, the policy changed, or the user is in another zone.
    // A record dated outside the tool's life (a clock that was wrong when it was written) also.
    if (!kept || kept->policy_version != kConsentTool.policy_version || kept->cmp_id != kConsentTool.cmp_id ||
        kept->zone != m_core.options.zone || !answer_is_current(*kept, unix_now(), kRecordLifetimeSeconds))
        return std::nullopt;
    return kept;
}

ConsentRecordPtr LocalConsent::record_of(const StoredConsent& answer) const {
    std::map<std::string, Tristate> answers;
    // One yes or no stands for every registered vendor; with none registered, the map is empty and
    // each lookup gives Unknown.
    for (const auto& v : m_vendors) answers[v.bundle] = answer.accepted ? Tristate::True : Tristate::False;
    return std::make_shared<LocalConsentRecord>(
        answer.accepted ? ConsentStatus::Personalized : ConsentStatus::NonPersonalized, answer.zone, answer.tc_string,
        std::move(answers));
}

// Builds the string for one of three states. Disclosed carries legitimate interest only, Consented
// adds the consents to it, and Refused has neither; the disclosed vendors are listed in all three.
std::string LocalConsent::tc_string(Signals signals, std::int64_t unix_seconds) const {
    TcfFields f;
    // Both dates are equal because each string is built from scratch and never edited later.
    f.created = f.last_updated = day_deciseconds(unix_seconds);
    f.cmp_id = kConsentTool.cmp_id;
    f.cmp_version = kConsentTool.cmp_version;
    f.consent_screen = 1;
    f.consent_language = consent_language();
    f.vendor_list_version = kConsentTool.vendor_list_version;
    f.policy_version = kConsentTool.policy_version;
    f.service_specific = true;
    f.disclosed_vendors = kVendors;
    if (signals != Signals::Refused) {
        // Legitimate interest may not stand in for consent to purposes 1 and 3 to 6. While the
        // dialog is up, its transparency is established and nothing is consented to yet.
        f.purposes_li_transparency = {2, 7, 8, 9, 10, 11};
        f.vendor_legitimate_interests = kVendors;
    }
    if (signals == Signals::Consented) {
        f.special_feature_opt_ins = {1, 2};
        f.purposes_consent = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        f.vendor_consents = kVendors;
    }
    return encode_tc_string(f);
}

}  // namespace platform::local_ads
