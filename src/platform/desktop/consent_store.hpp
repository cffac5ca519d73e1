#pragma once
// The consent tool's record of the user's answer, kept in private storage across runs as a phone's
// consent tool keeps the IAB's IABTCF_* keys: one "key=value" line each, in the file
// kConsentStoreFile of the persistent-data directory. Deleting the file forgets the answer.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ad_network.hpp"

namespace platform::desktop {

inline constexpr const char* kConsentStoreFile = "IABTCF_consent.txt";

struct StoredConsent {
    std::string tc_string;  // IABTCF_TCString
    int cmp_id = 0;         // IABTCF_CmpSdkID
    int policy_version = 0; // IABTCF_PolicyVersion
    ConsentZone zone = ConsentZone::Unknown;
    bool accepted = false;
    std::int64_t answered_at = 0;  // Unix seconds
};

std::string consent_store_path(const std::string& data_dir);

// Nothing when the file is missing or does not hold a whole record.
std::optional<StoredConsent> read_stored_consent(const std::string& path);
// Replaces the file as a whole (temporary file, then rename); false when it could not.
bool write_stored_consent(const std::string& path, const StoredConsent& record);

}  // namespace platform::desktop
