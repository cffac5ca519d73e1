#pragma once
// The static profile of one product build. Filled once at start, read-only afterwards.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/echo.hpp"

class AppProfile {
public:
    static inline std::string AppName1, AppName2, AccountName1, AccountName2;
    static inline std::string ButtonColor, DownButton, ColorProgressBar, TextTitleColor;
    static inline std::string ModName1, ModName2;
    static inline bool TESTADS = false;
    static inline std::string ModName1EN, ModName1RU, ModName1ESP, ModName1POR, ModName1ARA;
    static inline std::string ModName2EN;
    static inline std::string AboutModeEN1, AboutModeRU1, AboutModeSpanish1, AboutModePortuguese1,
        AboutModeArabic1;
    static inline std::string AboutModeEN2, AboutModeRU2, AboutModeSpanish2, AboutModePortuguese2,
        AboutModeArabic2;
    static inline std::string adAppKey;
    static inline std::string privacyPolicyURL;
    static inline std::string FileName1, FileName2;
    static inline std::string Skin1, Skin2, Skin3, Skin4, Skin5, Skin6;
    static inline std::string Wallpaper1, Wallpaper2;
};

namespace profile {

// Refused profile: names the field and what is wrong with it.
class ProfileError : public std::runtime_error {
public:
    // The field's name and `why` may quote the product's files: each is a short printable excerpt.
    ProfileError(std::string field, const std::string& why)
        : std::runtime_error(engine::echo(field, 120) + ": " + engine::echo(why, 240)), field(std::move(field)) {}
    std::string field;
};

struct FieldDescriptor {
    const char* name;
    enum Kind { Text, Bool } kind;
    enum Form { Plain, FileName, Url } form;
    std::string* text;
    bool* flag;
};
// Every profile field in its declared order.
const std::vector<FieldDescriptor>& profile_fields();

// Dot-separated segments, each a letter then letters, digits or underscores; two at least.
bool is_application_id(const std::string& s);

// Fills AppProfile from a JSON file and returns the application identifier it names
// ("applicationId", a build setting kept beside the fields). Throws ProfileError for a missing
// field, one of the wrong JSON type, a file name that is not bare, a policy address that is
// not http(s), or a file it cannot read or parse.
std::string load_profile(const std::string& path);
std::string load_profile_text(const std::string& json_text);

}  // namespace profile
