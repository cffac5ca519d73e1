// Forms of the profile's fields, as a product build must fill them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "engine/color.hpp"
#include "engine/path.hpp"
#include "profile/app_profile.hpp"
#include "product_tools/product_rules.hpp"

namespace tools {
namespace {

using nlohmann::json;

// Takes either letter case. The cast is needed because isxdigit is undefined for a negative char,
// which a byte of 0x80 or more can be.
bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// The size test comes first, so s[0] is not read from an empty text and a missing field's ""
// simply fails.
bool is_colour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if (!is_hex(s[i])) return false;
    return true;
}

// Looks for tabs and line breaks as well as spaces, so a pasted line end also counts as a blank.
bool has_blank(const std::string& s) {
    for (unsigned char c : s)
        if (std::isspace(c)) return true;
    return false;
}

// Splits at each single space and keeps the empty pieces, so stray spaces stay visible to the
// caller: "Iron  Golem" with two spaces gives three words, the middle one empty.
std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last word has no space after it to push it. An empty text therefore gives one empty
    // word, and "Iron " gives "Iron" and "".
    out.push_back(cur);
    return out;
}

bool has_lower_case(const std::string& s) {
    for (unsigned char c : s)
        if (std::islower(c)) return true;
    return false;
}

// The address must be https with a host; the app opens it with the system.
bool is_https_address(const std::string& s) {
    const std::string scheme = "https://";
    // A text that is only the scheme has no host. Ruling it out here also keeps the read of the
    // first host character below in range.
    if (s.compare(0, scheme.size(), scheme) != 0 || s.size() == scheme.size()) return false;
    for (unsigned char c : s)
        if (c <= 0x20 || c == 0x7f) return false;
    const char first = s[scheme.size()];
    return first != '/' && first != '?' && first != '#';
}

// Both ends of the range are allowed, counted in code points by utf8_length.
struct Description {
    const char* field;
    long min, max;
};
// These fields are also skipped by the longest-length check, so a field taken out of this table
// falls back to kLongestOther there.
const Description kDescriptions[] = {
    {"AboutModeEN1", 270, 350}, {"AboutModeRU1", 270, 350}, {"AboutModeSpanish1", 270, 350},
    {"AboutModePortuguese1", 270, 350}, {"AboutModeArabic1", 270, 350},
    {"AboutModeEN2", 140, 220}, {"AboutModeRU2", 140, 220}, {"AboutModeSpanish2", 140, 220},
    {"AboutModePortuguese2", 140, 220}, {"AboutModeArabic2", 140, 220},
};

// The longest each other kind of text may be, in characters: a name or title is shown on one
// line, an address and an identifier are bounded where they are used, a file name by the
// filesystems the gallery saves to (255 bytes, with room for " (10000)" after a stem).
struct Longest {
    const char* field;
    long max;
    // When true the limit counts bytes, not characters: a Cyrillic letter takes two bytes in
    // UTF-8, so 200 bytes hold only 100 of them.
    bool bytes = false;
};
const Longest kLongest[] = {
    {"AccountName1", 16}, {"AccountName2", 16},
    {"ModName1EN", 40}, {"ModName1RU", 40}, {"ModName1ESP", 40}, {"ModName1POR", 40}, {"ModName1ARA", 40},
    {"ModName2EN", 32},
    {"privacyPolicyURL", 2000},
    {"applicationId", 150},
    {"FileName1", 200, true}, {"FileName2", 200, true}, {"Skin1", 200, true}, {"Skin2", 200, true},
    {"Skin3", 200, true}, {"Skin4", 200, true}, {"Skin5", 200, true}, {"Skin6", 200, true},
    {"Wallpaper1", 200, true}, {"Wallpaper2", 200, true},
};
// Any text not listed has a short form of its own (a colour, "1", a key, a one-word name).
constexpr long kLongestOther = 64;

// The ending includes its dot and is matched with case, so "A.PNG" does not pass for ".png".
struct Extension {
    const char* field;
    const char* ending;
};
const Extension kExtensions[] = {
    {"FileName1", ".mcaddon"}, {"FileName2", ".mcpack"}, {"Skin1", ".png"}, {"Skin2", ".png"},
    {"Skin3", ".png"}, {"Skin4", ".png"}, {"Skin5", ".png"}, {"Skin6", ".png"},
    {"Wallpaper1", ".png"}, {"Wallpaper2", ".png"},
};

}  // namespace

// Counts code points, not bytes, and returns -1 for malformed text. Callers must handle -1
// themselves, since it passes any "at most" test. An empty text gives 0.
long utf8_length(std::string_view text) {
    long count = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the sequence length: 0xD0 >> 5 is 0x6, so two bytes. A
        // stray continuation byte, or 0xF8 and above, gives 0.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        // Also stops a sequence cut off by the end of the text, so the loop below cannot read past
        // it.
        if (len == 0 || i + len > text.size()) return -1;
        std::uint32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc >> 6) != 0x2) return -1;
            // Each continuation byte adds six bits: 0xC3 0xA9 starts as 0x03 and becomes (0x03 <<
            // 6) | 0x29 = 0xE9.
            cp = (cp << 6) | (cc & 0x3f);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static const std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        // kMin is indexed by sequence length: 0xC0 0x80 decodes to 0, below the 0x80 that two
        // bytes must reach, so it is refused.
        if (cp < kMin[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return -1;
        i += len;
        ++count;
    }
    return count;
}

// Checks only the 8-4-4-4-12 layout, with hexadecimal digits of either case; the version and
// variant digits are not looked at.
bool is_uuid(std::string_view s) {
    if (s.size() != 36) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !is_hex(s[i])) return false;
    }
    return true;
}

// Adds each problem to `out` and carries on, so one run reports all that is wrong instead of
// stopping at the first.
void check_profile_fields(const json& doc, Problems& out) {
    // Points into `doc` without copying, and is null when the field is missing or not a text.
    auto text = [&](const char* field) -> const std::string* {
        auto it = doc.find(field);
        return it != doc.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    // Presence and type first; the form rules below only look at fields that passed.
    for (const auto& f : profile::profile_fields()) {
        // The else-if chain gives a field at most one problem here, and makes sure the UTF-8 test
        // reads only a real string.
        auto it = doc.find(f.name);
        if (it == doc.end()) out.push_back(std::string(f.name) + ": missing");
        else if (f.kind == profile::FieldDescriptor::Bool && !it->is_boolean())
            out.push_back(std::string(f.name) + ": must be true or false");
        else if (f.kind == profile::FieldDescriptor::Text && !it->is_string())
            out.push_back(std::string(f.name) + ": must be a text");
        else if (f.kind == profile::FieldDescriptor::Text && utf8_length(it->get<std::string>()) < 0)
            out.push_back(std::string(f.name) + ": not valid UTF-8");
    }
    // Stays silent for a field that is missing or not a text. `ok` is still worked out before the
    // call, so its expression must cope with the empty string that value() then gives.
    auto rule = [&](const char* field, bool ok, const std::string& why) {
        if (text(field) && !ok) out.push_back(std::string(field) + ": " + why);
    };
    auto value = [&](const char* field) { return text(field) ? *text(field) : std::string(); };

    for (const char* f : {"ButtonColor", "DownButton", "ColorProgressBar", "TextTitleColor"})
        rule(f, is_colour(value(f)), "must be a colour: \"#\" and six hexadecimal digits, like \"#0F1E31\"");
    // A progress bar is its fill (ColorProgressBar) over its track (ButtonColor): it reads as
    // full only when the fill is the brighter, by the 3:1 that a part of a picture needs.
    if (const auto fill = engine::parse_color(value("ColorProgressBar")), track = engine::parse_color(value("ButtonColor"));
        fill && track) {
        const double lf = engine::relative_luminance(*fill), lt = engine::relative_luminance(*track);
        // The usual contrast ratio, lighter over darker: luminances 0.40 and 0.10 give 0.45 / 0.15
        // = 3.0, which passes. The 0.05 also keeps a black colour from dividing by zero.
        const double ratio = (std::max(lf, lt) + 0.05) / (std::min(lf, lt) + 0.05);
        const std::string rule_text = "ColorProgressBar: the bar's fill must be brighter than its track (ButtonColor) by 3:1 or more; ";
        // Tested before the ratio, which is the same whichever colour is brighter: a dark fill on
        // a bright track could score well over 3:1.
        if (lf <= lt) {
            out.push_back(rule_text + "it is darker, so a full bar reads as empty");
        } else if (ratio < 3.0) {
            char shown[16];
            std::snprintf(shown, sizeof shown, "%.1f", ratio);
            out.push_back(rule_text + "it is only " + shown + ":1, so a full bar hardly shows");
        }
    }
    for (const char* f : {"ModName1", "ModName2"})
        rule(f, value(f) == "1", "must be \"1\", so the add-on's name label shows its name");
    if (auto it = doc.find("TESTADS"); it != doc.end() && it->is_boolean() && it->get<bool>())
        out.push_back("TESTADS: must be false in a release build (true shows test ads only)");

    // The 64-character limit for unlisted fields also applies further down, so a 70-character name
    // is reported twice.
    for (const char* f : {"AppName1", "AppName2"})
        rule(f, !value(f).empty() && !has_blank(value(f)) && utf8_length(value(f)) <= 16,
             "must be one short word (no blanks, at most 16 characters)");
    // Length is left to kLongest, which allows these 16 characters.
    for (const char* f : {"AccountName1", "AccountName2"})
        rule(f, !value(f).empty() && !has_blank(value(f)) && !has_lower_case(value(f)),
             "must be one upper-case word");
    {
        const auto w = words(value("ModName1EN"));
        bool ok = w.size() == 2;
        // The split is at spaces only, so a tab inside a word has to be caught here.
        for (const auto& x : w) ok = ok && !x.empty() && !has_blank(x);
        rule("ModName1EN", ok, "must be two words separated by one space");
    }
    // Without a usable ModName1EN there is nothing to compare with, so the translations are not
    // blamed for its absence.
    for (const char* f : {"ModName1RU", "ModName1ESP", "ModName1POR", "ModName1ARA"})
        rule(f, !text("ModName1EN") || value(f) == value("ModName1EN"), "must be the same text as ModName1EN");
    {
        const std::string n = value("ModName2EN");
        const auto dash = n.find('-');
        // Finding a dash first proves the text is not empty, which n.back() needs. Several single
        // hyphens pass, as in "A-B-C".
        rule("ModName2EN",
             !has_blank(n) && dash != std::string::npos && dash > 0 && n.back() != '-' &&
                 n.find("--") == std::string::npos,
             "must be one hyphenated word, like \"Glow-Ores\"");
    }
    for (const auto& d : kDescriptions) {
        // A count of -1 means malformed text, which has no length to judge, so it is skipped
        // below.
        const long n = utf8_length(value(d.field));
        if (text(d.field) && n >= 0 && (n < d.min || n > d.max))
            out.push_back(std::string(d.field) + ": " + std::to_string(n) + " characters; must be " +
                          std::to_string(d.min) + " to " + std::to_string(d.max));
    }
    // Every kind of text has a longest length: a text of any length passes no form rule above.
    std::vector<const char*> texts = {"applicationId"};  // read apart from the others
    for (const auto& f : profile::profile_fields())
        if (f.kind == profile::FieldDescriptor::Text) texts.push_back(f.name);
    for (const char* name : texts) {
        if (!text(name)) continue;
        // Compared as string_view so that the names' characters are matched, not their addresses.
        if (std::any_of(std::begin(kDescriptions), std::end(kDescriptions),
                        [&](const Description& d) { return std::string_view(d.field) == name; }))
            continue;  // their own range above
        const auto it = std::find_if(std::begin(kLongest), std::end(kLongest),
                                     [&](const Longest& l) { return std::string_view(l.field) == name; });
        const long max = it != std::end(kLongest) ? it->max : kLongestOther;
        const bool bytes = it != std::end(kLongest) && it->bytes;
        const long n = bytes ? static_cast<long>(value(name).size()) : utf8_length(value(name));
        if (n > max)
            out.push_back(std::string(name) + ": " + std::to_string(n) + (bytes ? " bytes" : " characters") +
                          "; must be at most " + std::to_string(max));
    }
    {
        // The key itself is never printed.
        const std::string key = value("adAppKey");
        // Upper-case digits fail, which is why is_hex is not used here.
        bool ok = key.size() == 48;
        for (char c : key) ok = ok && (std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f'));
        rule("adAppKey", ok, "must be 48 lower-case hexadecimal digits");
    }
    rule("privacyPolicyURL", is_https_address(value("privacyPolicyURL")),
         "must be an https address (\"https://\" and a host, no blanks)");
    for (const auto& e : kExtensions) {
        const std::string n = value(e.field);
        if (!text(e.field)) continue;
        if (!engine::is_bare_file_name(n) || n.find("..") != std::string::npos)
            out.push_back(std::string(e.field) + ": must be a bare file name (no folder, no \"..\")");
        else if (n.size() <= std::string(e.ending).size() || !n.ends_with(e.ending))
            out.push_back(std::string(e.field) + ": must end in \"" + e.ending + "\"");
    }
    {
        auto it = doc.find("applicationId");
        if (it == doc.end()) out.push_back("applicationId: missing");
        else if (!it->is_string() || !profile::is_application_id(it->get<std::string>()))
            out.push_back("applicationId: must be an application identifier, like \"com.example.app\"");
    }
}

}  // namespace tools
