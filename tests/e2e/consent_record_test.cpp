// The user's consent answer outlives the run, as a phone's consent tool keeps it: the next start
// asks nothing and starts the ads with that answer, until the answer expires or is forgotten.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "platform/local_ads/consent_store.hpp"
#include "platform/local_ads/tcf_string.hpp"
#include "support/program.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::run_packdeck;
using testing_support::TempHome;

const std::string kAnswer = R"(wait 10.3
wait 2
consent reject
wait 15.1
expect panel s2
expect log "Ad network: started for interstitial, banner, rewarded video, consent NON_PERSONALIZED"
)";
// With an answer kept, the menu follows 14 s after the start at once, with no dialog.
const std::string kKept = R"(wait 10.3
wait 2
expect no-log "Consent form"
expect log "Ad network: started for interstitial, banner, rewarded video, consent NON_PERSONALIZED"
wait 13.5
expect panel s2
)";
const std::string kAskedAgain = R"(wait 10.3
wait 2
consent accept
wait 15.1
expect panel s2
expect log "consent PERSONALIZED"
)";

fs::path record_of(const TempHome& home) {
    return home.path() / "data" / "com.packdeck.blockraiders" / "IABTCF_consent.txt";
}

int run(const TempHome& home, const std::string& name, const std::string& script, const std::string& ads = "consent=gdpr") {
    const auto file = home.write(name, script);
    auto r = run_packdeck(home, {"--headless", "--ads", ads + ",interstitial=nofill", "--script", file.string()});
    EXPECT_EQ(r.exit_code, 0) << name << "\n" << r.output;
    return r.exit_code;
}

TEST(ConsentRecord, ARefusalIsKeptForTheNextRun) {
    TempHome home;
    ASSERT_EQ(run(home, "answer.script", kAnswer), 0);
    const std::string kept = read_file(record_of(home));
    EXPECT_NE(kept.find("IABTCF_TCString="), std::string::npos) << kept;
    EXPECT_NE(kept.find("IABTCF_gdprApplies=1"), std::string::npos) << kept;
    run(home, "kept.script", kKept);
    run(home, "kept-again.script", kKept);
}

TEST(ConsentRecord, ItIsAskedForAgainWhenForgottenExpiredOrFromAnotherZone) {
    TempHome home;
    ASSERT_EQ(run(home, "answer.script", kAnswer), 0);
    // The knob forgets it.
    run(home, "forgotten.script", kAskedAgain, "consent=gdpr,consent-record=forget");
    // Deleting the file forgets it.
    fs::remove(record_of(home));
    run(home, "deleted.script", kAskedAgain);
    // Another zone asks its own question.
    run(home, "ccpa.script", kAskedAgain, "consent=ccpa");
    // An answer older than 13 months has expired.
    std::string text = read_file(record_of(home));
    const auto at = text.find("LocalConsent_AnsweredAt=");
    ASSERT_NE(at, std::string::npos);
    text = text.substr(0, at) + "LocalConsent_AnsweredAt=1600000000\n";
    std::ofstream(record_of(home)) << text;
    run(home, "expired.script", kAskedAgain, "consent=ccpa");
}

// The kept answer holds only under the terms it was given for: the same consent tool, the same
// policy version, within 13 months. A record answered now, then edited as a record of those other
// terms would be: the key, and the kept TC string decoded, given the same field and encoded again,
// so the record is whole and only the terms rule can refuse it.
TEST(ConsentRecord, ItHoldsOnlyUnderTheSameTermsForThirteenMonths) {
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch()).count();
    const std::int64_t month = 30.44 * 24 * 3600;
    using platform::local_ads::TcfFields;
    struct Case {
        const char* what;
        const char* key;
        std::string value;
        std::function<void(TcfFields&)> in_string;  // the same change in the TC string, if it holds the field
        bool kept;
    };
    const std::vector<Case> cases = {
        {"12.5 months old", "LocalConsent_AnsweredAt", std::to_string(now - month * 25 / 2), nullptr, true},
        {"13.5 months old", "LocalConsent_AnsweredAt", std::to_string(now - month * 27 / 2), nullptr, false},
        {"the same terms, written again", "IABTCF_PolicyVersion", "4", [](TcfFields& f) { f.policy_version = 4; }, true},
        {"another policy version", "IABTCF_PolicyVersion", "3", [](TcfFields& f) { f.policy_version = 3; }, false},
        {"another consent tool", "IABTCF_CmpSdkID", "4094", [](TcfFields& f) { f.cmp_id = 4094; }, false},
    };
    const auto set = [](std::string& text, const std::string& key, const std::string& value) {
        const auto at = text.find(key + "=");
        ASSERT_NE(at, std::string::npos) << text;
        const auto end = text.find('\n', at);
        text.replace(at, end - at, key + "=" + value);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempHome home;
        ASSERT_EQ(run(home, "answer.script", kAnswer), 0);
        std::string text = read_file(record_of(home));
        set(text, c.key, c.value);
        if (c.in_string) {
            const auto at = text.find("IABTCF_TCString=") + 16;
            const std::string kept = text.substr(at, text.find('\n', at) - at);
            auto fields = platform::local_ads::decode_tc_string(kept);
            ASSERT_TRUE(fields) << kept;
            c.in_string(*fields);
            set(text, "IABTCF_TCString", platform::local_ads::encode_tc_string(*fields));
            ASSERT_TRUE(platform::local_ads::parse_stored_consent(text)) << "the edited record is whole\n" << text;
        }
        std::ofstream(record_of(home)) << text;
        run(home, "next.script", c.kept ? kKept : kAskedAgain);
    }
}

// What stands under the record's name is asked about again when it is no plausible record: one
// dated in the future, one whose string is no TC string, a FIFO (which once held the start-up), a
// link to an endless device (which once grew memory until allocation failed).
TEST(ConsentRecord, ARecordThatCannotBeTrustedIsAskedForAgain) {
    TempHome home;
    ASSERT_EQ(run(home, "answer.script", kAnswer), 0);
    const std::string good = read_file(record_of(home));
    const auto with = [&](const std::string& key, const std::string& value) {
        const auto at = good.find(key + "=");
        const auto end = good.find('\n', at);
        return good.substr(0, at) + key + "=" + value + good.substr(end);
    };
    struct Case {
        const char* what;
        std::function<void()> plant;
    };
    const Case cases[] = {
        {"dated in ten years",
         [&] {
             std::ofstream(record_of(home)) << with("LocalConsent_AnsweredAt",
                                                   std::to_string(std::time(nullptr) + 10LL * 365 * 86400));
         }},
        {"dated before any time", [&] { std::ofstream(record_of(home)) << with("LocalConsent_AnsweredAt", "-9223372036854775808"); }},
        {"its id narrowed", [&] { std::ofstream(record_of(home)) << with("IABTCF_CmpSdkID", "4294971391"); }},
        {"no TC string", [&] { std::ofstream(record_of(home)) << with("IABTCF_TCString", "%%%%"); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(record_of(home).c_str(), 0600), 0); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", record_of(home)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(record_of(home));
        c.plant();
        run(home, "asked.script", kAskedAgain);
    }
    fs::remove(record_of(home));
    std::ofstream(record_of(home)) << good;
    run(home, "kept.script", kKept);
}

}  // namespace
