// The bundled product on screens of other shapes than its 9:16 design: the background fills
// every pixel, titles keep to the top and the back button to the bottom, and a press where a
// button is drawn reaches that button.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "automation/script.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "platform/render/screen_layout.hpp"
#include "screens/app_state.hpp"
#include "support/program.hpp"

namespace {
namespace render = platform::render;

struct Shape {
    int w, h;
    const char* what;
};

const Shape kShapes[] = {
    {412, 915, "20:9 phone"}, {360, 780, "19.5:9 phone"}, {1080, 2520, "21:9 phone"},
    {1280, 800, "landscape tablet"}, {915, 412, "phone turned"}, {1080, 1920, "the design's 9:16"},
};

// Nothing of the app draws pure black; a band of it is the letterbox of a drawing that does
// not fill its screen.
bool black(const std::uint8_t* p) { return p[0] < 4 && p[1] < 4 && p[2] < 4; }

class ScreenShapes : public ::testing::TestWithParam<Shape> {
protected:
    automation::Host& start(const std::string& script) {
        auto o = automation::headless_options(home.path(), "en", "consent=none", "shapes");
        o.window_width = GetParam().w;
        o.window_height = GetParam().h;
        app::reset_app_state();
        host = std::make_unique<automation::Host>(o);
        const auto r = automation::run_script_text(*host, script, "shapes");
        EXPECT_EQ(r.exit_code, 0) << r.message;
        return *host;
    }
    render::ScreenLayout layout() const { return automation::headless_layout(host->options()); }

    testing_support::TempHome home;
    std::unique_ptr<automation::Host> host;
};

TEST_P(ScreenShapes, EveryRowAndColumnShowsTheApp) {
    for (const char* panel : {"s2", "s3"}) {
        start(std::string("wait 30\nexpect panel s2\n") +
              (std::string(panel) == "s2" ? "" : "tap MainController.LoadScene s3\nwait 1\nexpect panel s3\n"));
        std::vector<std::uint8_t> rgba;
        int w = 0, h = 0;
        ASSERT_EQ(automation::draw_screenshot(*host, rgba, w, h), "");
        ASSERT_EQ(w, GetParam().w);
        ASSERT_EQ(h, GetParam().h);
        int black_rows = 0, black_columns = 0;
        for (int y = 0; y < h; ++y) {
            bool all = true;
            for (int x = 0; x < w && all; ++x) all = black(&rgba[(static_cast<std::size_t>(y) * w + x) * 4]);
            black_rows += all;
        }
        for (int x = 0; x < w; ++x) {
            bool all = true;
            for (int y = 0; y < h && all; ++y) all = black(&rgba[(static_cast<std::size_t>(y) * w + x) * 4]);
            black_columns += all;
        }
        EXPECT_EQ(black_rows, 0) << GetParam().what << ", " << panel;
        EXPECT_EQ(black_columns, 0) << GetParam().what << ", " << panel;
    }
}

TEST_P(ScreenShapes, TitlesKeepToTheTopBackToTheBottomAndTapsLandOnWhatIsDrawn) {
    auto& h = start("wait 30\nexpect panel s2\ntap MainController.LoadScene s3\nwait 1\nexpect panel s3\n");
    const render::ScreenLayout l = layout();
    engine::Scene* scene = h.runtime().scene();
    engine::Node* title = scene->find("Canvas/s3/Title");
    engine::Node* back = scene->find("Canvas/s3/Back");
    ASSERT_TRUE(title && back);
    // Their distances to the screen's edges are the design's, at the screen's scale.
    const SDL_FRect t = l.to_pixels(title->world_rect()), b = l.to_pixels(back->world_rect());
    const float design_top = 1920.0f / 2 - title->position().y - title->size().y / 2;
    const float design_bottom = 1920.0f / 2 + back->position().y - back->size().y / 2;
    EXPECT_NEAR(t.y - l.off_y, design_top * l.scale, 1) << GetParam().what;
    EXPECT_NEAR(l.off_y + l.canvas_height * l.scale - (b.y + b.h), design_bottom * l.scale, 1) << GetParam().what;

    // A press at the drawn centre of the back button, mapped as the window and the page map a
    // pointer, finds the back button; its pixels there are the button's.
    std::vector<std::uint8_t> rgba;
    int w = 0, hh = 0;
    ASSERT_EQ(automation::draw_screenshot(h, rgba, w, hh), "");
    const int px = static_cast<int>(b.x + b.w * 0.75f), py = static_cast<int>(b.y + b.h / 2);
    const std::uint8_t* c = &rgba[(static_cast<std::size_t>(py) * w + px) * 4];
    EXPECT_NEAR(c[0], 0x0F, 6);
    EXPECT_NEAR(c[1], 0x1E, 6);
    EXPECT_NEAR(c[2], 0x31, 6);
    EXPECT_EQ(h.runtime().button_at(l.to_canvas(static_cast<float>(px), static_cast<float>(py))), back);
    const auto r = automation::run_script_text(h, "tap-node Canvas/s3/Back\nwait 1\nexpect panel s2\n", "back");
    EXPECT_EQ(r.exit_code, 0) << r.message;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ScreenShapes, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::to_string(info.param.w) + "x" + std::to_string(info.param.h); });

TEST(ScreenLayout, TheWidthFixesTheScaleAndAWideScreenGetsAColumn) {
    struct Case {
        int w, h;
        float ratio;
        render::SafeArea safe;
        float scale, off_x, off_y, canvas_height;
    };
    const Case cases[] = {
        {1080, 1920, 1, {}, 1, 0, 0, 1920},
        {1081, 2402, 2.625f, {}, 1081 / 1080.0f, 0, 0, 2402 * 1080 / 1081.0f},
        // A notch above and the gesture bar below: the canvas sits between them.
        {1080, 2400, 3, {90, 0, 60, 0}, 1, 0, 90, 2250},
        {1280, 800, 1, {}, 800 / 1920.0f, (1280 - 450) / 2.0f, 0, 1920},
    };
    for (const auto& c : cases) {
        const render::ScreenLayout l = render::lay_out_screen(c.w, c.h, c.ratio, c.safe);
        EXPECT_NEAR(l.scale, c.scale, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(l.off_x, c.off_x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(l.off_y, c.off_y, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(l.canvas_height, c.canvas_height, 0.05) << c.w << "x" << c.h;
        EXPECT_EQ(l.min_text_pixels, static_cast<int>(std::lround(10 * c.ratio)));
        // What covers the canvas covers the screen, under the safe areas and beside the column.
        const SDL_FRect whole = l.to_pixels({0, 0, 1080, l.canvas_height});
        EXPECT_EQ(whole.w, static_cast<float>(c.w));
        EXPECT_EQ(whole.h, static_cast<float>(c.h));
    }
}

}  // namespace
