#include "platform/local_ads/consent_zone_rule.hpp"

#include <algorithm>
#include <array>

namespace platform {
namespace {

// The zones of tzdata whose places are in the EEA, the UK or Switzerland, with the old names
// browsers may still report for them.
constexpr std::array<std::string_view, 54> kGdprZones = {
    "Africa/Ceuta",          // Spain
    "America/Cayenne",       // French Guiana
    "America/Guadeloupe",    //
    "America/Marigot",       // Saint-Martin
    "America/Martinique",    //
    "Asia/Famagusta",        // Cyprus
    "Asia/Nicosia",          //
    "Atlantic/Azores",       // Portugal
    "Atlantic/Canary",       // Spain
    "Atlantic/Madeira",      // Portugal
    "Atlantic/Reykjavik",    // Iceland
    "Eire",
    "Europe/Amsterdam",
    "Europe/Athens",
    "Europe/Belfast",
    "Europe/Berlin",
    "Europe/Bratislava",
    "Europe/Brussels",
    "Europe/Bucharest",
    "Europe/Budapest",
    "Europe/Busingen",       // Germany
    "Europe/Copenhagen",
    "Europe/Dublin",
    "Europe/Gibraltar",
    "Europe/Helsinki",
    "Europe/Lisbon",
    "Europe/Ljubljana",
    "Europe/London",
    "Europe/Luxembourg",
    "Europe/Madrid",
    "Europe/Malta",
    "Europe/Mariehamn",      // Åland, Finland
    "Europe/Nicosia",
    "Europe/Oslo",
    "Europe/Paris",
    "Europe/Prague",
    "Europe/Riga",
    "Europe/Rome",
    "Europe/Sofia",
    "Europe/Stockholm",
    "Europe/Tallinn",
    "Europe/Vaduz",          // Liechtenstein
    "Europe/Vienna",
    "Europe/Vilnius",
    "Europe/Warsaw",
    "Europe/Zagreb",
    "Europe/Zurich",         // Switzerland
    "GB",
    "GB-Eire",
    "Iceland",
    "Indian/Mayotte",
    "Indian/Reunion",
    "Poland",
    "Portugal",
};

constexpr std::array<std::string_view, 2> kCcpaZones = {"America/Los_Angeles", "US/Pacific"};

}  // namespace

ConsentZone consent_zone_for_time_zone(std::string_view time_zone) {
    if (std::find(kGdprZones.begin(), kGdprZones.end(), time_zone) != kGdprZones.end()) return ConsentZone::Gdpr;
    if (std::find(kCcpaZones.begin(), kCcpaZones.end(), time_zone) != kCcpaZones.end()) return ConsentZone::Ccpa;
    return ConsentZone::None;
}

}  // namespace platform
