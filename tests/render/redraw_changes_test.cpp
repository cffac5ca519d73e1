// Drawing only what changed gives the very pixels a whole drawing gives, frame after frame.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "engine/scene.hpp"
#include "platform/render/offscreen.hpp"
#include "support/test_runtime.hpp"

namespace {
namespace fs = std::filesystem;
namespace render = platform::render;

void save_picture(const fs::path& path, int w, int h, const std::function<SDL_Color(int, int)>& at) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = at(x, y);
            static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x] = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Both outputs in each format an offscreen draws in.
class RedrawChanges : public ::testing::TestWithParam<Uint32> {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("packdeck-redraw-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // Pictures drawn scaled (every source pixel shows), a skin with see-through parts.
        auto checks = [](int x, int y) {
            return SDL_Color{static_cast<Uint8>(x * 30), static_cast<Uint8>(y * 30), static_cast<Uint8>((x ^ y) * 40), 255};
        };
        save_picture(dir / "bg.png", 7, 9, checks);
        save_picture(dir / "bar.png", 5, 2, checks);
        save_picture(dir / "skin.png", 64, 64, [](int x, int y) {
            return SDL_Color{static_cast<Uint8>(x * 4), static_cast<Uint8>(y * 4), 128, static_cast<Uint8>(y < 16 && x > 32 ? 90 : 255)};
        });
        t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "image": {"sprite": "bg"}, "children": [
            {"name": "Frame", "pos": [0, 700], "size": [700, 300], "clip": true, "image": {"color": "#203040"},
             "children": [{"name": "Inside", "pos": [300, 0], "size": [500, 200], "image": {"sprite": "bar"}}]},
            {"name": "Figure", "pos": [0, 0], "size": [600, 700], "image": {"color": "#0F1E3180", "radius": 32},
             "skin_model": {"texture": "skin"}},
            {"name": "Over", "pos": [0, -300], "size": [500, 120],
             "text": {"text": "Над фигурой", "size": 60, "color": "#FFFFFF", "backdrop": "#00000080"}},
            {"name": "Bar", "pos": [0, -500], "size": [800, 60], "image": {"sprite": "bar", "filled": true, "fill": 0.3}},
            {"name": "Count", "pos": [300, -700], "size": [200, 100], "text": {"text": "3", "size": 70}},
            {"name": "Locked", "pos": [-300, -700], "size": [300, 120], "image": {"color": "#C08020", "radius": 20},
             "button": {}, "children": [{"name": "Label", "size": [300, 120], "text": {"text": "Save", "size": 50}}]}
        ]}})");
        scene = t.rt.scene();
        scene->find("Canvas/Locked")->button()->set_interactable(false);
        render::OverlayItem count;
        count.rect = {700, 100, 300, 140};
        count.fill = {0, 0, 0, 0.6f};
        count.radius = 20;
        count.text = "5";
        count.font_size = 60;
        countdown.items.push_back(count);
        kept = std::make_unique<render::Offscreen>(540, 960, std::vector<std::string>{dir.string()}, GetParam());
        whole = std::make_unique<render::Offscreen>(540, 960, std::vector<std::string>{dir.string()}, GetParam());
    }
    void TearDown() override { fs::remove_all(dir); }

    // Draws the changes into the kept output and the whole scene into the other: the same pixels.
    SDL_Rect frame() {
        const SDL_Rect changed = kept->draw_changes(scene, {&countdown});
        whole->draw(scene, {&countdown});
        const std::vector<std::uint8_t> pixels = kept->rgba();
        EXPECT_TRUE(pixels == whole->rgba());
        if (GetParam() == render::rgbx_format) {
            // The fourth byte is made opaque wherever a drawing went.
            std::size_t clear = 0;
            for (std::size_t i = 3; i < pixels.size(); i += 4) clear += pixels[i] != 255;
            EXPECT_EQ(clear, 0u);
        }
        return changed;
    }

    testing_support::TestRuntime t;
    fs::path dir;
    engine::Scene* scene = nullptr;
    render::Overlay countdown;
    std::unique_ptr<render::Offscreen> kept, whole;
};

TEST_P(RedrawChanges, EachChangeRedrawsLittleAndGivesTheWholeDrawingsPixels) {
    frame();  // the first drawing is whole
    engine::SkinModel& figure = *scene->find("Canvas/Figure")->skin_model();
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"the figure turns", [&] { figure.set_yaw(20); }},
        {"and turns on", [&] { figure.set_yaw(47.5f); }},
        {"it tips", [&] { figure.set_pitch(-12); }},
        {"the bar fills", [&] { scene->find("Canvas/Bar")->image()->set_fill_amount(0.55f); }},
        {"the countdown ticks", [&] { countdown.items[0].text = "4"; }},
        {"a label under others changes", [&] { scene->find("Canvas/Count")->text()->set_text("2"); }},
        {"a disabled button is pressed", [&] { scene->find("Canvas/Locked")->button()->set_pressed(true); }},
        {"the figure and the bar at once", [&] {
             figure.set_yaw(90);
             scene->find("Canvas/Bar")->image()->set_fill_amount(0.8f);
         }},
        {"inside a clipped frame", [&] { scene->find("Canvas/Frame/Inside")->image()->set_color({1, 0.5f, 0.5f, 1}); }},
        {"the label over the figure", [&] { scene->find("Canvas/Over")->text()->set_text("Über der Figur"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const SDL_Rect changed = frame();
        EXPECT_GT(changed.w * changed.h, 0);
        EXPECT_LT(changed.w * changed.h, 540 * 960 / 2) << "drawn whole";
    }
    SCOPED_TRACE("then nothing");
    const SDL_Rect none = frame();
    EXPECT_EQ(none.w * none.h, 0);
}

// A node shown or hidden, or the output lost, redraws everything; what follows is partial again.
TEST_P(RedrawChanges, AChangeOfShapeRedrawsWholeAndThenLittleAgain) {
    frame();
    engine::SkinModel& figure = *scene->find("Canvas/Figure")->skin_model();
    figure.set_yaw(30);
    frame();
    scene->find("Canvas/Over")->set_active(false);
    figure.set_yaw(60);
    SDL_Rect changed = frame();
    EXPECT_EQ(changed.w * changed.h, 540 * 960);
    figure.set_yaw(75);
    changed = frame();
    EXPECT_LT(changed.w * changed.h, 540 * 960 / 2);
    kept->renderer().forget_output();
    changed = frame();
    EXPECT_EQ(changed.w * changed.h, 540 * 960);
}

// Steps are written over in place from one drawing to the next: after the tree's shape changed,
// a step that was another part before carries nothing of it, and an unchanged screen redraws
// nothing (the figure's turn only its own part), in both of the drawings it alternates between.
TEST_P(RedrawChanges, AStepThatWasAnotherPartBeforeIsNoChange) {
    frame();
    scene->find("Canvas/Frame")->set_active(false);
    frame();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const SDL_Rect none = frame();
        EXPECT_EQ(none.w * none.h, 0);
    }
    engine::SkinModel& figure = *scene->find("Canvas/Figure")->skin_model();
    for (float yaw : {15.0f, 30.0f}) {
        SCOPED_TRACE(yaw);
        figure.set_yaw(yaw);
        const SDL_Rect changed = frame();
        EXPECT_GT(changed.w * changed.h, 0);
        EXPECT_LT(changed.w * changed.h, 540 * 960 / 4);
    }
}

// At rest the kept picture and the open faces are let go; the next changes make them again, the
// first text of each language opening its face then, and give the pixels a whole drawing gives.
TEST_P(RedrawChanges, AfterARestTheNextChangesDrawAsBefore) {
    frame();
    engine::SkinModel& figure = *scene->find("Canvas/Figure")->skin_model();
    figure.set_yaw(20);
    frame();  // a kept picture and faces open, now let go
    struct Case {
        const char* language;
        const char* text;
    };
    const Case cases[] = {
        {"ar", "فوق الشكل 3"}, {"ru", "Над фигурой"}, {"es", "Sobre la figura"},
        {"pt", "Sobre a figura"}, {"en", "Over the figure"}, {"ar, in a Latin box", "Skins مغامرات"},
    };
    float yaw = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        kept->renderer().rest();
        scene->find("Canvas/Over")->text()->set_text(c.text);
        figure.set_yaw(yaw += 15);
        const SDL_Rect changed = frame();
        EXPECT_GT(changed.w * changed.h, 0);
        EXPECT_LT(changed.w * changed.h, 540 * 960 / 2) << "drawn whole";
    }
    kept->renderer().rest();
    scene->find("Canvas/Locked")->button()->set_pressed(true);
    frame();
}

// A picture drawn large and small is kept at the larger size; let go at rest and decoded again
// for a change to its small copy alone, it is kept at that size again, not the small one (which
// would draw other pixels there).
TEST(RedrawAfterRest, APictureComesBackAtTheSizeItWasKeptAt) {
    const fs::path dir = fs::temp_directory_path() / ("packdeck-rest-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    save_picture(dir / "fine.png", 400, 400, [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 7), static_cast<Uint8>(y * 5), static_cast<Uint8>((x ^ y) * 3), 255};
    });
    testing_support::TestRuntime t;
    t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "image": {"color": "#102030"}, "children": [
        {"name": "Small", "pos": [-400, 700], "size": [90, 51], "image": {"sprite": "fine"}},
        {"name": "Large", "pos": [0, -300], "size": [800, 800], "image": {"sprite": "fine"}}
    ]}})");
    engine::Scene* scene = t.rt.scene();
    render::Offscreen kept(540, 960, {dir.string()}), whole(540, 960, {dir.string()});
    auto frame = [&] {
        const SDL_Rect changed = kept.draw_changes(scene);
        whole.draw(scene);
        EXPECT_TRUE(kept.rgba() == whole.rgba());
        return changed;
    };
    frame();
    kept.renderer().rest();
    scene->find("Canvas/Small")->image()->set_color({0.9f, 1, 1, 1});
    const SDL_Rect changed = frame();
    EXPECT_LT(changed.w * changed.h, 540 * 960 / 4) << "drawn whole";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Formats, RedrawChanges, ::testing::Values(SDL_PIXELFORMAT_RGBA32, render::rgbx_format),
                         [](const auto& info) { return info.param == SDL_PIXELFORMAT_RGBA32 ? "rgba" : "rgbx"; });

}  // namespace
