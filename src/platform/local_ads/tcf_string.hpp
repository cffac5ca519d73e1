#pragma once
// Encoder of the IAB Transparency and Consent string (version 2, policy version 4 and later):
// a core segment and a disclosed-vendors segment, each packed big-endian bit by bit and written
// in web-safe base64 without padding, joined by '.'.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::local_ads {

struct TcfFields {
    std::int64_t created = 0;       // deciseconds since the epoch
    std::int64_t last_updated = 0;  // deciseconds since the epoch
    int cmp_id = 0;
    int cmp_version = 0;
    int consent_screen = 0;
    std::string consent_language = "EN";  // two letters A-Z
    int vendor_list_version = 0;
    int policy_version = 4;
    bool service_specific = true;
    bool use_non_standard_texts = false;
    std::vector<int> special_feature_opt_ins;  // ids 1..12
    std::vector<int> purposes_consent;         // ids 1..24
    std::vector<int> purposes_li_transparency; // ids 1..24
    bool purpose_one_treatment = false;
    std::string publisher_cc = "AA";  // two letters A-Z; AA: unknown
    std::vector<int> vendor_consents;  // vendor ids from 1
    std::vector<int> vendor_legitimate_interests;
    std::vector<int> disclosed_vendors;
};

// Midnight UTC of the day holding `unix_seconds`, in deciseconds: the precision the string's
// dates are stored at.
std::int64_t day_deciseconds(std::int64_t unix_seconds);

// Throws std::invalid_argument on a field out of its range.
std::string encode_tc_string(const TcfFields& fields);

// Reads a string of version 2 back: its core segment and any disclosed-vendors segment (other
// segments are checked for their type and skipped). Nothing when it is not such a string: a
// character outside web-safe base64, a segment that ends inside a field or runs on past its
// last, an id out of its range.
std::optional<TcfFields> decode_tc_string(std::string_view text);

}  // namespace platform::local_ads
