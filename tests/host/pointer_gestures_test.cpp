// A pointer's press, moves and release become the app's taps and drags as on a touch screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/pointer_gestures.hpp"
#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "support/test_runtime.hpp"

namespace {

struct GestureProbe : engine::Component, engine::DragHandler {
    static inline std::vector<std::string> seen;
    void Tap() { seen.push_back("tap"); }
    void on_drag(float dx, float dy) override {
        seen.push_back("drag " + std::to_string(static_cast<int>(dx)) + " " + std::to_string(static_cast<int>(dy)));
    }
    static void describe(engine::TypeBuilder<GestureProbe>& t) { t.op("Tap", &GestureProbe::Tap); }
};
ENGINE_COMPONENT(GestureProbe);

TEST(PointerGestures, PressMovesAndReleaseBecomeTapsAndDrags) {
    struct Case {
        const char* what;
        std::vector<engine::Vec2> moves;  // from the card's centre, in order
        engine::Vec2 release;             // from the card's centre
        bool covered;                     // the device covers the card
        std::vector<std::string> app_sees;
        int device_releases;
    };
    const Case cases[] = {
        {"a press released where it began taps", {}, {0, 0}, false, {"tap"}, 0},
        {"a move inside the slop is still a tap", {{5, 5}}, {5, 5}, false, {"tap"}, 0},
        {"a move past the slop drags and taps nothing", {{30, 0}}, {30, 0}, false, {"drag 30 0"}, 0},
        {"drags count y up", {{0, 30}, {0, 50}}, {0, 50}, false, {"drag 0 -30", "drag 0 -20"}, 0},
        {"released off the button taps nothing", {}, {600, 0}, false, {}, 0},
        {"a press on the device never reaches the app", {{30, 0}}, {0, 0}, true, {}, 1},
    };
    for (const Case& c : cases) {
        testing_support::TestRuntime t;
        auto& root = t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
            {"name": "Card", "size": [400, 400], "components": [{"type": "GestureProbe"}], "children": [
                {"name": "Face", "size": [400, 400],
                 "button": {"on_click": [{"call": "GestureProbe.Tap", "target": "Canvas/Card"}]}}]}]}})");
        const engine::Rect r = root.find("Card")->world_rect();
        const engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
        auto at = [&](engine::Vec2 d) { return engine::Vec2{centre.x + d.x, centre.y + d.y}; };
        int device_releases = 0;
        automation::PointerGestures g(
            t.rt, [&](engine::Vec2) { return c.covered; }, [&](engine::Vec2, engine::Vec2) { ++device_releases; });
        GestureProbe::seen.clear();
        g.down(centre);
        for (engine::Vec2 m : c.moves) g.move(at(m));
        g.up(at(c.release));
        t.step();
        EXPECT_EQ(GestureProbe::seen, c.app_sees) << c.what;
        EXPECT_EQ(device_releases, c.device_releases) << c.what;
    }
}

// On a screen that shows only part of the canvas, a drag off any draggable node scrolls it with
// the finger (a press on a button that turns into one taps nothing), the wheel scrolls by notches,
// and the scroll stays inside the canvas; the node under the finger is where it is now drawn.
TEST(PointerGestures, ADragOrTheWheelScrollsACanvasTallerThanTheScreen) {
    testing_support::TestRuntime t;
    auto& root = t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
        {"name": "Probe", "size": [0, 0], "components": [{"type": "GestureProbe"}]},
        {"name": "Low", "pos": [0, -700], "size": [400, 200],
         "button": {"on_click": [{"call": "GestureProbe.Tap", "target": "Canvas/Probe"}]}}]}})");
    t.rt.set_canvas_height(1920, 1000);
    ASSERT_EQ(t.rt.max_scroll(), 920);
    automation::PointerGestures g(t.rt, [](engine::Vec2) { return false; }, [](engine::Vec2, engine::Vec2) {});
    GestureProbe::seen.clear();
    engine::Node* low = root.find("Low");
    const float low_y = low->world_rect().y;  // 1560: below the screen's 1000
    // Up by 300 from a press on nothing: the canvas follows the finger.
    g.down({540, 900});
    g.move({540, 750});
    g.move({540, 600});
    g.up({540, 600});
    EXPECT_FLOAT_EQ(t.rt.scroll(), 300);
    EXPECT_FLOAT_EQ(low->world_rect().y, low_y - 300);
    // The wheel: two notches down, then far past the end.
    g.wheel(2);
    EXPECT_FLOAT_EQ(t.rt.scroll(), 300 + 2 * automation::PointerGestures::kWheelStep);
    g.wheel(100);
    EXPECT_FLOAT_EQ(t.rt.scroll(), 920);
    // A press on the button that moves scrolls and taps nothing; one that stays taps it, at the
    // place it is drawn after the scroll.
    const engine::Rect r = low->world_rect();
    const engine::Vec2 on{r.x + r.w / 2, r.y + r.h / 2};
    ASSERT_LT(on.y, 1000);
    g.down(on);
    g.move({on.x, on.y + 100});
    g.up({on.x, on.y + 100});
    t.step();
    EXPECT_FLOAT_EQ(t.rt.scroll(), 820);
    EXPECT_TRUE(GestureProbe::seen.empty());
    const engine::Rect moved = low->world_rect();
    const engine::Vec2 now{moved.x + moved.w / 2, moved.y + moved.h / 2};
    g.down(now);
    g.up(now);
    t.step();
    EXPECT_EQ(GestureProbe::seen, std::vector<std::string>{"tap"});
    // A canvas the screen shows whole does not scroll.
    t.rt.set_canvas_height(1920, 0);
    EXPECT_EQ(t.rt.scroll(), 0);
    g.wheel(3);
    EXPECT_EQ(t.rt.scroll(), 0);
}

}  // namespace
