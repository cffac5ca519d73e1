#pragma once
// Who is asked for consent when no one said: a consent tool without a location service places a
// visitor by the time zone their device reports.
#include <string_view>

#include "platform/ad_network.hpp"

namespace platform {

// The zone for an IANA time zone name: the EEA (the EU with its outermost regions, Iceland,
// Liechtenstein, Norway), the United Kingdom and Switzerland ask under GDPR; California
// (America/Los_Angeles) under CCPA; anywhere else, and an empty or unknown name, asks nothing.
ConsentZone consent_zone_for_time_zone(std::string_view time_zone);

}  // namespace platform
