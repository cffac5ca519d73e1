// The desktop's keyboard road: an install and a skin save with Tab, Shift+Tab, Enter, Space,
// the arrows and Escape alone, as script lines (the window maps its keys onto the same ones), and
// a focus ring that the renderer draws where the focus is.
#include <gtest/gtest.h>

#include "host/accessibility.hpp"
#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "automation/script.hpp"
#include "engine/color.hpp"
#include "engine/scene.hpp"
#include "profile/app_profile.hpp"
#include "screens/app_state.hpp"
#include "support/program.hpp"

namespace {

class KeyboardRoad : public ::testing::Test {
protected:
    void SetUp() override {
        app::reset_app_state();
        host = std::make_unique<automation::Host>(
            automation::headless_options(home.path(), "en", "consent=none,interstitial=nofill", "keys"));
    }
    void run(const std::string& lines) {
        const auto r = automation::run_script_text(*host, lines, "keys");
        ASSERT_EQ(r.exit_code, 0) << r.message;
    }
    testing_support::TempHome home;
    std::unique_ptr<automation::Host> host;
};

TEST_F(KeyboardRoad, InstallAndSkinSaveByKeysAlone) {
    run(R"(wait 30
expect panel s2
key tab
expect focus "Add-ons"
key enter
wait 0.2
expect panel s3
key tab
key tab
expect focus "Glow-Ores Open"
key shift-tab
expect focus "Block Raiders Open"
key tab
key space
wait 0.2
expect panel s6
key tab
expect focus "Install"
key enter
expect panel s16
key tab
expect focus "Watch a video"
key enter
wait 6
key tab
expect focus "Close"
key enter
wait 0.2
expect panel s8
wait 5.2
key tab
expect focus "INSTALL"
key enter
wait 0.2
expect opened data:glow_ores.mcpack
key escape
key escape
key escape
wait 0.2
expect panel s2
key tab
key tab
expect focus "Skins"
key enter
wait 0.2
key tab
key tab
expect focus "Explorer"
key enter
wait 0.2
expect panel s10
key tab
expect focus "Explorer, 3-D figure"
key right
key right
key up
key tab
key tab
expect focus "Save to gallery"
key enter
wait 0.2
expect shown "Saved to Gallery"
expect file "gallery:Skins Minecraft/skin_explorer_custom.png"
key escape
wait 0.2
expect panel s4
)");
    // Two steps round and one up, from the front where the drag stopped the turn on its own.
    const engine::SkinModel* figure = host->runtime().scene()->find("Canvas/s10/Figure")->skin_model();
    EXPECT_FLOAT_EQ(figure->pitch(), automation::Accessibility::kTurnStep);
}

// Tab wraps round the screen's buttons, Shift+Tab the other way; the ring is two bands round the
// focused button, the product's title colour inside and whichever of black and white stands
// further from it outside, so one of them keeps 3:1 against whatever lies around the button.
TEST_F(KeyboardRoad, TabWrapsAndTheRingStandsOut) {
    run("wait 30\nexpect panel s2\nkey shift-tab\nexpect focus \"Privacy policy\"\nkey tab\nexpect focus \"Add-ons\"\n");
    const auto ring = host->accessibility().focus_ring();
    ASSERT_EQ(ring.items.size(), 8u);
    const engine::Color title = *engine::parse_color(AppProfile::TextTitleColor);
    EXPECT_EQ(ring.items[4].fill, title);
    EXPECT_GE(engine::contrast_ratio(ring.items[0].fill, title), 3.0);
    const engine::Rect button = host->runtime().scene()->find("Canvas/s2/AddOns")->world_rect();
    for (const auto& band : ring.items) {
        EXPECT_FALSE(band.blocks) << "the ring takes no taps";
        const bool outside = band.rect.x + band.rect.w <= button.x || band.rect.x >= button.x + button.w ||
                             band.rect.y + band.rect.h <= button.y || band.rect.y >= button.y + button.h;
        EXPECT_TRUE(outside) << "the ring covers nothing of the button";
    }
    // Drawn with the device's screens, so the window and the screenshots show it.
    EXPECT_EQ(automation::device_overlays(*host).back().items.size(), 8u);
    run("key escape\nwait 0.2\n");
}

TEST_F(KeyboardRoad, AnUnknownKeyIsAMalformedLine) {
    const auto r = automation::check_script_text("key f13\n", "keys");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.message.find("tab"), std::string::npos) << r.message;
}

}  // namespace
