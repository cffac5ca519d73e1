#pragma once
// The local ad network's own consent tool: consent information per the options' zone, the forms
// it builds, the dialog on screen and the record an answer writes (with its TC string).
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ad_network.hpp"
#include "platform/local_ads/consent_store.hpp"
#include "platform/local_ads/local_ad_core.hpp"

namespace platform::local_ads {

// The tool's identity, in the TC strings it writes and to the page's scripts that ask for it.
struct ConsentToolIdentity {
    int cmp_id, cmp_version, vendor_list_version, policy_version;
};
// CMP ids start at 2; the local tool takes the last of the 12-bit range.
inline constexpr ConsentToolIdentity kConsentTool{4095, 1, 120, 4};

class LocalConsentForm;

class LocalConsent : public ConsentManager {
public:
    explicit LocalConsent(AdCore& core) : m_core(core) {}

    void request_consent_info(const std::string& app_key, ConsentInfoListener* listener) override;
    Tristate should_show_consent_dialog() const override;
    ConsentZone consent_zone() const override;
    ConsentStatus consent_status() const override;
    ConsentRecordPtr consent() const override { return m_record; }
    std::shared_ptr<ConsentForm> build_form(ConsentFormListener* listener) override;
    void set_custom_vendor(const Vendor& vendor) override;
    std::optional<Vendor> custom_vendor(const std::string& bundle) const override;

    // The user answers the dialog on screen: "" when done, else why not.
    std::string answer(bool accepted);
    // The kept record changed under the tool (written by another run sharing the storage): a
    // whole, current answer there is the user's latest, and becomes this run's. A dialog on
    // screen closes with it, as if answered here; nothing is written back.
    void adopt_kept_answer();
    // A form asks to be shown: "" when it is up, else why not.
    std::string open_dialog(std::shared_ptr<LocalConsentForm> form, bool as_activity);
    bool dialog_as_activity() const { return m_dialog_as_activity; }
    // While the dialog is up: the TC string of what it discloses (legitimate interests shown,
    // nothing consented to yet). "" otherwise.
    const std::string& dialog_tc_string() const { return m_dialog_tc; }
    AdCore& core() const { return m_core; }

private:
    void deliver_info();
    // The user's earlier answer, kept in private storage, while it still holds.
    std::optional<StoredConsent> kept_answer() const;
    ConsentRecordPtr record_of(const StoredConsent& answer) const;
    enum class Signals { Consented, Refused, Disclosed };
    std::string tc_string(Signals signals, std::int64_t unix_seconds) const;
    std::string consent_language() const;

    AdCore& m_core;
    ListenerSlot<ConsentInfoListener> m_info_listener;
    bool m_info_arrived = false;
    bool m_answered = false;
    ConsentRecordPtr m_record;
    std::vector<Vendor> m_vendors;
    std::shared_ptr<LocalConsentForm> m_dialog_form;       // the form on screen
    bool m_dialog_as_activity = false;
    std::string m_dialog_tc;
};

}  // namespace platform::local_ads
