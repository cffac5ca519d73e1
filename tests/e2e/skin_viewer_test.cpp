// The skin pages' 3-D figure on the bundled product: the page's own skin file on the figure,
// its face where the face belongs, the arm width the product's skins.json gives, one slow turn
// on its own and then rest, and a drag that turns it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host/host.hpp"
#include "automation/script.hpp"
#include "engine/changes.hpp"
#include "engine/scene.hpp"
#include "platform/render/offscreen.hpp"
#include "platform/render/skin_figure.hpp"
#include "screens/app_state.hpp"
#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using platform::render::Offscreen;

class SkinViewerPage : public ::testing::Test {
protected:
    void SetUp() override {
        const auto o = automation::headless_options(home.path(), "en", "consent=none,interstitial=nofill", "viewer");
        app::reset_app_state();
        host = std::make_unique<automation::Host>(o);
        run("wait 30\nexpect panel s2\n");
    }
    void run(const std::string& lines) {
        const auto r = automation::run_script_text(*host, lines, "viewer");
        ASSERT_EQ(r.exit_code, 0) << r.message;
    }
    engine::Node& figure(int page) {
        engine::Node* n = host->runtime().scene()->find("Canvas/s" + std::to_string(page) + "/Figure");
        if (!n || !n->skin_model()) throw std::runtime_error("no figure on s" + std::to_string(page));
        return *n;
    }

    testing_support::TempHome home;
    std::unique_ptr<automation::Host> host;
};

TEST_F(SkinViewerPage, FrontViewShowsThePagesSkinFaceWhereTheFaceIs) {
    for (int page : {9, 11}) {
        run("call MainController.Back s" + std::to_string(page) + "\n");  // drawn as it is first shown
        engine::Node& node = figure(page);
        const engine::SkinModel& model = *node.skin_model();
        ASSERT_FLOAT_EQ(model.yaw(), 0) << "the front comes first";
        SDL_Surface* loaded = IMG_Load((fs::path(host->options().assets) / model.texture()).c_str());
        ASSERT_NE(loaded, nullptr) << model.texture();
        SDL_Surface* skin = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_EQ(skin->w, 64);
        auto texel = [&](int x, int y) {
            SDL_Color c;
            SDL_GetRGBA(static_cast<const Uint32*>(skin->pixels)[y * skin->pitch / 4 + x], skin->format, &c.r, &c.g, &c.b, &c.a);
            return c;
        };

        Offscreen off(1080, 1920, host->image_dirs());
        off.draw(host->runtime().scene());
        const engine::Rect box = node.world_rect();
        const float s = std::min(box.h / (2 * platform::render::figure_half_height), box.w / 18);
        const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
        int compared = 0, matching = 0;
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 8; ++i) {
                // The middle of face pixel (i, j): x from the figure's right, y from the crown.
                const float x = -4 + i + 0.5f, y = 32 - j - 0.5f;
                // The hat stands half a pixel out, its pixels a little larger than the face's.
                const int hi = static_cast<int>((x + 4.5f) / 1.125f), hj = static_cast<int>((32.5f - y) / 1.125f);
                const SDL_Color hat = texel(40 + hi, 8 + hj);
                if (hat.a != 0 && hat.a != 255) continue;
                const SDL_Color want = hat.a == 255 ? hat : texel(8 + i, 8 + j);
                const SDL_Color got = off.pixel(static_cast<int>(cx + x * s), static_cast<int>(cy - (y - 16) * s));
                // Lit from the front: the face's own colour, somewhat darkened at most.
                const int wt = std::max({want.r, want.g, want.b}), gt = std::max({got.r, got.g, got.b});
                const double k = wt ? double(gt) / wt : 1;
                ++compared;
                const bool same = k > 0.8 && k < 1.02 && std::abs(got.r - k * want.r) < 12 &&
                                  std::abs(got.g - k * want.g) < 12 && std::abs(got.b - k * want.b) < 12;
                matching += same;
                if (!same)
                    ADD_FAILURE() << "s" << page << " face pixel " << i << "," << j << " drawn " << int(got.r) << ","
                                  << int(got.g) << "," << int(got.b) << ", the skin has " << int(want.r) << ","
                                  << int(want.g) << "," << int(want.b) << (hat.a ? " (hat)" : "");
            }
        SDL_FreeSurface(skin);
        EXPECT_GT(compared, 40);
        EXPECT_EQ(matching, compared) << "s" << page << ": the head's front is not the skin's face";
    }
}

TEST_F(SkinViewerPage, ArmWidthComesFromTheProductsSkinsList) {
    // The sample's skins.json gives the ninja (skin 3, page s11) slim arms, the others classic.
    for (int page = 9; page <= 14; ++page) {
        run("call MainController.Back s" + std::to_string(page) + "\nwait 0.5\n");
        EXPECT_EQ(figure(page).skin_model()->slim(), page == 11) << "s" << page;
    }
}

TEST_F(SkinViewerPage, TurnsOnceOnItsOwnThenRestsUntilDragged) {
    run("call MainController.Back s10\nwait 3\n");
    engine::SkinModel& model = *figure(10).skin_model();
    EXPECT_NEAR(model.yaw(), 90, 3);  // a slow turn: a quarter in 3 s
    run("wait 10\n");
    EXPECT_FLOAT_EQ(model.yaw(), 0);  // once round, back at the front
    const auto revision = engine::visual_revision();
    run("wait 5\n");
    EXPECT_EQ(engine::visual_revision(), revision) << "a figure at rest still changes what is drawn";

    run("drag Canvas/s10/Figure 0 100\n");
    EXPECT_NEAR(model.yaw(), 40, 1);
    run("wait 2\n");
    EXPECT_NEAR(model.yaw(), 40, 1);

    // Shown again: front first, and the slow turn again.
    run("call MainController.Back s4\nwait 0.2\ncall MainController.Back s10\nwait 1\n");
    EXPECT_NEAR(model.yaw(), 30, 3);
    run("drag Canvas/s10/Figure 0 -50\nwait 1\n");
    EXPECT_NEAR(model.yaw(), 10, 3);  // touched: the turn on its own stops
}

}  // namespace

namespace {

// A damaged skins.json among the product's assets is said in the log; the figure is still drawn,
// with classic arms.
TEST(SkinViewerList, ADamagedSkinsListIsLoggedAndTheFigureKeepsClassicArms) {
    testing_support::TempHome home;
    const fs::path assets = home.path() / "assets";
    fs::copy(testing_support::sample_assets(), assets, fs::copy_options::recursive);
    std::ofstream(assets / "skins.json", std::ios::trunc) << R"({"skins": [{"texture": )";
    auto o = automation::headless_options(home.path(), "en", "consent=none,interstitial=nofill", "viewer");
    o.assets = assets.string();
    app::reset_app_state();
    automation::Host host(o);
    const auto r = automation::run_script_text(host, "wait 30\nexpect panel s2\ncall MainController.Back s11\nwait 0.5\n", "viewer");
    ASSERT_EQ(r.exit_code, 0) << r.message;
    EXPECT_TRUE(host.log().contains("skins.json in the assets: not valid JSON"));
    engine::Node* n = host.runtime().scene()->find("Canvas/s11/Figure");
    ASSERT_TRUE(n && n->skin_model());
    EXPECT_FALSE(n->skin_model()->slim());
}

}  // namespace
