// The install panel of the bundled main scene after its fill: INSTALL hands the add-on over and
// the panel shows what became of it as a state with its next step.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/hand_off.hpp"
#include "screens/select_mod.hpp"
#include "support/main_scene.hpp"

namespace {

namespace fs = std::filesystem;
using testing_support::MainScene;

struct PanelRig : MainScene {
    std::vector<std::string> opened;

    PanelRig() {
        t.java.on_open_content = [this](const std::string& p) { opened.push_back(p); };
        t.assets.files["/assets/" + AppProfile::FileName1] = {'P', 'K', 3, 4};
        reach_menu();
        SelectMod::MOD = 1;
        MainController::isDown = true;
        ads.rewarded_events().on_rewarded_video_finished(1, "reward");
        t.advance(5.5);  // the fill runs to its end
    }
    engine::Node& at(const std::string& path) { return *t.rt.scene()->find("Canvas/s8/" + path); }
    std::string card() { return at("HandOff").active_in_hierarchy() ? at("HandOff/Line").text()->text() : ""; }
    std::string copy() const { return (fs::path(t.system.data_dir) / AppProfile::FileName1).string(); }
    void install() {
        tap("Canvas/s8/InstallButton");
        t.step(3);  // the copy completes through the main-thread queue
    }
};

TEST(InstallPanel, EachHandOffOutcomeIsAStateWithItsNextStep) {
    struct Case {
        const char* name;
        std::function<void(PanelRig&)> outcome;
        const char* card;
        bool tick, install, store;
        const char* label;
        const char* icon;  // the card's, each state its own
        const char* hint;  // the instruction above the bar
        bool retry_icon;   // the install button carries the retry icon
    };
    const auto report = [](platform::HandOff h) {
        return [h](PanelRig& r) { platform::report_hand_off(r.copy(), h); };
    };
    const Case cases[] = {
        {"handed over", report(platform::HandOff::HandedOver), "Sent to the game", true, true, false, "Open again",
         "icon_tick.png", "Handed to the game: it opens and imports the add-on.", false},
        {"no game", report(platform::HandOff::NoApplication), "No game on this device opens add-ons", true, false, true,
         "Try again", "icon_notice.png", "No game here can open the add-on. Get the game, then come back to install it.",
         true},
        {"failed", report(platform::HandOff::Failed), "The add-on could not be handed to the game", true, true, false,
         "Try again", "icon_failure.png", "The game did not take the add-on. Tap “Try again”.", true},
        // A browser took the file as a download: done as far as the app goes, with its own words.
        {"downloaded", report(platform::HandOff::Downloaded), "Downloaded: open it from Downloads", true, true, false,
         "Download again", "icon_install.png", "Open the add-on from Downloads: the game imports it.", false},
    };
    const std::string hint_before = "When the bar is full, tap the button below: the game opens and imports the add-on.";
    std::set<std::string> fills;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PanelRig r;
        ASSERT_EQ(r.visible(), "s8");
        EXPECT_TRUE(r.at("ReadyNote").active_self());
        EXPECT_EQ(r.at("InstallButton/InstallLabel").text()->text(), "INSTALL");
        r.install();
        ASSERT_EQ(r.opened, std::vector<std::string>{r.copy()});
        EXPECT_EQ(r.card(), "Sending the add-on to the game…") << "until the opener has returned";
        EXPECT_FALSE(r.at("ReadyNote").active_self());
        platform::report_hand_off(r.copy() + ".other", platform::HandOff::Failed);
        EXPECT_EQ(r.card(), "Sending the add-on to the game…") << "a report on another file is not this one's";
        c.outcome(r);
        EXPECT_EQ(r.card(), c.card);
        EXPECT_EQ(r.at("HandOff/Tick").active_self(), c.tick);
        EXPECT_EQ(r.at("InstallButton").active_self(), c.install);
        EXPECT_EQ(r.at("GameStore").active_self(), c.store);
        EXPECT_EQ(r.at("InstallButton/InstallLabel").text()->text(), c.label);
        EXPECT_FALSE(r.at("ReadyNote").active_self());
        EXPECT_EQ(r.at("HandOff/Tick").image()->sprite(), c.icon);
        EXPECT_EQ(r.at("Hint").text()->text(), c.hint);
        EXPECT_EQ(r.at("InstallButton/Icon").active_self(), c.retry_icon);
        if (c.retry_icon) {
            EXPECT_EQ(r.at("InstallButton/Icon").image()->sprite(), "icon_retry.png");
        }
        const engine::Color fill = r.at("HandOff").image()->color();
        fills.insert(std::to_string(fill.r) + "," + std::to_string(fill.g) + "," + std::to_string(fill.b));

        // Left and asked for again, the panel offers the install afresh.
        r.mc->Back(r.panel(6));
        r.mc->LoadingFile();
        ASSERT_EQ(r.visible(), "s8");
        r.t.step();
        EXPECT_EQ(r.card(), "");
        EXPECT_TRUE(r.at("InstallButton").active_self());
        EXPECT_FALSE(r.at("GameStore").active_self());
        EXPECT_EQ(r.at("InstallButton/InstallLabel").text()->text(), "INSTALL");
        EXPECT_TRUE(r.at("ReadyNote").active_self());
        EXPECT_EQ(r.at("Hint").text()->text(), hint_before);
        EXPECT_FALSE(r.at("InstallButton/Icon").active_self());
    }
    EXPECT_EQ(fills.size(), std::size(cases)) << "two states share a colour";
}

// A failure the device never reports: the copy that cannot be written, a bridge that throws.
TEST(InstallPanel, FailuresWithoutAReportShowTheFailureAtOnce) {
    const std::vector<std::pair<const char*, std::function<void(PanelRig&)>>> cases = {
        {"copy", [](PanelRig& r) { fs::create_directories(fs::path(r.copy()) / "in the way"); }},
        {"bridge",
         [](PanelRig& r) {
             r.t.java.on_open_content = [](const std::string&) {
                 throw platform::JavaError("java.lang.IllegalArgumentException: Failed to find configured root");
             };
         }},
    };
    for (const auto& [name, fault] : cases) {
        SCOPED_TRACE(name);
        PanelRig r;
        fault(r);
        r.install();
        EXPECT_EQ(r.card(), "The add-on could not be handed to the game");
        EXPECT_EQ(r.at("InstallButton/InstallLabel").text()->text(), "Try again");
        EXPECT_FALSE(r.at("ReadyNote").active_self());
    }
}

// The exception's text is the device's: it reaches the log as one short printable excerpt.
TEST(InstallPanel, AnOpenersLongEscapedExceptionIsLoggedShortAndPrintable) {
    PanelRig r;
    r.t.java.on_open_content = [](const std::string&) {
        throw platform::JavaError("java.lang.IllegalArgumentException: \x1b[2J" + std::string(5000, 'r'));
    };
    r.install();
    EXPECT_EQ(r.card(), "The add-on could not be handed to the game");
    EXPECT_TRUE(r.t.logged("Content opener failed: java.lang.IllegalArgumentException: \\x1b[2Jrrr"));
    for (const auto& m : r.t.messages()) {
        EXPECT_LT(m.size(), 400u) << m.substr(0, 80);
        EXPECT_EQ(m.find('\x1b'), std::string::npos) << m.substr(0, 80);
    }
}

TEST(InstallPanel, TheGameStoreButtonOpensTheStorePage) {
    PanelRig r;
    r.install();
    platform::report_hand_off(r.copy(), platform::HandOff::NoApplication);
    r.tap("Canvas/s8/GameStore");
    EXPECT_EQ(r.t.system.urls, std::vector<std::string>{"market://search?q=Minecraft&c=apps"});
}

// A watched video pays for the install it was watched for: left during its fill, the panel is
// reached again by INSTALL without a second video, its fill still under way.
TEST(InstallPanel, LeftDuringThePaidFillInstallReturnsToItWithoutASecondVideo) {
    MainScene m;
    m.reach_menu();
    SelectMod::MOD = 1;
    m.mc->LoadingFile();
    ASSERT_EQ(m.visible(), "s16");
    m.ads.rewarded_events().on_rewarded_video_finished(1, "reward");
    ASSERT_EQ(m.visible(), "s8");
    m.t.advance(2);
    m.mc->Back(m.panel(6));
    m.mc->LoadingFile();
    EXPECT_EQ(m.visible(), "s8") << "not the video prompt";
    EXPECT_FALSE(MainController::isDown);
    const float fill = m.t.rt.scene()->find("Canvas/s8/InstallBar")->image()->fill_amount();
    EXPECT_GT(fill, 0.3f);
    EXPECT_LT(fill, 0.99f);
    m.t.advance(3.5);
    EXPECT_EQ(m.t.rt.scene()->find("Canvas/s8/InstallButton/InstallLabel")->text()->text(), "INSTALL");
    // The fill done, INSTALL leads to the ready panel once more; the install after that asks for a
    // video again.
    m.mc->Back(m.panel(6));
    m.mc->LoadingFile();
    EXPECT_EQ(m.visible(), "s8");
    m.mc->Back(m.panel(6));
    m.mc->LoadingFile();
    EXPECT_EQ(m.visible(), "s16");
}

}  // namespace
