// With no zone given, the visitor is placed by the time zone their browser reports.
#include <gtest/gtest.h>

#include "platform/local_ads/consent_zone_rule.hpp"

namespace {
using platform::ConsentZone;

TEST(ConsentZoneRule, TheTimeZoneDecidesWhoIsAsked) {
    struct Case {
        const char* time_zone;
        ConsentZone zone;
    };
    const Case cases[] = {
        {"Europe/Berlin", ConsentZone::Gdpr},      {"Europe/Paris", ConsentZone::Gdpr},
        {"Atlantic/Canary", ConsentZone::Gdpr},    {"Indian/Reunion", ConsentZone::Gdpr},  // the EU beyond Europe
        {"Europe/Oslo", ConsentZone::Gdpr},        {"Atlantic/Reykjavik", ConsentZone::Gdpr},
        {"Europe/Vaduz", ConsentZone::Gdpr},       {"Europe/London", ConsentZone::Gdpr},
        {"Europe/Zurich", ConsentZone::Gdpr},      {"Asia/Nicosia", ConsentZone::Gdpr},
        {"America/Los_Angeles", ConsentZone::Ccpa}, {"US/Pacific", ConsentZone::Ccpa},
        {"America/New_York", ConsentZone::None},   {"America/Vancouver", ConsentZone::None},  // the same hours, not California
        {"Europe/Kyiv", ConsentZone::None},        {"Europe/Istanbul", ConsentZone::None},
        {"Europe/Moscow", ConsentZone::None},      {"Asia/Tokyo", ConsentZone::None},
        {"UTC", ConsentZone::None},                {"", ConsentZone::None},
        {"europe/berlin", ConsentZone::None},      {"Europe/Berlin ", ConsentZone::None},  // names are exact
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::consent_zone_for_time_zone(c.time_zone), c.zone) << '"' << c.time_zone << '"';
}

}  // namespace
