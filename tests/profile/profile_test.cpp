#include <gtest/gtest.h>

#include "profile/app_profile.hpp"
#include "support/sample_profile.hpp"

namespace {

TEST(Profile, LoadsEveryFieldAndTheApplicationId) {
    auto j = testing_support::valid_profile_json();
    const std::string app_id = profile::load_profile_text(j.dump());
    EXPECT_EQ(app_id, "com.example.raiders");
    EXPECT_EQ(AppProfile::ModName2EN, "Sky-Lantern");
    EXPECT_EQ(AppProfile::AboutModeArabic2, "العربية اثنان");
    EXPECT_FALSE(AppProfile::TESTADS);
    EXPECT_EQ(AppProfile::Wallpaper2, "wall2.png");
}

struct Broken {
    const char* field;
    nlohmann::json value;  // null: remove the field
};

TEST(Profile, RefusesMissingWrongTypedAndUnsafeFieldsNamingThem) {
    const std::vector<Broken> cases = {
        {"AppName1", nullptr},
        {"TESTADS", "false"},
        {"ButtonColor", 15},
        {"FileName1", "../../x.mcaddon"},
        {"FileName2", "/etc/passwd"},
        {"Skin3", "skins/a.png"},
        {"Wallpaper1", ".."},
        {"Skin1", ""},
        {"privacyPolicyURL", "javascript:alert(1)"},
        {"privacyPolicyURL", "file:///etc/passwd"},
        {"applicationId", nullptr},
        // It names the private-storage folder.
        {"applicationId", "/tmp/elsewhere"},
        {"applicationId", "../.."},
        {"applicationId", "com.example/../../x"},
        {"applicationId", ""},
    };
    for (const auto& c : cases) {
        auto j = testing_support::valid_profile_json();
        if (c.value.is_null()) j.erase(c.field);
        else j[c.field] = c.value;
        try {
            profile::load_profile_text(j.dump());
            ADD_FAILURE() << c.field << " = " << c.value.dump() << " was accepted";
        } catch (const profile::ProfileError& e) {
            EXPECT_EQ(e.field, c.field) << e.what();
        }
    }
}

TEST(Profile, ANumberNoDoubleHoldsIsARefusalNotACrash) {
    auto text = testing_support::valid_profile_json().dump();
    text.insert(1, R"("extra": 1e400, )");
    try {
        profile::load_profile_text(text);
        ADD_FAILURE() << "accepted";
    } catch (const profile::ProfileError& e) {
        EXPECT_EQ(e.field, "profile");
        EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos) << e.what();
    }
}

TEST(Profile, AcceptsFormsTheAppCanLiveWith) {
    auto j = testing_support::valid_profile_json();
    j["ButtonColor"] = "#12345";     // does not parse: the branding leaves its group alone
    j["adAppKey"] = "short";       // wrong length: the product check reports it
    j["AboutModeEN1"] = "tiny";      // out of its length
    j["privacyPolicyURL"] = "http://packdeck.example/p";
    EXPECT_NO_THROW(profile::load_profile_text(j.dump()));
}

TEST(Profile, RefusedProfileWritesNothing) {
    auto good = testing_support::valid_profile_json();
    profile::load_profile_text(good.dump());
    auto bad = good;
    bad["AppName1"] = "Changed";
    bad["FileName1"] = "../x.mcaddon";
    EXPECT_THROW(profile::load_profile_text(bad.dump()), profile::ProfileError);
    EXPECT_EQ(AppProfile::AppName1, "Block");
}

}  // namespace
