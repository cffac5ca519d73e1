// The waits of the bundled product, as a user sees them: a start-up bar that keeps moving until
// the menu, and an install panel that shows its fill, says when it is ready and keeps its
// delivery button disabled until then.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "automation/script.hpp"
#include "engine/scene.hpp"
#include "platform/render/offscreen.hpp"
#include "screens/app_state.hpp"
#include "screens/progress.hpp"
#include "support/program.hpp"

namespace {
using platform::render::Offscreen;

// WCAG relative luminance and contrast ratio of two drawn pixels.
double luminance(SDL_Color c) {
    auto lin = [](Uint8 v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(SDL_Color a, SDL_Color b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class Waits : public ::testing::Test {
protected:
    automation::Host& start(const std::string& ads = "consent=none") {
        const auto o = automation::headless_options(home.path(), "en", ads, "waits");
        app::reset_app_state();
        host = std::make_unique<automation::Host>(o);
        return *host;
    }
    void run(const std::string& lines) {
        const auto r = automation::run_script_text(*host, lines, "waits");
        ASSERT_EQ(r.exit_code, 0) << r.message;
    }
    engine::Node* shown(const std::string& name) {
        for (engine::Node* n : host->runtime().scene()->nodes())
            if (n->name() == name && n->active_in_hierarchy()) return n;
        return nullptr;
    }
    Offscreen& draw() {
        if (!off) off = std::make_unique<Offscreen>(1080, 1920, host->image_dirs());
        off->draw(host->runtime().scene(), automation::pointers(automation::device_overlays(*host)));
        return *off;
    }
    SDL_Color pixel_at(engine::Node& n, float fx, float fy) {
        const engine::Rect r = n.world_rect();
        return off->pixel(static_cast<int>(r.x + r.w * fx), static_cast<int>(r.y + r.h * fy));
    }

    testing_support::TempHome home;
    std::unique_ptr<automation::Host> host;
    std::unique_ptr<Offscreen> off;
};

TEST(StartupBarFill, InStepWithTheClockThenEverSlowerNeverArriving) {
    struct Case {
        double t;
        float expected;
    };
    for (const Case& c : {Case{0, 0.4f}, Case{5, 0.6f}, Case{10, 0.8f}, Case{-1, 0.4f}})
        EXPECT_NEAR(StartupBar::fill_at(c.t, 0.4, 0.9, 12.5), c.expected, 1e-4) << c.t;
    float last = StartupBar::fill_at(10, 0, 1, 10);
    for (double t = 10.5; t < 60; t += 0.5) {
        const float f = StartupBar::fill_at(t, 0, 1, 10);
        EXPECT_GT(f, last) << t;
        EXPECT_LT(f, 1.0f) << t;
        last = f;
    }
}

TEST_F(Waits, StartUpBarMovesOnEveryScreenUntilTheMenu) {
    start();
    float last = -1;
    int samples = 0;
    for (double t = 0; t < 40 && !shown("s2"); t += 0.5) {
        engine::Node* bar = shown("LoadingBar");
        ASSERT_NE(bar, nullptr) << "no loading bar on screen at " << t << " s, scene " << host->runtime().scene_index();
        const float fill = bar->image()->fill_amount();
        EXPECT_GT(fill, last) << "the bar stood still at " << t << " s";
        EXPECT_LT(fill, 1.0f);
        last = fill;
        ++samples;
        run("wait 0.5\n");
    }
    EXPECT_GT(samples, 40);  // the whole wait: two splash scenes and the main scene's splash
    EXPECT_NE(shown("s2"), nullptr);
}

TEST_F(Waits, InstallPanelShowsItsFillAndWhenItIsReady) {
    start();
    run("wait 30\nexpect panel s2\ncall SelectMod.mod1\ncall MainController.LoadingFile\n"
        "call MainController.showRewardedVideo\nad watch\nexpect panel s8\nwait 2.5\n");
    engine::Node* bar = shown("InstallBar");
    engine::Node* button = shown("InstallButton");
    ASSERT_TRUE(bar && button);
    engine::Node* label = host->runtime().scene()->find("Canvas/s8/Percent");
    engine::Node* reason = host->runtime().scene()->find("Canvas/s8/WaitReason");
    engine::Node* ready = host->runtime().scene()->find("Canvas/s8/ReadyNote");
    ASSERT_TRUE(label && reason && ready);

    // Mid fill: the percent, the reason, a button that takes no tap and looks it.
    EXPECT_TRUE(std::regex_match(label->text()->text(), std::regex("(4[5-9]|5[0-5])%"))) << label->text()->text();
    EXPECT_TRUE(reason->active_in_hierarchy());
    EXPECT_FALSE(ready->active_in_hierarchy());
    EXPECT_FALSE(button->button()->interactable());
    draw();
    const double fill_on_track = contrast(pixel_at(*bar, 0.1f, 0.5f), pixel_at(*bar, 0.9f, 0.5f));
    EXPECT_GE(fill_on_track, 3.0) << "the fill hardly stands out from its track";
    const SDL_Color dimmed = pixel_at(*button, 0.05f, 0.5f);
    // A script may not tap it, and says why; the pointer's tap is not taken.
    const auto refused = automation::run_script_text(*host, "tap down.OpenFile1\n", "waits");
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.message.find("cannot be pressed: it is switched off (Install opens when the bar is full)"),
              std::string::npos)
        << refused.message;
    host->runtime().push_tap(*button);
    run("wait 0.2\n");
    EXPECT_FALSE(std::filesystem::exists(home.path() / "data" / "block_raiders.mcaddon")) << "a disabled button delivered";

    run("wait 3\n");
    EXPECT_EQ(label->text()->text(), "100%");
    EXPECT_TRUE(ready->active_in_hierarchy());
    EXPECT_EQ(ready->text()->text(), "Ready to install");
    EXPECT_FALSE(reason->active_in_hierarchy());
    EXPECT_TRUE(button->button()->interactable());
    draw();
    const SDL_Color enabled = pixel_at(*button, 0.05f, 0.5f);
    EXPECT_GT(luminance(enabled), luminance(dimmed) * 1.5) << "the disabled button looks the same as the enabled one";
}

}  // namespace
