// Right-to-left layout: positions flip within their parents, a node can opt out, and taps land
// on what is drawn.
#include <gtest/gtest.h>

#include "support/test_runtime.hpp"

namespace {

const char* kScene = R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
  {"name": "Panel", "pos": [-140, 0], "size": [800, 1920], "children": [
    {"name": "Icon", "pos": [-300, 0], "size": [100, 100], "button": {}}
  ]},
  {"name": "Shots", "mirror": false, "pos": [0, 600], "size": [1080, 200], "children": [
    {"name": "First", "pos": [-400, 0], "size": [100, 100]}
  ]}
]}})";

TEST(Mirror, ArabicFlipsPositionsWithinParentsExceptWhereANodeOptsOut) {
    struct Case {
        const char* tag;
        float icon_x, panel_x, first_x;  // left edges on the canvas
    };
    // LTR: Panel spans 0..800, Icon's centre at 400-300. RTL: Panel spans 280..1080 and Icon sits
    // 300 right of its centre.
    const std::vector<Case> cases = {{"en", 50, 0, 90}, {"ar-SA", 930, 280, 90}, {"fr", 50, 0, 90}};
    for (const auto& c : cases) {
        testing_support::TestRuntime t;
        t.system.language = c.tag;
        auto& root = t.load_scene_json(kScene);
        engine::Node& icon = *root.find("Panel/Icon");
        EXPECT_FLOAT_EQ(icon.world_rect().x, c.icon_x) << c.tag;
        EXPECT_FLOAT_EQ(root.find("Panel")->world_rect().x, c.panel_x) << c.tag;
        EXPECT_FLOAT_EQ(root.find("Shots/First")->world_rect().x, c.first_x) << c.tag;
        // The tap finds the button where it is drawn, and nothing where it would be unmirrored.
        const engine::Rect r = icon.world_rect();
        EXPECT_EQ(t.rt.button_at({r.x + 50, r.y + 50}), &icon) << c.tag;
        EXPECT_EQ(t.rt.button_at({1080 - (r.x + 50), r.y + 50}), nullptr) << c.tag;
    }
}

}  // namespace
