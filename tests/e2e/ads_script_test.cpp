// The ad network's screens as a script (or a user) meets them: covering the app, answered by
// script lines, and the `--ads` list checked at start-up.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/host.hpp"
#include "automation/script.hpp"
#include "support/program.hpp"
#include "support/sample_profile.hpp"

namespace {

using automation::Host;
using namespace platform;

struct Fixture {
    testing_support::TempHome home;
    automation::Options options;
    Fixture(const std::string& ads) {
        options.headless = true;
        options.ads = ads;
        options.profile = home.write("p/profile.json", testing_support::valid_profile_json().dump()).string();
        // One button in the middle, one where the bottom banner goes.
        home.write("p/scene.json", R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
            {"name": "Middle", "size": [400, 100], "button": {}},
            {"name": "Bottom", "pos": [0, -900], "size": [400, 100], "button": {}}]}})");
        options.scenes = home.write("p/scenes.json", R"({"scenes": ["scene.json"]})").string();
        options.assets = home.path().string();
        options.data_dir = (home.path() / "data").string();
        options.log_file = (home.path() / "log.txt").string();
    }
};

automation::ScriptResult run(Host& host, const std::string& text) {
    return automation::run_script_text(host, text, "t.script");
}

void start(Host& host) {
    host.ad_network().start("key", kInterstitial | kBanner | kRewardedVideo, true);
}

TEST(AdScript, LinesFailClearlyWithNothingOnScreen) {
    Fixture f("");
    Host host(f.options);
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {"ad close", "no ad is on screen"},
        {"ad watch", "no rewarded video is on screen"},
        {"consent accept", "no consent dialog is on screen"},
        {"consent reject", "no consent dialog is on screen"},
    };
    for (const auto& c : cases) {
        const auto r = run(host, c.line);
        EXPECT_EQ(r.exit_code, 1) << c.line;
        EXPECT_NE(r.message.find(c.why), std::string::npos) << r.message;
    }
    EXPECT_EQ(run(host, "consent maybe").exit_code, 2);
    EXPECT_EQ(run(host, "ad watch now").exit_code, 2);
}

TEST(AdScript, ScreensCoverTheAppUntilAnswered) {
    Fixture f("consent=gdpr,load-seconds=0,interstitial-seconds=2");
    Host host(f.options);
    auto& ads = host.ad_network();
    auto form = ads.consent_manager().build_form(nullptr);
    form->load();
    host.step_frame();
    form->show_as_dialog();
    EXPECT_TRUE(host.app_covered());
    EXPECT_EQ(run(host, "tap-node Middle").exit_code, 1);
    EXPECT_EQ(run(host, "ad close").exit_code, 1);
    EXPECT_EQ(run(host, "consent accept\ntap-node Middle").exit_code, 0);
    ASSERT_TRUE(ads.consent_manager().consent());
    EXPECT_EQ(ads.consent_manager().consent()->status(), ConsentStatus::Personalized);

    start(host);
    ads.cache(kInterstitial);
    host.step_frame();
    ASSERT_TRUE(ads.show(kInterstitial, "default"));
    auto early = run(host, "ad close");
    EXPECT_EQ(early.exit_code, 1);
    EXPECT_NE(early.message.find("close button"), std::string::npos) << early.message;
    EXPECT_EQ(run(host, "tap-node Middle").exit_code, 1);
    EXPECT_EQ(run(host, "wait 2\nad close\ntap-node Middle").exit_code, 0);
}

TEST(AdScript, BannerTakesTheTapsUnderIt) {
    Fixture f("load-seconds=0");
    Host host(f.options);
    start(host);
    EXPECT_EQ(run(host, "tap-node Bottom").exit_code, 0);
    host.ad_network().show(kBanner, "default");
    host.step_frame();
    EXPECT_FALSE(host.app_covered());
    EXPECT_EQ(run(host, "tap-node Middle").exit_code, 0);
    const auto r = run(host, "tap-node Bottom");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.message.find("covered"), std::string::npos) << r.message;
}

TEST(AdScript, WatchPlaysTheVideoOutInGameTime) {
    Fixture f("load-seconds=0,video-seconds=4");
    Host host(f.options);
    auto& ads = host.ad_network();
    start(host);
    ads.cache(kRewardedVideo);
    host.step_frame();
    ASSERT_TRUE(ads.show(kRewardedVideo, "rewardPlacement"));
    const double shown_at = host.runtime().time();
    EXPECT_EQ(run(host, "ad watch").exit_code, 0);
    EXPECT_FALSE(host.app_covered());
    EXPECT_NEAR(host.runtime().time() - shown_at, 4.0 + host.frame_seconds(), 1e-6);
}

TEST(AdScript, MalformedAdsListStopsTheStart) {
    Fixture f("interstitial=sometimes");
    try {
        Host host(f.options);
        ADD_FAILURE() << "started";
    } catch (const automation::StartupError& e) {
        EXPECT_NE(std::string(e.what()).find("interstitial"), std::string::npos) << e.what();
    }
    // The program says so and exits with 2.
    const auto r = testing_support::run_packdeck(
        f.home, {"--headless", "--script", f.home.write("s.script", "wait 1\n").string(), "--profile",
                 f.options.profile, "--scenes", f.options.scenes, "--assets", f.options.assets, "--ads",
                 "load-seconds=soon"});
    EXPECT_EQ(r.exit_code, 2) << r.output;
    EXPECT_NE(r.output.find("load-seconds"), std::string::npos) << r.output;
}

}  // namespace

namespace {

// The bundled product through its consent dialog into the menu: the ad key shows nowhere.
TEST(AdScript, SampleProductNeverLogsTheAdKey) {
    testing_support::TempHome home;
    std::ifstream in(testing_support::sample_profile());
    const std::string key = nlohmann::json::parse(in).at("adAppKey");
    ASSERT_FALSE(key.empty());
    const auto script = home.write("s.script", "wait 13\nconsent accept\nwait 20\nexpect panel s2\n").string();
    const auto r = testing_support::run_packdeck(home, {"--headless", "--script", script, "--ads", "consent=gdpr"});
    EXPECT_EQ(r.exit_code, 0) << r.output;
    EXPECT_NE(r.output.find("Ad network: started"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(key), std::string::npos);
}

}  // namespace
