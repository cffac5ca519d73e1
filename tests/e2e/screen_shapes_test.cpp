// The bundled product on screens of other shapes than its 9:16 design: the background fills
// every pixel, titles keep to the top and the back button to the bottom, and a press where a
// button is drawn reaches that button.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "host/accessibility.hpp"
#include "host/device_screens.hpp"
#include "host/pointer_gestures.hpp"
#include "host/host.hpp"
#include "automation/script.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "platform/render/offscreen.hpp"
#include "platform/render/renderer.hpp"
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
    {412, 915, "20:9 phone"},       {360, 780, "19.5:9 phone"},   {1080, 2520, "21:9 phone"},
    {1280, 800, "landscape tablet"}, {915, 412, "phone turned"},  {844, 390, "19.5:9 phone turned"},
    {780, 360, "360-wide turned"},  {1920, 1080, "wide monitor"}, {1080, 1920, "the design's 9:16"},
};

// Nothing of the app draws pure black; a band of it is the letterbox of a drawing that does
// not fill its screen.
bool black(const std::uint8_t* p) { return p[0] < 4 && p[1] < 4 && p[2] < 4; }

class ScreenShapes : public ::testing::TestWithParam<Shape> {
protected:
    automation::Host& start(const std::string& script, const char* lang = "en") {
        auto o = automation::headless_options(home.path(), lang, "consent=none,interstitial=nofill", "shapes");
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
    engine::Runtime& rt = h.runtime();
    engine::Scene* scene = rt.scene();
    engine::Node* title = scene->find("Canvas/s3/Title");
    engine::Node* back = scene->find("Canvas/s3/Back");
    ASSERT_TRUE(title && back);
    // The title's distance to the top is the design's, at the screen's scale.
    const SDL_FRect t = l.to_pixels(title->world_rect());
    const float design_top = 1920.0f / 2 - title->position().y - title->size().y / 2;
    const float design_bottom = 1920.0f / 2 + back->position().y - back->size().y / 2;
    EXPECT_NEAR(t.y - l.off_y, design_top * l.scale, 1) << GetParam().what;
    std::vector<std::uint8_t> before, rgba;
    int w = 0, hh = 0;
    ASSERT_EQ(automation::draw_screenshot(h, before, w, hh), "");

    // A finger drawn up the screen from the middle scrolls to the end of a canvas taller than
    // the screen (a screen that shows it whole does not move); the back button is then as far
    // from the bottom as the design has it.
    bool redraw = false;
    automation::PointerGestures finger = automation::device_gestures(h, redraw);
    finger.down({540, l.view_height / 2});
    finger.move({540, l.view_height / 2 - 2000});
    finger.up({540, l.view_height / 2 - 2000});
    EXPECT_FLOAT_EQ(rt.scroll(), rt.max_scroll()) << GetParam().what;
    EXPECT_EQ(rt.max_scroll() > 0, l.view_height < 1919) << GetParam().what;
    const SDL_FRect b = l.to_pixels(back->world_rect());
    EXPECT_NEAR(l.off_y + l.view_height * l.scale - (b.y + b.h), design_bottom * l.scale, 1) << GetParam().what;

    // The banner stays where it was, at the bottom of the screen, over whatever scrolled under it.
    ASSERT_EQ(automation::draw_screenshot(h, rgba, w, hh), "");
    const float cover = automation::bottom_cover(h);
    ASSERT_GT(cover, 0) << "the banner is shown";
    const int band_top = static_cast<int>(std::ceil(l.off_y + (l.view_height - cover) * l.scale)) + 1;
    for (int y = band_top; y < static_cast<int>(l.off_y + l.view_height * l.scale) - 1; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * w * 4;
        ASSERT_TRUE(std::equal(before.begin() + row, before.begin() + row + w * 4, rgba.begin() + row))
            << GetParam().what << ": row " << y << " of the banner moved";
    }

    // A press at the drawn centre of the back button, mapped as the window and the page map a
    // pointer, finds it: its pixels there are the button's, and it goes back to a menu that
    // starts at its top.
    const int px = static_cast<int>(b.x + b.w * 0.75f), py = static_cast<int>(b.y + b.h / 2);
    ASSERT_TRUE(px >= 0 && px < w && py >= 0 && py < hh) << GetParam().what << ": the back button is off the screen";
    const std::uint8_t* c = &rgba[(static_cast<std::size_t>(py) * w + px) * 4];
    EXPECT_NEAR(c[0], 0x0F, 6);
    EXPECT_NEAR(c[1], 0x1E, 6);
    EXPECT_NEAR(c[2], 0x31, 6);
    const engine::Vec2 at = l.to_canvas(static_cast<float>(px), static_cast<float>(py));
    EXPECT_EQ(rt.button_at(at), back);
    finger.down(at);
    finger.up(at);
    const auto r = automation::run_script_text(h, "wait 1\nexpect panel s2\n", "back");
    EXPECT_EQ(r.exit_code, 0) << r.message;
    EXPECT_EQ(rt.scroll(), 0) << GetParam().what;
}

// Every panel on the way, on every shape, in the five languages: the design's body text (34 units
// and up) is drawn at 12 CSS pixels or more wherever the column is 432 wide or more (every screen
// wider than 9:16; an upright phone shows the design as drawn for its width), no text below 10;
// every part lies on the canvas, which
// lies on the screen, and each button, scrolled to as a user would, is drawn clear of the banner
// where a press finds it.
TEST_P(ScreenShapes, TextIsReadableAndEveryPartCanBeReachedAndPressed) {
    for (const char* lang : {"en", "ru", "es", "pt", "ar"}) {
        host.reset();
        auto& h = start("wait 30\nexpect panel s2\n", lang);
        const render::ScreenLayout l = layout();
        engine::Runtime& rt = h.runtime();
        render::Offscreen off(GetParam().w, GetParam().h, h.image_dirs());
        ASSERT_GE(l.off_x, 0);
        ASSERT_LE(l.off_x + 1080 * l.scale, static_cast<float>(GetParam().w) + 0.5f);
        const char* walk[][2] = {{"", "s2"},
                                 {"tap MainController.LoadScene s3", "s3"},
                                 {"tap SelectMod.mod1", "s6"},
                                 {"key back\nwait 1\nkey back", "s2"},
                                 {"tap MainController.LoadScene s4", "s4"},
                                 {"tap-node Canvas/s4/Skin1", "s9"},
                                 {"key back\nwait 1\nkey back", "s2"},
                                 {"tap MainController.LoadScene s5", "s5"}};
        for (const auto& [step, panel] : walk) {
            const auto r = automation::run_script_text(h, std::string(step) + "\nwait 1\nexpect panel " + panel + "\n", panel);
            ASSERT_EQ(r.exit_code, 0) << r.message;
            const std::string where = std::string(GetParam().what) + ", " + lang + ", " + panel;
            engine::Node* shown = rt.scene()->find(std::string("Canvas/") + panel);
            std::vector<engine::Node*> buttons;
            for (engine::Node* n : rt.scene()->nodes()) {
                bool under = false;
                for (engine::Node* up = n; up && !under; up = up->parent()) under = up == shown;
                if (!under || !n->active_in_hierarchy() || n == shown) continue;
                const engine::Rect box = n->world_rect();
                const float top = box.y + rt.scroll();  // on the canvas, not the screen
                EXPECT_TRUE(box.x >= -0.5f && box.x + box.w <= 1080.5f && top >= -0.5f && top + box.h <= rt.canvas_height() + 0.5f)
                    << where << ": " << n->path() << " lies off the canvas";
                if (n->button() && n->button()->interactable() && box.w > 0 && box.h > 0) buttons.push_back(n);
                if (!n->text() || n->text()->text().empty()) continue;
                const int size = off.renderer().label_fit(*n).pixel_size;
                EXPECT_GE(size, 10) << where << ": " << n->path();
                if (n->text()->font_size() >= 34 && 1080 * l.scale >= 431.5f) {
                    EXPECT_GE(size, 12) << where << ": " << n->path() << " \"" << n->text()->text() << "\"";
                }
            }
            for (engine::Node* b : buttons) {
                h.scroll_to(*b);
                const engine::Rect box = b->world_rect();
                const engine::Vec2 centre{box.x + box.w / 2, box.y + box.h / 2};
                EXPECT_TRUE(centre.y > 0 && centre.y < rt.view_height() - automation::bottom_cover(h)) << where << ": " << b->path();
                EXPECT_FALSE(h.covered_at(centre)) << where << ": " << b->path();
                const SDL_FRect px = l.to_pixels(box);
                EXPECT_EQ(rt.button_at(l.to_canvas(px.x + px.w / 2, px.y + px.h / 2)), b) << where << ": " << b->path();
            }
            rt.scroll_to(0);
        }
    }
}

// The keyboard's focus, moved with Tab over an add-on's page, brings each control into view
// clear of the banner, and the accessible layer's rectangle for it is where it is now drawn.
TEST_P(ScreenShapes, TheKeyboardsFocusScrollsItsControlIntoView) {
    auto& h = start("wait 30\nexpect panel s2\ntap MainController.LoadScene s3\nwait 1\ntap SelectMod.mod1\nwait 1\nexpect panel s6\n");
    engine::Runtime& rt = h.runtime();
    float furthest = 0;
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(automation::press_nav_key(h, automation::NavKey::Tab));
        h.step_frame();
        const automation::AccessItem* f = h.accessibility().focused();
        ASSERT_TRUE(f);
        furthest = std::max(furthest, rt.scroll());
        EXPECT_GE(f->rect.y, 0) << GetParam().what << ": " << f->name;
        EXPECT_LE(f->rect.y + f->rect.h, rt.view_height() - automation::bottom_cover(h)) << GetParam().what << ": " << f->name;
        for (engine::Node* n : rt.scene()->nodes())
            if (f->key == "n" + std::to_string(n->serial())) {
                EXPECT_NEAR(f->rect.y, n->world_rect().y, 0.5) << f->name;
            }
    }
    if (rt.max_scroll() > 0) {
        EXPECT_GT(furthest, 0) << GetParam().what;
    }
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
        // A phone turned: a column of 432 CSS pixels, not 9:16 of the height's 232; it scrolls.
        {2402, 1081, 2.625f, {}, 432 * 2.625f / 1080, (2402 - 432 * 2.625f) / 2, 0, 1920},
        // ... beside a notch on the left and the gesture bar below.
        {2532, 1170, 3, {0, 0, 63, 141}, 432 * 3 / 1080.0f, 141 + (2532 - 141 - 432 * 3) / 2.0f, 0, 1920},
        // A wide monitor: the column stops at 600 and the canvas grows down.
        {1920, 1080, 1, {}, 600 / 1080.0f, (1920 - 600) / 2.0f, 0, 1080 * 1080 / 600.0f},
        // Narrower than the column's minimum: the whole width.
        {300, 200, 1, {}, 300 / 1080.0f, 0, 0, 1920},
    };
    for (const auto& c : cases) {
        const render::ScreenLayout l = render::lay_out_screen(c.w, c.h, c.ratio, c.safe);
        EXPECT_NEAR(l.scale, c.scale, 1e-4) << c.w << "x" << c.h;
        EXPECT_NEAR(l.off_x, c.off_x, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(l.off_y, c.off_y, 0.01) << c.w << "x" << c.h;
        EXPECT_NEAR(l.canvas_height, c.canvas_height, 0.05) << c.w << "x" << c.h;
        EXPECT_EQ(l.min_text_pixels, static_cast<int>(std::lround(10 * c.ratio)));
        // The screen shows the canvas down to the safe area's edge, all of it or the top of it.
        EXPECT_NEAR(l.view_height * l.scale, static_cast<float>(c.h) - c.safe.top - c.safe.bottom, 0.05) << c.w << "x" << c.h;
        EXPECT_NEAR(l.canvas_height, std::max(1920.0f, l.view_height), 0.05) << c.w << "x" << c.h;
        // What covers the canvas covers the screen, under the safe areas and beside the column.
        const SDL_FRect whole = l.to_pixels({0, 0, 1080, l.canvas_height});
        EXPECT_EQ(whole.x, 0);
        EXPECT_EQ(whole.y, 0);
        EXPECT_EQ(whole.w, static_cast<float>(c.w));
        EXPECT_EQ(whole.h, static_cast<float>(c.h));
    }
}

}  // namespace
