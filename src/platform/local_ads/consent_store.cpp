#include "platform/local_ads/consent_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>
#include <sstream>

#include "platform/local_ads/tcf_string.hpp"
#include "platform/posix/posix_io.hpp"

namespace fs = std::filesystem;

namespace platform::local_ads {
namespace {

const char* zone_key(ConsentZone z) {
    switch (z) {
        case ConsentZone::Gdpr: return "gdpr";
        case ConsentZone::Ccpa: return "ccpa";
        case ConsentZone::None: return "none";
        default: return "unknown";
    }
}

std::optional<std::int64_t> number(const std::string& s) {
    std::int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string consent_store_path(const std::string& data_dir) { return (fs::path(data_dir) / kConsentStoreFile).string(); }

std::optional<std::string> read_kept_file(const std::string& path, std::size_t cap) {
    // Non-blocking, so a FIFO planted under the name cannot hold the start-up; a device or a
    // link to one is no regular file and is never read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= cap) {
        // Read to the cap and one byte past it: a file that grew since fstat is still refused.
        std::string body(cap + 1, '\0');
        std::size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, body.data() + got, body.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            got += static_cast<std::size_t>(n);
            if (n == 0 || got == body.size()) {
                if (got <= cap) text = body.substr(0, got);
                break;
            }
        }
    }
    ::close(fd);
    return text;
}

std::optional<StoredConsent> parse_stored_consent(const std::string& text) {
    std::map<std::string, std::string> kv;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    // Each number within the range of the field the TC string stores it in.
    const auto cmp = number(kv["IABTCF_CmpSdkID"]);
    const auto policy = number(kv["IABTCF_PolicyVersion"]);
    const auto answered = number(kv["LocalConsent_AnsweredAt"]);
    const std::string& accepted = kv["LocalConsent_Accepted"];
    if (!cmp || *cmp < 0 || *cmp > 4095 || !policy || *policy < 0 || *policy > 63 || !answered ||
        (accepted != "1" && accepted != "0"))
        return std::nullopt;
    // The string must be one, and say what the record's own keys say.
    const auto decoded = decode_tc_string(kv["IABTCF_TCString"]);
    if (!decoded || decoded->cmp_id != *cmp || decoded->policy_version != *policy) return std::nullopt;
    StoredConsent r;
    r.tc_string = kv["IABTCF_TCString"];
    r.cmp_id = static_cast<int>(*cmp);
    r.policy_version = static_cast<int>(*policy);
    r.accepted = accepted == "1";
    r.answered_at = *answered;
    for (ConsentZone z : {ConsentZone::Gdpr, ConsentZone::Ccpa, ConsentZone::None})
        if (kv["LocalConsent_Zone"] == zone_key(z)) r.zone = z;
    return r;
}

std::optional<StoredConsent> read_stored_consent(const std::string& path) {
    const auto text = read_kept_file(path, kKeptFileCap);
    if (!text) return std::nullopt;
    return parse_stored_consent(*text);
}

bool answer_is_current(const StoredConsent& r, std::int64_t now, std::int64_t lifetime_seconds) {
    // Range first, so the age below cannot overflow.
    if (r.answered_at < kConsentToolBorn || r.answered_at > now + kClockSlackSeconds) return false;
    return now - r.answered_at <= lifetime_seconds;
}

bool write_stored_consent(const std::string& path, const StoredConsent& r) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ostringstream out;
    out << "IABTCF_CmpSdkID=" << r.cmp_id << "\n"
        << "IABTCF_PolicyVersion=" << r.policy_version << "\n"
        << "IABTCF_gdprApplies=" << (r.zone == ConsentZone::Gdpr ? 1 : 0) << "\n"
        << "IABTCF_TCString=" << r.tc_string << "\n"
        << "LocalConsent_Zone=" << zone_key(r.zone) << "\n"
        << "LocalConsent_Accepted=" << (r.accepted ? 1 : 0) << "\n"
        << "LocalConsent_AnsweredAt=" << r.answered_at << "\n";
    // A lost record asks the user again, so it is flushed before it counts as kept.
    return posix::replace_file(path, out.str(), 0600).empty();
}

}  // namespace platform::local_ads
