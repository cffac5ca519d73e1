#include "platform/desktop/consent_store.hpp"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace platform::desktop {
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

std::optional<StoredConsent> read_stored_consent(const std::string& path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    std::map<std::string, std::string> kv;
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) kv[line.substr(0, eq)] = line.substr(eq + 1);
    }
    const auto cmp = number(kv["IABTCF_CmpSdkID"]);
    const auto policy = number(kv["IABTCF_PolicyVersion"]);
    const auto answered = number(kv["LocalConsent_AnsweredAt"]);
    const std::string& accepted = kv["LocalConsent_Accepted"];
    if (!cmp || !policy || !answered || kv["IABTCF_TCString"].empty() || (accepted != "1" && accepted != "0"))
        return std::nullopt;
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

bool write_stored_consent(const std::string& path, const StoredConsent& r) {
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << "IABTCF_CmpSdkID=" << r.cmp_id << "\n"
            << "IABTCF_PolicyVersion=" << r.policy_version << "\n"
            << "IABTCF_gdprApplies=" << (r.zone == ConsentZone::Gdpr ? 1 : 0) << "\n"
            << "IABTCF_TCString=" << r.tc_string << "\n"
            << "LocalConsent_Zone=" << zone_key(r.zone) << "\n"
            << "LocalConsent_Accepted=" << (r.accepted ? 1 : 0) << "\n"
            << "LocalConsent_AnsweredAt=" << r.answered_at << "\n";
        out.flush();
        if (!out) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, path, ec);
    if (!ec) return true;
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return false;
}

}  // namespace platform::desktop
