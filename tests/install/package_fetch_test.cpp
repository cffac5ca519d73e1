// The add-on's package fetched while the install fill runs, as the web app fetches it: the bar
// never runs ahead of the bytes, the panel says how many have come in the user's language, and a
// failed fetch shows "Try again", which fetches afresh and loses nothing of the fill.
#include <gtest/gtest.h>

#include <filesystem>

#include "install/package_fetch.hpp"
#include "screens/select_mod.hpp"
#include "support/main_scene.hpp"

namespace {

using testing_support::MainScene;

struct FetchRig : MainScene {
    std::vector<std::string> opened;
    const std::string location = "/assets/" + AppProfile::FileName1;

    explicit FetchRig(const char* language = "en-US") {
        t.system.language = language;
        t.java.on_open_content = [this](const std::string& p) { opened.push_back(p); };
        t.assets.files[location] = {'P', 'K', 3, 4};
        t.assets.fetch_slowly = true;
        reach_menu();
        SelectMod::MOD = 1;
        MainController::isDown = true;
        ads.rewarded_events().on_rewarded_video_finished(1, "reward");
        t.step();
    }
    engine::Node& at(const std::string& path) { return *t.rt.scene()->find("Canvas/s8/" + path); }
    float bar() { return at("InstallBar").image()->fill_amount(); }
    std::string text(const std::string& path) { return at(path).text()->text(); }
    bool can_tap() { return at("InstallButton").button()->interactable(); }
    platform::AssetRequest& fetch() { return *t.assets.fetches.back().second; }
    void bytes(std::uint64_t done) { fetch().set_progress({done, 53880}); }
};

TEST(PackageFetch, TheBarKeepsBehindTheBytesAndTheReasonSaysThemThenTheFillGoesOnAsBefore) {
    FetchRig r;
    ASSERT_EQ(r.visible(), "s8");
    ASSERT_EQ(r.t.assets.fetches.size(), 1u);
    EXPECT_EQ(r.t.assets.fetches[0].first, r.location);
    r.bytes(0);
    r.t.advance(2);
    EXPECT_EQ(r.bar(), 0.0f) << "no byte has come: the bar waits";
    EXPECT_EQ(r.text("WaitReason"), "Downloading: 0 of 54 KB");
    EXPECT_FALSE(r.can_tap());

    r.bytes(27000);
    r.t.advance(3);
    EXPECT_LE(r.bar(), 27000.0f / 53880);
    EXPECT_GT(r.bar(), 0.45f);
    EXPECT_EQ(r.text("Percent"), "50%");
    EXPECT_EQ(r.text("WaitReason"), "Downloading: 27 of 54 KB");
    EXPECT_FALSE(r.can_tap());
    EXPECT_TRUE(r.opened.empty());

    // Here and checked: the rest of the fill's steps, 0.05 s each, then INSTALL.
    r.bytes(53880);
    r.fetch().complete({});
    r.t.advance(2.4);
    EXPECT_FALSE(r.at("ReadyNote").active_self());
    r.t.advance(0.3);
    EXPECT_TRUE(r.at("ReadyNote").active_self());
    EXPECT_FALSE(r.at("WaitReason").active_self());
    EXPECT_EQ(r.text("InstallButton/InstallLabel"), "INSTALL");
    EXPECT_TRUE(r.can_tap());
    r.tap("Canvas/s8/InstallButton");
    r.t.step(3);
    EXPECT_EQ(r.opened.size(), 1u);
}

TEST(PackageFetch, AFailedFetchOffersTryAgainWhichFetchesAfreshAndTheFillGoesOn) {
    FetchRig r("ru-RU");
    r.bytes(20000);
    r.t.advance(3);
    const float before = r.bar();
    EXPECT_GT(before, 0.3f);
    EXPECT_EQ(r.text("WaitReason"), "Загрузка: 20 из 54 КБ");
    const std::string waiting = r.text("InstallButton/InstallLabel");

    r.fetch().fail(true, "cut");
    r.t.advance(1);
    EXPECT_EQ(r.bar(), before) << "the fill waits for the package";
    EXPECT_EQ(r.text("WaitReason"), "Загрузка не удалась: проверьте подключение");
    EXPECT_EQ(r.text("InstallButton/InstallLabel"), "Повторить");
    EXPECT_TRUE(r.at("InstallButton/Icon").active_self());
    EXPECT_EQ(r.at("InstallButton/Icon").image()->sprite(), "icon_retry.png");
    EXPECT_FALSE(r.at("HandOff").active_in_hierarchy()) << "nothing was delivered, nothing is reported";
    ASSERT_TRUE(r.can_tap());

    r.tap("Canvas/s8/InstallButton");
    r.t.step(3);
    ASSERT_EQ(r.t.assets.fetches.size(), 2u) << "Try again fetches afresh";
    EXPECT_TRUE(r.opened.empty()) << "and delivers nothing yet";
    EXPECT_EQ(r.text("InstallButton/InstallLabel"), waiting);
    EXPECT_FALSE(r.at("InstallButton/Icon").active_self());
    EXPECT_FALSE(r.can_tap());
    EXPECT_EQ(r.bar(), before);

    r.bytes(53880);
    r.fetch().complete({});
    r.t.advance(4);
    EXPECT_TRUE(r.at("ReadyNote").active_self());
    r.tap("Canvas/s8/InstallButton");
    r.t.step(3);
    EXPECT_EQ(r.opened.size(), 1u);
}

TEST(PackageFetch, TheLineNamesTheBytesInTheWholesUnitAndTheLanguagesDecimalMark) {
    MainScene m;  // the product's text table
    struct Case {
        platform::FetchProgress p;
        Language language;
        const char* line;
    };
    const Case cases[] = {
        {{0, 53880}, Language::English, "Downloading: 0 of 54 KB"},
        {{53880, 53880}, Language::English, "Downloading: 54 of 54 KB"},
        {{1240000, 3420000}, Language::English, "Downloading: 1.2 of 3.4 MB"},
        {{1240000, 3420000}, Language::Spanish, "Descargando: 1,2 de 3,4 MB"},
        {{1240000, 3420000}, Language::Arabic, "جارٍ التنزيل: 1.2 من 3.4 ميغابايت"},
        {{900, 0}, Language::Portuguese, "Baixando: 1 de 1 KB"},
    };
    for (const auto& c : cases) EXPECT_EQ(install::fetching_line(c.p, c.language), c.line);
}

}  // namespace
