// "Use in the game" on the bundled main scene: what the page says once the device tells what
// became of the handed pack, a copy that cannot be written, and a page that goes while it asks.
#include <gtest/gtest.h>

#include <filesystem>

#include "install/skin_pack.hpp"
#include "platform/hand_off.hpp"
#include "support/main_scene.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::MainScene;

struct PackRig : MainScene {
    std::vector<std::string> opened;
    UseInGame* page = nullptr;  // the ninja's page

    PackRig() {
        t.java.on_open_content = [this](const std::string& p) { opened.push_back(p); };
        t.assets.files["/assets/skin_pack.mcpack"] = {'P', 'K', 3, 4};
        reach_menu();
        mc->Back(panel(11));
        for (const auto& c : panel(11).components())
            if (auto* u = dynamic_cast<UseInGame*>(c.get())) page = u;
    }
    engine::Node& prompt() { return *t.rt.scene()->find("Canvas/UsePrompt"); }
    engine::Node& status() { return *t.rt.scene()->find("Canvas/s11/UseStatus"); }  // the card
    std::string line() { return t.rt.scene()->find("Canvas/s11/UseStatus/Line")->text()->text(); }
    engine::Node& node(const std::string& path) { return *t.rt.scene()->find("Canvas/s11/" + path); }
    fs::path copy() const { return fs::path(t.system.data_dir) / kSkinPackFileName; }
    void watch() {
        page->Ask();
        mc->on_rewarded_video_finished(1, "reward");
        t.step(3);  // the copy completes through the main-thread queue
    }
};

// Each outcome is a state with its next step: sent (a tick, open again), no game (the store page
// in the button's place), failed (try again). The video's reward is kept until the pack got there.
TEST(UseInGame, ThePageShowsEachHandOffOutcomeAsAStateWithItsNextStep) {
    struct Case {
        platform::HandOff outcome;
        const char* words;
        bool tick, button, store;
        const char* label;
        bool reward_kept;
        const char* icon;        // the card's
        const char* button_icon;  // "Try again" carries the same icon as on the install panel
    };
    const Case cases[] = {
        {platform::HandOff::HandedOver, "Sent to the game", true, true, false, "Open again", false, "icon_tick.png",
         "icon_install.png"},
        {platform::HandOff::NoApplication, "No game on this device opens skin packs", true, false, true, "Try again", true,
         "icon_notice.png", "icon_retry.png"},
        {platform::HandOff::Failed, "The skins could not be handed to the game", true, true, false, "Try again", true,
         "icon_failure.png", "icon_retry.png"},
        {platform::HandOff::Downloaded, "Downloaded: open it from Downloads", true, true, false, "Download again", false,
         "icon_install.png", "icon_install.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        PackRig r;
        ASSERT_NE(r.page, nullptr);
        r.watch();
        EXPECT_FALSE(UseInGame::pending);
        EXPECT_EQ(r.visible(), "s11");
        EXPECT_FALSE(r.prompt().active_self());
        ASSERT_EQ(r.opened, std::vector<std::string>{r.copy().string()});
        EXPECT_EQ(r.line(), "Sending the skins to the game…") << "until the device answers";
        // An answer about another file is not the pack's.
        platform::report_hand_off((fs::path(r.t.system.data_dir) / "glow_ores.mcpack").string(), c.outcome);
        EXPECT_EQ(r.line(), "Sending the skins to the game…");
        platform::report_hand_off(r.copy().string(), c.outcome);
        EXPECT_TRUE(r.status().active_self());
        EXPECT_EQ(r.line(), c.words);
        EXPECT_EQ(r.node("UseStatus/Tick").active_self(), c.tick);
        EXPECT_EQ(r.node("UseInGame").active_self(), c.button);
        EXPECT_EQ(r.node("GameStore").active_self(), c.store);
        EXPECT_EQ(r.node("UseInGame/Label").text()->text(), c.label);
        EXPECT_EQ(UseInGame::paid, c.reward_kept);
        EXPECT_EQ(r.node("UseStatus/Tick").image()->sprite(), c.icon);
        EXPECT_EQ(r.node("UseInGame/Icon").image()->sprite(), c.button_icon);

        // Left and shown again, the page offers its button afresh.
        r.mc->Back(r.panel(4));
        r.mc->Back(r.panel(11));
        EXPECT_FALSE(r.status().active_self());
        EXPECT_TRUE(r.node("UseInGame").active_self());
        EXPECT_FALSE(r.node("GameStore").active_self());
        EXPECT_EQ(r.node("UseInGame/Label").text()->text(), "Use in the game");
        EXPECT_EQ(r.node("UseInGame/Icon").image()->sprite(), "icon_install.png");
        // A kept reward hands the pack over again at once; a spent one asks for a new video.
        r.opened.clear();
        r.page->Ask();
        r.t.step(3);
        EXPECT_EQ(r.prompt().active_self(), !c.reward_kept);
        EXPECT_EQ(r.opened.size(), c.reward_kept ? 1u : 0u);
    }
}

TEST(UseInGame, TheGameStoreButtonOpensTheStorePage) {
    PackRig r;
    r.watch();
    platform::report_hand_off(r.copy().string(), platform::HandOff::NoApplication);
    r.t.rt.push_tap(r.node("GameStore"));
    r.t.step();
    EXPECT_EQ(r.t.system.urls, std::vector<std::string>{"market://search?q=Minecraft&c=apps"});
}

// A bridge whose opener throws gives no report: the page says the hand-off failed at once.
TEST(UseInGame, AnOpenerThatThrowsIsAFailure) {
    PackRig r;
    r.t.java.on_open_content = [](const std::string&) { throw platform::JavaError("java.lang.SecurityException: denied"); };
    r.watch();
    EXPECT_EQ(r.line(), "The skins could not be handed to the game");
    EXPECT_EQ(r.node("UseInGame/Label").text()->text(), "Try again");
    EXPECT_TRUE(r.t.logged("java.lang.SecurityException: denied"));
    EXPECT_TRUE(UseInGame::paid);
}

// The exception's text is the device's: it reaches the log as one short printable excerpt.
TEST(UseInGame, AnOpenersLongEscapedExceptionIsLoggedShortAndPrintable) {
    PackRig r;
    r.t.java.on_open_content = [](const std::string&) {
        throw platform::JavaError("java.lang.SecurityException: \x1b[31mdenied" + std::string(5000, '!'));
    };
    r.watch();
    EXPECT_TRUE(r.t.logged("java.lang.SecurityException: \\x1b[31mdenied!!!"));
    for (const auto& m : r.t.messages()) {
        EXPECT_LT(m.size(), 400u) << m.substr(0, 80);
        EXPECT_EQ(m.find('\x1b'), std::string::npos) << m.substr(0, 80);
    }
}

TEST(UseInGame, ACopyThatCannotBeWrittenOpensNothingAndSaysSo) {
    PackRig r;
    fs::create_directories(r.copy() / "in the way");
    r.watch();
    EXPECT_TRUE(r.opened.empty());
    EXPECT_TRUE(r.status().active_self());
    EXPECT_EQ(r.line(), "The skins could not be handed to the game");
}

TEST(UseInGame, APageThatGoesWhileItAsksDropsThePack) {
    PackRig r;
    r.page->Ask();
    EXPECT_TRUE(UseInGame::pending);
    r.t.rt.set_scene(engine::SceneLoader::load_file(testing_support::product_scene("main.json")), 2);
    r.t.step();
    EXPECT_FALSE(UseInGame::pending);
}

// A paid retry whose page is left while its copy is made: the copy goes on, and the card never
// keeps saying it is sending once the outcome is known.
TEST(UseInGame, APaidRetryLeftDuringItsCopyStillReachesTheGame) {
    PackRig r;
    r.watch();
    platform::report_hand_off(r.copy().string(), platform::HandOff::Failed);
    ASSERT_TRUE(UseInGame::paid);
    r.opened.clear();
    r.page->Ask();  // the retry: no video, the copy starts at once
    EXPECT_EQ(r.line(), "Sending the skins to the game…");
    r.mc->Back(r.panel(4));
    r.t.step(3);
    EXPECT_EQ(r.opened.size(), 1u) << "the copy was not cut off by leaving the page";
    r.mc->Back(r.panel(11));
    EXPECT_EQ(r.line(), "Sending the skins to the game…") << "the device has not answered yet";
    platform::report_hand_off(r.copy().string(), platform::HandOff::HandedOver);
    EXPECT_EQ(r.line(), "Sent to the game");
    EXPECT_FALSE(UseInGame::paid);

    // Answered while the page is away: back on it, the page offers its button, not "Sending…".
    PackRig away;
    away.watch();
    platform::report_hand_off(away.copy().string(), platform::HandOff::Failed);
    away.page->Ask();
    away.mc->Back(away.panel(4));
    away.t.step(3);
    platform::report_hand_off(away.copy().string(), platform::HandOff::Failed);
    away.mc->Back(away.panel(11));
    EXPECT_FALSE(away.status().active_in_hierarchy()) << away.line();
    EXPECT_EQ(away.node("UseInGame/Label").text()->text(), "Use in the game");
}

}  // namespace
