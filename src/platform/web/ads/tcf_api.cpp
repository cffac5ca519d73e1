#include "platform/web/ads/tcf_api.hpp"

#include <nlohmann/json.hpp>

#include "platform/local_ads/local_consent.hpp"
#include "platform/local_ads/tcf_string.hpp"
#include "platform/web/browser.hpp"

namespace platform::web {
namespace {

using platform::local_ads::kConsentTool;

// {"1": true, ...} for the ids set, as the page API lists consents.
nlohmann::json id_map(const std::vector<int>& ids) {
    nlohmann::json out = nlohmann::json::object();
    for (int id : ids) out[std::to_string(id)] = true;
    return out;
}

// The TC data of a string: the string and its fields.
nlohmann::json tc_data(const std::string& tc, const char* event_status) {
    nlohmann::json j;
    j["tcString"] = tc;
    j["gdprApplies"] = true;
    j["eventStatus"] = event_status;
    j["cmpStatus"] = "loaded";
    const auto fields = platform::local_ads::decode_tc_string(tc);
    if (!fields) return j;
    j["tcfPolicyVersion"] = fields->policy_version;
    j["cmpId"] = fields->cmp_id;
    j["cmpVersion"] = fields->cmp_version;
    j["isServiceSpecific"] = fields->service_specific;
    // The API's name for the flag the string's version 2.2 calls non-standard texts.
    j["useNonStandardStacks"] = fields->use_non_standard_texts;
    j["useNonStandardTexts"] = fields->use_non_standard_texts;
    j["publisherCC"] = fields->publisher_cc;
    j["purposeOneTreatment"] = fields->purpose_one_treatment;
    j["purpose"] = {{"consents", id_map(fields->purposes_consent)},
                    {"legitimateInterests", id_map(fields->purposes_li_transparency)}};
    j["vendor"] = {{"consents", id_map(fields->vendor_consents)},
                   {"legitimateInterests", id_map(fields->vendor_legitimate_interests)}};
    j["specialFeatureOptins"] = id_map(fields->special_feature_opt_ins);
    // The strings carry no publisher segment: nothing consented to or restricted for the publisher.
    const auto none = nlohmann::json::object();
    j["publisher"] = {{"consents", none},
                      {"legitimateInterests", none},
                      {"customPurpose", {{"consents", none}, {"legitimateInterests", none}}},
                      {"restrictions", none}};
    return j;
}

}  // namespace

void TcfPublisher::publish(platform::local_ads::LocalAdNetwork& ads) {
    ConsentRecordPtr record = ads.consent_manager().consent();
    std::string dialog_tc = ads.consent_dialog_tc_string();
    // The network started with no consent information: the request for it failed.
    const bool failed = !record && ads.started();
    if (m_started && record == m_record && dialog_tc == m_dialog_tc && failed == m_failed) return;
    m_started = true;
    packdeck_js_tcf_update(state_json(record.get(), dialog_tc, failed).c_str());
    m_record = std::move(record);
    m_dialog_tc = std::move(dialog_tc);
    m_failed = failed;
}

std::string TcfPublisher::state_json(const ConsentRecord* record, const std::string& dialog_tc, bool failed) {
    nlohmann::json ping = {{"cmpLoaded", true},
                           {"cmpStatus", failed ? "error" : "loaded"},
                           {"displayStatus", "hidden"},
                           {"apiVersion", "2.2"},
                           {"cmpId", kConsentTool.cmp_id},
                           {"cmpVersion", kConsentTool.cmp_version},
                           {"gvlVersion", kConsentTool.vendor_list_version},
                           {"tcfPolicyVersion", kConsentTool.policy_version}};
    nlohmann::json tc = nullptr;
    if (!record) {
        // Whether GDPR applies is not known yet; after a failure it never will be.
    } else if (record->zone() != ConsentZone::Gdpr) {
        // No TCF dialog shows here (another zone's may); the data says only that GDPR does not apply.
        ping["gdprApplies"] = false;
        ping["displayStatus"] = "disabled";
        tc = {{"gdprApplies", false},
              {"tcfPolicyVersion", kConsentTool.policy_version},
              {"cmpId", kConsentTool.cmp_id},
              {"cmpVersion", kConsentTool.cmp_version}};
    } else {
        ping["gdprApplies"] = true;
        const std::string answer = record->iab_consent_string();
        if (!dialog_tc.empty()) {
            m_user_answers = true;
            ping["displayStatus"] = "visible";
            tc = tc_data(dialog_tc, "cmpuishown");
        } else if (answer.empty()) {
            m_user_answers = true;  // no answer yet: the dialog is to come
        } else {
            // A kept answer needs no dialog; one given in this visit has closed it.
            ping["displayStatus"] = m_user_answers ? "hidden" : "disabled";
            tc = tc_data(answer, m_user_answers ? "useractioncomplete" : "tcloaded");
        }
    }
    return nlohmann::json{{"ping", ping}, {"tcData", tc}}.dump();
}

}  // namespace platform::web
