#include "profile/app_profile.hpp"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>
#include <iterator>
#include <sstream>

#include "engine/path.hpp"

namespace profile {

const std::vector<FieldDescriptor>& profile_fields() {
    using F = FieldDescriptor;
    using P = AppProfile;
    static const std::vector<FieldDescriptor> fields = {
        {"AppName1", F::Text, F::Plain, &P::AppName1, nullptr},
        {"AppName2", F::Text, F::Plain, &P::AppName2, nullptr},
        {"AccountName1", F::Text, F::Plain, &P::AccountName1, nullptr},
        {"AccountName2", F::Text, F::Plain, &P::AccountName2, nullptr},
        {"ButtonColor", F::Text, F::Plain, &P::ButtonColor, nullptr},
        {"DownButton", F::Text, F::Plain, &P::DownButton, nullptr},
        {"ColorProgressBar", F::Text, F::Plain, &P::ColorProgressBar, nullptr},
        {"TextTitleColor", F::Text, F::Plain, &P::TextTitleColor, nullptr},
        {"ModName1", F::Text, F::Plain, &P::ModName1, nullptr},
        {"ModName2", F::Text, F::Plain, &P::ModName2, nullptr},
        {"TESTADS", F::Bool, F::Plain, nullptr, &P::TESTADS},
        {"ModName1EN", F::Text, F::Plain, &P::ModName1EN, nullptr},
        {"ModName1RU", F::Text, F::Plain, &P::ModName1RU, nullptr},
        {"ModName1ESP", F::Text, F::Plain, &P::ModName1ESP, nullptr},
        {"ModName1POR", F::Text, F::Plain, &P::ModName1POR, nullptr},
        {"ModName1ARA", F::Text, F::Plain, &P::ModName1ARA, nullptr},
        {"ModName2EN", F::Text, F::Plain, &P::ModName2EN, nullptr},
        {"AboutModeEN1", F::Text, F::Plain, &P::AboutModeEN1, nullptr},
        {"AboutModeRU1", F::Text, F::Plain, &P::AboutModeRU1, nullptr},
        {"AboutModeSpanish1", F::Text, F::Plain, &P::AboutModeSpanish1, nullptr},
        {"AboutModePortuguese1", F::Text, F::Plain, &P::AboutModePortuguese1, nullptr},
        {"AboutModeArabic1", F::Text, F::Plain, &P::AboutModeArabic1, nullptr},
        {"AboutModeEN2", F::Text, F::Plain, &P::AboutModeEN2, nullptr},
        {"AboutModeRU2", F::Text, F::Plain, &P::AboutModeRU2, nullptr},
        {"AboutModeSpanish2", F::Text, F::Plain, &P::AboutModeSpanish2, nullptr},
        {"AboutModePortuguese2", F::Text, F::Plain, &P::AboutModePortuguese2, nullptr},
        {"AboutModeArabic2", F::Text, F::Plain, &P::AboutModeArabic2, nullptr},
        {"adAppKey", F::Text, F::Plain, &P::adAppKey, nullptr},
        {"privacyPolicyURL", F::Text, F::Url, &P::privacyPolicyURL, nullptr},
        {"FileName1", F::Text, F::FileName, &P::FileName1, nullptr},
        {"FileName2", F::Text, F::FileName, &P::FileName2, nullptr},
        {"Skin1", F::Text, F::FileName, &P::Skin1, nullptr},
        {"Skin2", F::Text, F::FileName, &P::Skin2, nullptr},
        {"Skin3", F::Text, F::FileName, &P::Skin3, nullptr},
        {"Skin4", F::Text, F::FileName, &P::Skin4, nullptr},
        {"Skin5", F::Text, F::FileName, &P::Skin5, nullptr},
        {"Skin6", F::Text, F::FileName, &P::Skin6, nullptr},
        {"Wallpaper1", F::Text, F::FileName, &P::Wallpaper1, nullptr},
        {"Wallpaper2", F::Text, F::FileName, &P::Wallpaper2, nullptr},
    };
    return fields;
}

namespace {

bool is_web_address(const std::string& url) {
    for (const char* scheme : {"https://", "http://"}) {
        const std::string s(scheme);
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) {
            for (char c : url)
                if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
            return true;
        }
    }
    return false;
}

}  // namespace

bool is_application_id(const std::string& s) {
    int segments = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find('.', start);
        const std::string seg = s.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (seg.empty() || !std::isalpha(static_cast<unsigned char>(seg[0]))) return false;
        for (unsigned char c : seg)
            if (!std::isalnum(c) && c != '_') return false;
        ++segments;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return segments >= 2;
}

std::string load_profile_text(const std::string& json_text) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(json_text);
    } catch (const nlohmann::json::exception& e) {  // bad syntax, or a number no double holds
        throw ProfileError("profile", std::string("not valid JSON: ") + e.what());
    }
    if (!doc.is_object()) throw ProfileError("profile", "not a JSON object");
    // Validate everything before writing anything, so a refused profile leaves no half-state.
    for (const auto& f : profile_fields()) {
        if (!doc.contains(f.name)) throw ProfileError(f.name, "missing");
        const auto& v = doc[f.name];
        if (f.kind == FieldDescriptor::Bool && !v.is_boolean())
            throw ProfileError(f.name, "must be true or false");
        if (f.kind == FieldDescriptor::Text && !v.is_string()) throw ProfileError(f.name, "must be a text");
        if (f.form == FieldDescriptor::FileName && !engine::is_bare_file_name(v.get<std::string>()))
            throw ProfileError(f.name, "must be a bare file name (no directory, no '..')");
        if (f.form == FieldDescriptor::Url && !is_web_address(v.get<std::string>()))
            throw ProfileError(f.name, "must be an http or https address");
    }
    if (!doc.contains("applicationId") || !doc["applicationId"].is_string())
        throw ProfileError("applicationId", "missing or not a text");
    // It names the private-storage folder: a path or ".." would put that elsewhere.
    if (!is_application_id(doc["applicationId"].get<std::string>()))
        throw ProfileError("applicationId", "must be an application identifier, like \"com.example.app\"");
    for (const auto& f : profile_fields()) {
        if (f.kind == FieldDescriptor::Bool) *f.flag = doc[f.name].get<bool>();
        else *f.text = std::move(doc[f.name].get_ref<std::string&>());  // a long text is not held twice
    }
    return doc["applicationId"].get<std::string>();
}

std::string load_profile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ProfileError("profile", "cannot read " + path);
    // Read in one piece of the file's size: a stream buffer would grow to twice it, then copy.
    std::string text;
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), size);
        text.resize(static_cast<std::size_t>(in.gcount()));
    } else {  // a pipe has no size: read it as it comes
        in.clear();
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    if (in.bad()) throw ProfileError("profile", "cannot read " + path);
    return load_profile_text(text);
}

}  // namespace profile
