#include "platform/local_ads/tcf_string.hpp"

#include <algorithm>
#include <stdexcept>

namespace platform::local_ads {
namespace {

class BitWriter {
public:
    void put(std::uint64_t value, int bits, const char* field) {
        if (bits < 64 && value >> bits) throw std::invalid_argument(std::string("TC string: ") + field + " too large");
        for (int i = bits - 1; i >= 0; --i) m_bits.push_back((value >> i) & 1u);
    }
    void put_bool(bool v) { m_bits.push_back(v); }
    void put_letters(const std::string& two, const char* field) {
        if (two.size() != 2) throw std::invalid_argument(std::string("TC string: ") + field + " is not two letters");
        for (char c : two) {
            if (c < 'A' || c > 'Z') throw std::invalid_argument(std::string("TC string: ") + field + " is not A-Z");
            put(static_cast<unsigned>(c - 'A'), 6, field);
        }
    }
    // A fixed-width field where bit i (from the left) stands for id i + 1.
    void put_id_bits(const std::vector<int>& ids, int width, const char* field) {
        for (int id : ids)
            if (id < 1 || id > width) throw std::invalid_argument(std::string("TC string: ") + field + " id out of range");
        for (int i = 1; i <= width; ++i) put_bool(std::find(ids.begin(), ids.end(), i) != ids.end());
    }
    // MaxVendorId, IsRangeEncoding = 0, then one bit per vendor up to the largest id.
    void put_vendor_bits(const std::vector<int>& ids, const char* field) {
        int max_id = 0;
        for (int id : ids) {
            if (id < 1 || id > 0xFFFF) throw std::invalid_argument(std::string("TC string: ") + field + " id out of range");
            max_id = std::max(max_id, id);
        }
        put(static_cast<unsigned>(max_id), 16, field);
        put_bool(false);
        put_id_bits(ids, max_id, field);
    }

    // Zero bits up to a whole byte, then the bytes in web-safe base64 with no '=' padding.
    std::string base64url() const {
        static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        std::vector<bool> bits = m_bits;
        while (bits.size() % 8) bits.push_back(false);
        const std::size_t chars = (bits.size() + 5) / 6;
        while (bits.size() < chars * 6) bits.push_back(false);
        std::string out;
        for (std::size_t i = 0; i < bits.size(); i += 6) {
            unsigned v = 0;
            for (std::size_t j = 0; j < 6; ++j) v = (v << 1) | (bits[i + j] ? 1u : 0u);
            out.push_back(alphabet[v]);
        }
        return out;
    }

private:
    std::vector<bool> m_bits;
};

class BitReader {
public:
    // False when a character is not web-safe base64.
    bool load(std::string_view segment) {
        for (char c : segment) {
            int v;
            if (c >= 'A' && c <= 'Z') v = c - 'A';
            else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
            else if (c >= '0' && c <= '9') v = c - '0' + 52;
            else if (c == '-') v = 62;
            else if (c == '_') v = 63;
            else return false;
            for (int i = 5; i >= 0; --i) m_bits.push_back((v >> i) & 1);
        }
        return !segment.empty();
    }
    bool failed() const { return m_failed; }
    std::uint64_t get(int n) {
        if (m_failed || m_pos + static_cast<std::size_t>(n) > m_bits.size()) {
            m_failed = true;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 1) | (m_bits[m_pos++] ? 1u : 0u);
        return v;
    }
    int get_int(int n) { return static_cast<int>(get(n)); }
    std::string letters() {
        std::string s;
        for (int i = 0; i < 2; ++i) {
            const auto v = get(6);
            if (v > 25) m_failed = true;
            s.push_back(static_cast<char>('A' + (v % 26)));
        }
        return s;
    }
    std::vector<int> id_bits(int width) {
        std::vector<int> ids;
        for (int i = 1; i <= width && !m_failed; ++i)
            if (get(1)) ids.push_back(i);
        return ids;
    }
    // Range entries, each id once however often the ranges overlap, and none past `max_id`.
    std::vector<int> ranges(int max_id) {
        std::vector<bool> seen(static_cast<std::size_t>(max_id) + 1);
        const int entries = get_int(12);
        for (int e = 0; e < entries && !m_failed; ++e) {
            const bool range = get(1);
            const int first = get_int(16);
            const int last = range ? get_int(16) : first;
            if (first < 1 || last < first || last > max_id) m_failed = true;
            for (int id = first; id <= last && !m_failed; ++id) seen[static_cast<std::size_t>(id)] = true;
        }
        std::vector<int> ids;
        for (int id = 1; id <= max_id; ++id)
            if (seen[static_cast<std::size_t>(id)]) ids.push_back(id);
        return ids;
    }
    std::vector<int> vendors() {
        const int max_id = get_int(16);
        return get(1) ? ranges(max_id) : id_bits(max_id);
    }
    // What a whole segment leaves: the filler up to its last byte, then up to its last character.
    bool ends_cleanly() const { return !m_failed && m_bits.size() - m_pos < 8 + 6; }

private:
    std::vector<bool> m_bits;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

}  // namespace

std::optional<TcfFields> decode_tc_string(std::string_view text) {
    std::vector<std::string_view> segments;
    for (std::size_t start = 0;;) {
        const auto dot = text.find('.', start);
        segments.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    BitReader core;
    if (!core.load(segments[0]) || core.get(6) != 2) return std::nullopt;
    TcfFields f;
    f.created = static_cast<std::int64_t>(core.get(36));
    f.last_updated = static_cast<std::int64_t>(core.get(36));
    f.cmp_id = core.get_int(12);
    f.cmp_version = core.get_int(12);
    f.consent_screen = core.get_int(6);
    f.consent_language = core.letters();
    f.vendor_list_version = core.get_int(12);
    f.policy_version = core.get_int(6);
    f.service_specific = core.get(1);
    f.use_non_standard_texts = core.get(1);
    f.special_feature_opt_ins = core.id_bits(12);
    f.purposes_consent = core.id_bits(24);
    f.purposes_li_transparency = core.id_bits(24);
    f.purpose_one_treatment = core.get(1);
    f.publisher_cc = core.letters();
    f.vendor_consents = core.vendors();
    f.vendor_legitimate_interests = core.vendors();
    const int restrictions = core.get_int(12);
    for (int i = 0; i < restrictions && !core.failed(); ++i) {
        core.get(6);  // purpose
        if (core.get(2) == 3) return std::nullopt;  // restriction type 3 is undefined
        core.ranges(0xFFFF);
    }
    if (!core.ends_cleanly()) return std::nullopt;
    for (std::size_t i = 1; i < segments.size(); ++i) {
        BitReader segment;
        if (!segment.load(segments[i])) return std::nullopt;
        const auto type = segment.get(3);
        if (type == 1) {
            f.disclosed_vendors = segment.vendors();
            // Other tools pad this segment past its last byte: only its fields must be there.
            if (segment.failed()) return std::nullopt;
        } else if (type != 2 && type != 3) {
            return std::nullopt;
        }
    }
    return f;
}

std::int64_t day_deciseconds(std::int64_t unix_seconds) {
    std::int64_t day = unix_seconds / 86400;
    if (unix_seconds < 0 && unix_seconds % 86400) --day;
    return day * 86400 * 10;
}

std::string encode_tc_string(const TcfFields& f) {
    BitWriter core;
    core.put(2, 6, "Version");
    core.put(static_cast<std::uint64_t>(f.created), 36, "Created");
    core.put(static_cast<std::uint64_t>(f.last_updated), 36, "LastUpdated");
    core.put(static_cast<unsigned>(f.cmp_id), 12, "CmpId");
    core.put(static_cast<unsigned>(f.cmp_version), 12, "CmpVersion");
    core.put(static_cast<unsigned>(f.consent_screen), 6, "ConsentScreen");
    core.put_letters(f.consent_language, "ConsentLanguage");
    core.put(static_cast<unsigned>(f.vendor_list_version), 12, "VendorListVersion");
    core.put(static_cast<unsigned>(f.policy_version), 6, "TcfPolicyVersion");
    core.put_bool(f.service_specific);
    core.put_bool(f.use_non_standard_texts);
    core.put_id_bits(f.special_feature_opt_ins, 12, "SpecialFeatureOptIns");
    core.put_id_bits(f.purposes_consent, 24, "PurposesConsent");
    core.put_id_bits(f.purposes_li_transparency, 24, "PurposesLITransparency");
    core.put_bool(f.purpose_one_treatment);
    core.put_letters(f.publisher_cc, "PublisherCC");
    core.put_vendor_bits(f.vendor_consents, "VendorConsents");
    core.put_vendor_bits(f.vendor_legitimate_interests, "VendorLegitimateInterests");
    core.put(0, 12, "NumPubRestrictions");

    BitWriter disclosed;
    disclosed.put(1, 3, "SegmentType");
    disclosed.put_vendor_bits(f.disclosed_vendors, "DisclosedVendors");

    return core.base64url() + "." + disclosed.base64url();
}

}  // namespace platform::local_ads
