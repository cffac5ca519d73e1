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
    engine::Node& status() { return *t.rt.scene()->find("Canvas/s11/UseStatus"); }
    fs::path copy() const { return fs::path(t.system.data_dir) / kSkinPackFileName; }
    void watch() {
        page->Ask();
        mc->on_rewarded_video_finished(1, "reward");
        t.step(3);  // the copy completes through the main-thread queue
    }
};

TEST(UseInGame, ThePageSaysWhatTheDeviceToldOfTheHandOff) {
    const std::vector<std::pair<platform::HandOff, std::string>> cases = {
        {platform::HandOff::Opening, "Opening the game with the skins…"},
        {platform::HandOff::NoApplication, "No game on this device opens skin packs"},
        {platform::HandOff::Failed, "The skins could not be handed to the game"},
    };
    for (const auto& [outcome, words] : cases) {
        SCOPED_TRACE(words);
        PackRig r;
        ASSERT_NE(r.page, nullptr);
        r.watch();
        EXPECT_FALSE(UseInGame::pending);
        EXPECT_EQ(r.visible(), "s11");
        EXPECT_FALSE(r.prompt().active_self());
        ASSERT_EQ(r.opened, std::vector<std::string>{r.copy().string()});
        EXPECT_FALSE(r.status().active_self()) << "nothing is said before the device answers";
        // An answer about another file is not the pack's.
        platform::report_hand_off((fs::path(r.t.system.data_dir) / "glow_ores.mcpack").string(), outcome);
        EXPECT_FALSE(r.status().active_self());
        platform::report_hand_off(r.copy().string(), outcome);
        EXPECT_TRUE(r.status().active_self());
        EXPECT_EQ(r.status().text()->text(), words);
    }
}

TEST(UseInGame, ACopyThatCannotBeWrittenOpensNothingAndSaysSo) {
    PackRig r;
    fs::create_directories(r.copy() / "in the way");
    r.watch();
    EXPECT_TRUE(r.opened.empty());
    EXPECT_TRUE(r.status().active_self());
    EXPECT_EQ(r.status().text()->text(), "The skins could not be handed to the game");
}

TEST(UseInGame, APageThatGoesWhileItAsksDropsThePack) {
    PackRig r;
    r.page->Ask();
    EXPECT_TRUE(UseInGame::pending);
    r.t.rt.set_scene(engine::SceneLoader::load_file(testing_support::product_scene("main.json")), 2);
    r.t.step();
    EXPECT_FALSE(UseInGame::pending);
}

}  // namespace
