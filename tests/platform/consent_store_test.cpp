// The kept consent record is outside input: whatever stands under its name (another program's
// file, a FIFO, a device, a record from a clock that was wrong, a hand-edited value) is either a
// whole, plausible answer or no answer, in which case the user is asked again. Reading it never
// blocks, never grows without bound, never overflows.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <thread>

#include "platform/local_ads/consent_store.hpp"
#include "platform/local_ads/tcf_string.hpp"
#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using namespace platform::local_ads;
using testing_support::TempHome;

constexpr std::int64_t kNow = 1800000000;  // 2027-01-15
constexpr std::int64_t kLifetime = 400 * 86400;

std::string tc_string(int cmp_id = 4095, int policy = 4) {
    TcfFields f;
    f.created = f.last_updated = day_deciseconds(kNow);
    f.cmp_id = cmp_id;
    f.policy_version = policy;
    f.purposes_consent = {1, 2};
    f.vendor_consents = {1, 4};
    f.disclosed_vendors = {1, 2, 4};
    return encode_tc_string(f);
}

std::string core_padded() {
    const std::string s = tc_string();
    const auto dot = s.find('.');
    return s.substr(0, dot) + "AAAA" + s.substr(dot);
}

// A record as the tool writes it, with `key` given `value` ("" leaves it out).
std::string record(const std::string& key = "", const std::string& value = "") {
    std::map<std::string, std::string> kv = {
        {"IABTCF_CmpSdkID", "4095"},          {"IABTCF_PolicyVersion", "4"}, {"IABTCF_TCString", tc_string()},
        {"LocalConsent_Zone", "gdpr"},        {"LocalConsent_Accepted", "1"},
        {"LocalConsent_AnsweredAt", std::to_string(kNow - 3600)},
    };
    if (!key.empty()) {
        if (value.empty()) kv.erase(key);
        else kv[key] = value;
    }
    std::string text;
    for (const auto& [k, v] : kv) text += k + "=" + v + "\n";
    return text;
}

TEST(ConsentStore, AWholeRecordIsReadBackAsWritten) {
    TempHome home;
    StoredConsent r;
    r.tc_string = tc_string();
    r.cmp_id = 4095;
    r.policy_version = 4;
    r.zone = platform::ConsentZone::Ccpa;
    r.accepted = true;
    r.answered_at = kNow - 60;
    const std::string path = consent_store_path(home.path().string());
    ASSERT_TRUE(write_stored_consent(path, r));
    const auto back = read_stored_consent(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tc_string, r.tc_string);
    EXPECT_EQ(back->zone, platform::ConsentZone::Ccpa);
    EXPECT_TRUE(back->accepted);
    EXPECT_EQ(back->answered_at, kNow - 60);
}

TEST(ConsentStore, ARecordWithAValueOutOfItsRangeIsNoRecord) {
    struct Case {
        const char* key;
        std::string value;
    };
    const Case cases[] = {
        {"IABTCF_CmpSdkID", "4294971391"},  // 4095 once narrowed to 32 bits
        {"IABTCF_CmpSdkID", "4096"},
        {"IABTCF_CmpSdkID", "-1"},
        {"IABTCF_CmpSdkID", "4094"},  // disagrees with the string
        {"IABTCF_PolicyVersion", "64"},
        {"IABTCF_PolicyVersion", "4294967300"},
        {"IABTCF_PolicyVersion", "5"},
        {"IABTCF_TCString", "%%%%"},
        {"IABTCF_TCString", "CAAAAAAA"},  // version 0
        {"IABTCF_TCString", tc_string().substr(0, 20)},  // ends inside a field
        {"IABTCF_TCString", core_padded()},              // the core runs on past its fields
        {"IABTCF_TCString", tc_string() + ".."},          // an empty segment
        {"IABTCF_TCString", tc_string(4095, 5)},          // says another policy than the record
        {"IABTCF_TCString", ""},
        {"LocalConsent_AnsweredAt", "99999999999999999999"},
        {"LocalConsent_AnsweredAt", "12x"},
        {"LocalConsent_Accepted", "yes"},
    };
    ASSERT_TRUE(parse_stored_consent(record()));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        EXPECT_FALSE(parse_stored_consent(record(c.key, c.value)));
    }
}

TEST(ConsentStore, AnAnswerDatedOutsideTheToolsLifeIsAskedAgain) {
    struct Case {
        std::int64_t answered_at;
        bool current;
    };
    const Case cases[] = {
        {kNow, true},
        {kNow - kLifetime, true},
        {kNow - kLifetime - 1, false},
        {kNow + kClockSlackSeconds, true},  // a clock a little ahead
        {kNow + kClockSlackSeconds + 1, false},
        {kNow + 10LL * 365 * 86400, false},  // a clock that was years ahead once: never expires otherwise
        {kConsentToolBorn - 1, false},
        {INT64_MIN, false},  // now - answered_at overflowed here
        {INT64_MAX, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answered_at);
        StoredConsent r;
        r.answered_at = c.answered_at;
        EXPECT_EQ(answer_is_current(r, kNow, kLifetime), c.current);
    }
}

// `read()` on a thread of its own, waited for `seconds` at most: nothing when it did not finish.
// A read that blocks fails the test at once; its thread is left to the end of the process (a
// std::async future would join it, and the test would hang for its whole timeout).
template <class F>
std::optional<std::invoke_result_t<F>> within_seconds(int seconds, F read) {
    auto done = std::make_shared<std::promise<std::invoke_result_t<F>>>();
    auto result = done->get_future();
    std::thread([done, read] { done->set_value(read()); }).detach();
    if (result.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) return std::nullopt;
    return result.get();
}

// What stands under the record's name may not be a file at all.
TEST(ConsentStore, AKeptFileThatIsNoFileIsNoRecordAndReadingItNeverBlocks) {
    TempHome home;
    const fs::path dir = home.path();
    const std::string good = record();
    home.write("good", good);
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir / "zero");
    fs::create_symlink(dir / "good", dir / "link_to_good");
    fs::create_directory(dir / "folder");
    // A whole record padded one byte past the cap: only the cap refuses it.
    home.write("large", good + std::string(kKeptFileCap + 1 - good.size(), '#'));
    home.write("at_cap", good + std::string(kKeptFileCap - good.size(), '#'));

    struct Case {
        const char* name;
        bool read;
    };
    const Case cases[] = {{"good", true},  {"fifo", false},   {"zero", false},   {"link_to_good", true},
                          {"folder", false}, {"large", false}, {"at_cap", true}, {"missing", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        const auto text = within_seconds(5, [path] { return read_kept_file(path, kKeptFileCap); });
        ASSERT_TRUE(text) << "the read blocked";
        EXPECT_EQ(text->has_value(), c.read);
        const auto record = within_seconds(5, [path] { return read_stored_consent(path).has_value(); });
        ASSERT_TRUE(record) << "the read blocked";
        EXPECT_EQ(*record, c.read);
    }
}

// The decoder reads back what the encoder writes (a published string, and the IAB's own
// library, check both against the format).
TEST(TcString, DecodesWhatTheEncoderWrites) {
    TcfFields f;
    f.created = 16000000000;
    f.last_updated = 16000864000;
    f.cmp_id = 300;
    f.cmp_version = 7;
    f.consent_screen = 3;
    f.consent_language = "PT";
    f.vendor_list_version = 120;
    f.policy_version = 4;
    f.special_feature_opt_ins = {1, 12};
    f.purposes_consent = {1, 3, 24};
    f.purposes_li_transparency = {2};
    f.publisher_cc = "BR";
    f.vendor_consents = {1, 2, 700};
    f.vendor_legitimate_interests = {};
    f.disclosed_vendors = {5, 9};
    const auto d = decode_tc_string(encode_tc_string(f));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->created, f.created);
    EXPECT_EQ(d->last_updated, f.last_updated);
    EXPECT_EQ(d->cmp_id, 300);
    EXPECT_EQ(d->cmp_version, 7);
    EXPECT_EQ(d->consent_language, "PT");
    EXPECT_EQ(d->publisher_cc, "BR");
    EXPECT_EQ(d->special_feature_opt_ins, f.special_feature_opt_ins);
    EXPECT_EQ(d->purposes_consent, f.purposes_consent);
    EXPECT_EQ(d->vendor_consents, f.vendor_consents);
    EXPECT_TRUE(d->vendor_legitimate_interests.empty());
    EXPECT_EQ(d->disclosed_vendors, f.disclosed_vendors);

}

}  // namespace
