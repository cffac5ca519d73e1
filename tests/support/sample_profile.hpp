#pragma once
// A valid profile for tests that do not want the bundled sample's.
#include <nlohmann/json.hpp>
#include <string>

namespace testing_support {

inline nlohmann::json valid_profile_json() {
    nlohmann::json j = nlohmann::json::object();
    auto text = [&](const char* k, const std::string& v) { j[k] = v; };
    text("AppName1", "Block");
    text("AppName2", "Raiders");
    text("AccountName1", "PIXEL");
    text("AccountName2", "FORGE");
    text("ButtonColor", "#0F1E31");
    text("DownButton", "#0E122C");
    text("ColorProgressBar", "#08596D");
    text("TextTitleColor", "#05CBC0");
    text("ModName1", "1");
    text("ModName2", "1");
    j["TESTADS"] = false;
    for (const char* k : {"ModName1EN", "ModName1RU", "ModName1ESP", "ModName1POR", "ModName1ARA"})
        text(k, "Block Raiders");
    text("ModName2EN", "Sky-Lantern");
    text("AboutModeEN1", "English one");
    text("AboutModeRU1", "Русский один");
    text("AboutModeSpanish1", "Español uno");
    text("AboutModePortuguese1", "Português um");
    text("AboutModeArabic1", "العربية واحد");
    text("AboutModeEN2", "English two");
    text("AboutModeRU2", "Русский два");
    text("AboutModeSpanish2", "Español dos");
    text("AboutModePortuguese2", "Português dois");
    text("AboutModeArabic2", "العربية اثنان");
    text("adAppKey", "0123456789abcdef0123456789abcdef0123456789abcdef");
    text("privacyPolicyURL", "https://packdeck.example/privacy");
    text("FileName1", "raiders.mcaddon");
    text("FileName2", "lantern.mcpack");
    for (int i = 1; i <= 6; ++i) text(("Skin" + std::to_string(i)).c_str(), "skin" + std::to_string(i) + ".png");
    text("Wallpaper1", "wall1.png");
    text("Wallpaper2", "wall2.png");
    text("applicationId", "com.example.raiders");
    return j;
}

}  // namespace testing_support
