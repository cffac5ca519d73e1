#include <gtest/gtest.h>

#include "platform/java_stand_in/java_stand_in.hpp"
#include "profile/app_profile.hpp"
#include "screens/share.hpp"
#include "support/test_runtime.hpp"

namespace {

using testing_support::TestRuntime;
using Lines = std::vector<std::string>;

struct Menu : ::testing::Test {
    TestRuntime t;
    Lines choosers;  // "title|text" for every chooser the activity started
    engine::Node* root = nullptr;
    Menu() {
        t.system.app_id = "org.example.blocks";
        t.java.on_share = [this](const std::string& text, const std::string& title) {
            choosers.push_back(title + "|" + text);
        };
        root = &t.load_scene_json(R"({"root": {"name": "Canvas", "children": [
            {"name": "Share", "components": [{"type": "Share"}], "button": {"on_click": [{"call": "Share.OnShareClicked"}]}},
            {"name": "Policy", "components": [{"type": "OpenPolicy"}], "button": {"on_click": [{"call": "OpenPolicy.Click"}]}}]}})");
        t.step();
    }
    void tap(const char* name) {
        t.rt.push_tap(*root->find(name));
        t.step();
    }
};

TEST_F(Menu, ShareAsksTheBridgeStepByStepForAChooser) {
    const int handles_before = platform::java_stand_in::JavaStandIn::live_handles();
    t.java.clear_calls();
    tap("Share");
    EXPECT_EQ(t.java.calls(), (Lines{
                                  "find_class android.content.Intent",
                                  "find_class org.packdeck.engine.Player",
                                  "new android.content.Intent()",
                                  "get_static android.content.Intent.ACTION_SEND",
                                  "call intent.setAction(\"android.intent.action.SEND\")",
                                  "get_static android.content.Intent.EXTRA_TEXT",
                                  "call intent.putExtra(\"android.intent.extra.TEXT\", "
                                  "\"market://details?id=org.example.blocks\")",
                                  "call intent.setType(\"text/plain\")",
                                  "get_static org.packdeck.engine.Player.currentActivity",
                                  "call_static android.content.Intent.createChooser(intent, \"Share\")",
                                  "call activity.startActivity(chooser)",
                              }));
    EXPECT_EQ(choosers, (Lines{"Share|market://details?id=org.example.blocks"}));
    EXPECT_EQ(platform::java_stand_in::JavaStandIn::live_handles(), handles_before) << "a handle was kept";
}

TEST_F(Menu, TwoTapsTwoChoosersTitledShareInEveryLanguage) {
    for (const char* lang : {"ru", "es-ES", "pt-BR", "ar", "de"}) {
        choosers.clear();
        t.java.clear_calls();
        t.system.language = lang;
        tap("Share");
        tap("Share");
        const Lines want(2, "Share|market://details?id=org.example.blocks");
        EXPECT_EQ(choosers, want) << lang;
        int found = 0;
        for (const auto& c : t.java.calls()) found += c == "find_class android.content.Intent";
        EXPECT_EQ(found, 2) << "each tap builds everything afresh";
    }
}

TEST(ShareBridge, AFailureEndsTheShareWithAnError) {
    struct Case {
        const char* missing;
        const char* logged;
    };
    for (const Case& c : {Case{"android.content.Intent", "ClassNotFoundException: android.content.Intent"},
                          Case{platform::kPlayerClass, "ClassNotFoundException: org.packdeck.engine.Player"}}) {
        TestRuntime u;
        platform::java_stand_in::JavaStandIn& java = u.java;
        java.make_missing(c.missing);
        int started = 0;
        java.on_share = [&](const std::string&, const std::string&) { ++started; };
        auto& r = u.load_scene_json(R"({"root": {"name": "Canvas", "children": [
            {"name": "Share", "components": [{"type": "Share"}], "button": {"on_click": [{"call": "Share.OnShareClicked"}]}}]}})");
        u.rt.push_tap(*r.find("Share"));
        u.step();
        EXPECT_EQ(started, 0);
        bool error = false;
        for (const auto& e : u.log->entries())
            error |= e.level == engine::LogLevel::Error && e.message.find(c.logged) != std::string::npos;
        EXPECT_TRUE(error) << c.missing;
    }
}

TEST_F(Menu, PolicyOpensTheProfileAddressUnchanged) {
    AppProfile::privacyPolicyURL = "https://policy.example/blocks?lang=all#top";
    tap("Policy");
    EXPECT_EQ(t.system.urls, (Lines{"https://policy.example/blocks?lang=all#top"}));
    EXPECT_TRUE(choosers.empty());
}

}  // namespace
