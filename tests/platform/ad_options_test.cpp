#include <gtest/gtest.h>

#include "platform/local_ads/ad_options.hpp"

namespace {

using namespace platform::local_ads;
using platform::ConsentZone;

TEST(AdOptions, DefaultsReachTheMenuWithoutAnswers) {
    const AdOptions o = parse_ad_options("");
    EXPECT_EQ(o.zone, ConsentZone::None);
    EXPECT_EQ(o.consent_request, ConsentRequestOutcome::Ok);
    EXPECT_TRUE(o.form_ok);
    EXPECT_EQ(o.interstitial, Fill::Fill);
    EXPECT_EQ(o.rewarded, Fill::Fill);
    EXPECT_EQ(o.banner, Fill::Fill);
}

TEST(AdOptions, GoodLists) {
    struct Case {
        const char* list;
        void (*check)(const AdOptions&);
    };
    const Case cases[] = {
        {"consent=gdpr", [](const AdOptions& o) { EXPECT_EQ(o.zone, ConsentZone::Gdpr); }},
        {"consent=ccpa", [](const AdOptions& o) { EXPECT_EQ(o.zone, ConsentZone::Ccpa); }},
        {"consent=unknown", [](const AdOptions& o) { EXPECT_EQ(o.zone, ConsentZone::Unknown); }},
        {"consent-request=fail:2",
         [](const AdOptions& o) {
             EXPECT_EQ(o.consent_request, ConsentRequestOutcome::Fail);
             EXPECT_EQ(o.consent_fail_code, 2);
         }},
        {"consent-request=fail:7", [](const AdOptions& o) { EXPECT_EQ(o.consent_fail_code, 7); }},
        {"consent-request=fail-empty",
         [](const AdOptions& o) { EXPECT_EQ(o.consent_request, ConsentRequestOutcome::FailEmpty); }},
        {"consent=gdpr,form=fail",
         [](const AdOptions& o) {
             EXPECT_EQ(o.zone, ConsentZone::Gdpr);
             EXPECT_FALSE(o.form_ok);
         }},
        {" interstitial = nofill , rewarded=showfail,banner=nofill",
         [](const AdOptions& o) {
             EXPECT_EQ(o.interstitial, Fill::NoFill);
             EXPECT_EQ(o.rewarded, Fill::ShowFail);
             EXPECT_EQ(o.banner, Fill::NoFill);
         }},
        {"load-seconds=0,video-seconds=2.5,interstitial-seconds=3",
         [](const AdOptions& o) {
             EXPECT_EQ(o.load_seconds, 0.0);
             EXPECT_EQ(o.video_seconds, 2.5);
             EXPECT_EQ(o.interstitial_seconds, 3.0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        c.check(parse_ad_options(c.list));
    }
}

TEST(AdOptions, BadListsNameTheKey) {
    struct Case {
        const char* list;
        const char* named;
    };
    const Case cases[] = {
        {"consent=eu", "consent"},
        {"consent-request=fail", "consent-request"},
        {"consent-request=fail:", "consent-request"},
        {"consent-request=fail:x2", "consent-request"},
        {"consent-request=fail:-1", "consent-request"},
        {"form=maybe", "form"},
        {"interstitial=full", "interstitial"},
        {"banner=showfail", "banner"},
        {"load-seconds=-1", "load-seconds"},
        {"video-seconds=abc", "video-seconds"},
        {"interstitial-seconds=", "interstitial-seconds"},
        {"load-seconds=1s", "load-seconds"},
        {"load-seconds=inf", "load-seconds"},
        {"colour=blue", "colour"},
        {"consent", "consent"},
        {"consent=gdpr,,form=ok", "empty entry"},
        {"consent=gdpr,", "empty entry"},
        {"consent=gdpr,consent=none", "\"consent\" is given twice"},
        {"banner=fill, form=ok ,banner =fill", "\"banner\" is given twice"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        try {
            parse_ad_options(c.list);
            ADD_FAILURE() << "accepted";
        } catch (const AdOptionsError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// What the message quotes of the list is cut and printable: a pasted megabyte or a terminal's
// escape codes reach stderr as one short line.
TEST(AdOptions, AMessageQuotesAtMostAShortPrintableExcerpt) {
    const std::string cases[] = {
        "consent=" + std::string(120 << 10, 'x'),
        std::string(120 << 10, 'k') + "=1",
        "form=ok," + std::string(120 << 10, 'x'),
        "consent=\x1b]0;owned\x07\x1b[2J",
        "consent=gdpr,,\n" + std::string(120 << 10, 'x'),
    };
    for (const auto& list : cases) {
        SCOPED_TRACE(list.substr(0, 40));
        try {
            parse_ad_options(list);
            ADD_FAILURE() << "accepted";
        } catch (const AdOptionsError& e) {
            const std::string what = e.what();
            EXPECT_LT(what.size(), 300u) << what.substr(0, 300);
            for (unsigned char c : what) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << "a raw control byte in: " << what;
        }
    }
}

}  // namespace
