#pragma once
// The consent tool's record of the user's answer, kept in private storage across runs as a phone's
// consent tool keeps the IAB's IABTCF_* keys: one "key=value" line each, in the file
// kConsentStoreFile of the persistent-data directory. Deleting the file forgets the answer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/ad_network.hpp"

namespace platform::local_ads {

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

// What a kept file may hold at most; the record itself is a few hundred bytes.
inline constexpr std::size_t kKeptFileCap = 64 * 1024;
// No answer can be older than the tool that asks (2020-01-01), and none is from the future
// beyond a clock's small drift: a record from a clock that was wrong once is asked again.
inline constexpr std::int64_t kConsentToolBorn = 1577836800;
inline constexpr std::int64_t kClockSlackSeconds = 10 * 60;

// A kept file's whole text: nothing when it is missing, not a regular file (a FIFO, a device, a
// folder, a link to any of them) or larger than `cap`. Never blocks.
std::optional<std::string> read_kept_file(const std::string& path, std::size_t cap);

// Nothing when the text does not hold a whole record: a key missing, a number out of its
// field's range, a TC string that does not decode or disagrees with the record's keys.
std::optional<StoredConsent> parse_stored_consent(const std::string& text);
// The two above.
std::optional<StoredConsent> read_stored_consent(const std::string& path);

// The answer still holds at `now` (Unix seconds): dated neither before the tool existed nor
// after now (beyond the slack), and no older than `lifetime_seconds`.
bool answer_is_current(const StoredConsent& record, std::int64_t now, std::int64_t lifetime_seconds);
// Replaces the file as a whole (temporary file, then rename); false when it could not.
bool write_stored_consent(const std::string& path, const StoredConsent& record);

}  // namespace platform::local_ads
