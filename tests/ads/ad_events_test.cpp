// The ad events the controller receives and its ad display operations.
#include <gtest/gtest.h>

#include <functional>

#include "support/main_scene.hpp"

namespace {

using platform::kInterstitial;
using platform::kRewardedVideo;
using testing_support::MainScene;
using Lines = std::vector<std::string>;

TEST(AdEvents, InterstitialFailingToLoadLetsTheWaitingMoveCompleteAndRetriesEvery10s) {
    MainScene m;
    m.reach_menu();
    m.ads.can_show_answer[kInterstitial] = true;
    m.mc->LoadScene(m.panel(3));
    m.mc->LoadScene(m.panel(4));
    m.t.step(3);
    EXPECT_EQ(m.visible(), "s3");
    m.ads.clear_calls();
    m.ads.interstitial_events().on_interstitial_failed_to_load();
    m.t.step();
    EXPECT_EQ(m.visible(), "s4");
    m.t.advance(9.8);
    EXPECT_EQ(m.ads.count("cache interstitial"), 0);
    m.t.advance(0.3);
    EXPECT_EQ(m.ads.count("cache interstitial"), 1);
    m.ads.interstitial_events().on_interstitial_failed_to_load();
    m.t.advance(10.1);
    EXPECT_EQ(m.ads.count("cache interstitial"), 2);
}

// The network drops an interstitial it could not show: the gate opens, and a new one is asked
// for later, as after a video that failed to show.
TEST(AdEvents, InterstitialShowFailureOpensTheGateAndAsksForAnother) {
    MainScene m;
    m.reach_menu();
    m.ads.can_show_answer[kInterstitial] = true;
    m.mc->LoadScene(m.panel(3));
    m.mc->LoadScene(m.panel(5));
    m.ads.clear_calls();
    m.ads.interstitial_events().on_interstitial_shown();
    m.t.step();
    EXPECT_EQ(m.visible(), "s3");
    m.ads.interstitial_events().on_interstitial_show_failed();
    m.t.step();
    EXPECT_EQ(m.visible(), "s5");
    EXPECT_EQ(m.ads.count("cache"), 0) << "not at once";
    m.t.advance(2.1);
    EXPECT_EQ(m.ads.count("cache interstitial"), 1);
    EXPECT_EQ(m.ads.count("cache rewarded_video"), 0);
}

TEST(AdEvents, RewardedVideoReloads) {
    MainScene m;
    m.reach_menu();
    MainController::isDown = true;
    m.ads.clear_calls();
    m.ads.rewarded_events().on_rewarded_video_closed(false);  // closed before its end
    EXPECT_EQ(m.ads.calls, (Lines{"cache rewarded_video"}));
    EXPECT_TRUE(MainController::isDown);
    EXPECT_TRUE(m.t.logged("false"));

    m.ads.clear_calls();
    m.ads.rewarded_events().on_rewarded_video_failed_to_load();
    m.t.advance(9.9);
    EXPECT_TRUE(m.ads.calls.empty());
    m.t.advance(0.2);
    EXPECT_EQ(m.ads.calls, (Lines{"cache rewarded_video"}));
}

// A reload waiting when the main scene is entered again still comes, once: a new controller
// neither loses it nor adds a chain of its own, and the failures it hears go on the same chain.
TEST(AdEvents, ReloadsAfterFailedLoadsOutliveTheControllerOneChainPerType) {
    for (const auto type : {kInterstitial, kRewardedVideo}) {
        const std::string cache = type == kInterstitial ? "cache interstitial" : "cache rewarded_video";
        const auto fail = [](MainScene& m, platform::AdType t) {
            if (t == kInterstitial) m.ads.interstitial_events().on_interstitial_failed_to_load();
            else m.ads.rewarded_events().on_rewarded_video_failed_to_load();
        };
        MainScene m;
        m.reach_menu();
        m.ads.clear_calls();
        fail(m, type);
        m.t.advance(4);
        m.reenter();
        EXPECT_EQ(m.visible(), "s2");
        fail(m, type);  // heard by the new controller: the waiting reload stands for it
        m.t.advance(5.8);
        EXPECT_EQ(m.ads.count(cache), 0) << cache;
        m.t.advance(0.4);
        EXPECT_EQ(m.ads.count(cache), 1) << cache;
        fail(m, type);
        m.reenter();
        m.t.advance(10.1);
        EXPECT_EQ(m.ads.count(cache), 2) << cache;
        m.t.advance(30);
        EXPECT_EQ(m.ads.count(cache), 2) << cache << ": a reload only follows a failure";
    }
}

// The network drops a video that failed to show: another is asked for, later each time it keeps
// failing, and soon again once a video has shown.
TEST(AdEvents, AShowFailureAsksForAnotherWithABackOffOfItsOwnType) {
    struct Case {
        const char* type;
        std::function<void(MainScene&)> failed, shown;
    };
    const Case cases[] = {
        {"rewarded_video", [](MainScene& m) { m.ads.rewarded_events().on_rewarded_video_show_failed(); },
         [](MainScene& m) { m.ads.rewarded_events().on_rewarded_video_shown(); }},
        {"interstitial", [](MainScene& m) { m.ads.interstitial_events().on_interstitial_show_failed(); },
         [](MainScene& m) { m.ads.interstitial_events().on_interstitial_shown(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        MainScene m;
        m.reach_menu();
        m.ads.clear_calls();
        const std::string cache = std::string("cache ") + c.type;
        const auto asked_after = [&](double limit) {
            const double start = m.t.rt.time();
            while (m.ads.count(cache) == 0 && m.t.rt.time() - start < limit) m.t.step();
            EXPECT_EQ(m.ads.count("cache"), m.ads.count(cache)) << "only the type that failed";
            m.ads.clear_calls();
            return m.t.rt.time() - start;
        };
        const double waits[] = {2, 4, 8, 16, 32, 60, 60};
        for (double want : waits) {
            c.failed(m);
            EXPECT_TRUE(m.ads.calls.empty()) << "never from inside the failure";
            EXPECT_NEAR(asked_after(100), want, 0.05);
        }
        c.shown(m);
        c.failed(m);
        EXPECT_NEAR(asked_after(100), 2, 0.05);
    }
}

TEST(AdEvents, RewardedVideoShownOnlyWhenItCanBe) {
    MainScene m;
    m.reach_menu();
    m.ads.clear_calls();
    m.mc->showRewardedVideo();
    EXPECT_EQ(m.ads.calls, (Lines{"can_show rewarded_video rewardPlacement"}));
    m.ads.can_show_answer[kRewardedVideo] = true;
    m.mc->showRewardedVideo();
    EXPECT_EQ(m.ads.calls.back(), "show rewarded_video rewardPlacement");
}

TEST(AdEvents, BannerOperations) {
    struct Case {
        int height;
        std::string call;
    };
    for (const auto& c : std::vector<Case>{{1920, "show_banner_view 1728 default"}, {1080, "show_banner_view 972 default"},
                                           {1001, "show_banner_view 901 default"}}) {
        MainScene m;
        m.t.system.resolution.height = c.height;
        m.mc->showBannerView();
        EXPECT_EQ(m.ads.calls.back(), c.call);
    }
    MainScene m;
    m.ads.clear_calls();
    m.mc->hideBanner();
    m.mc->hideBannerView();
    m.mc->showBannerLeft();
    m.mc->showBannerRight();
    EXPECT_EQ(m.ads.calls, (Lines{"hide banner", "hide banner_view", "show banner_left default",
                                  "show banner_right default"}));
}

TEST(AdEvents, InterstitialLoadedFromThePrecacheSaysSo) {
    MainScene m;
    m.reach_menu();
    m.t.log->clear();
    m.ads.interstitial_events().on_interstitial_loaded(true);
    m.ads.interstitial_events().on_interstitial_loaded(false);
    const Lines lines = m.t.messages();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("precache"), std::string::npos);
    EXPECT_EQ(lines[1], lines[2]);
}

}  // namespace
