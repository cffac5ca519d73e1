#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screens/save_skin.hpp"
#include "screens/select_mod.hpp"
#include "screens/selection_views.hpp"
#include "screens/wallpaper.hpp"
#include "support/test_runtime.hpp"

namespace {

using testing_support::TestRuntime;

// A hidden panel with one image per name; the view goes on the panel, and showing the panel
// runs the view.
struct Panel {
    engine::Node& node;
    explicit Panel(engine::Node& root) : node(root.add_child("panel")) { node.set_active(false); }
    engine::Node& image(const std::string& name) {
        if (auto* n = node.find(name)) return *n;
        auto& n = node.add_child(name);
        n.add_image();
        return n;
    }
    std::vector<std::string> visible() {
        std::vector<std::string> out;
        for (auto& c : node.children())
            if (c->active_self()) out.push_back(c->name());
        return out;
    }
    void show() {
        node.set_active(false);
        node.set_active(true);
    }
};

using Names = std::vector<std::string>;

TEST(SelectMod, PicksWriteTheirFieldAndOwnPendingFlagOnly) {
    TestRuntime t;
    auto& root = t.make_scene();
    auto& mod = root.add_child("catalogue").add_component<SelectMod>();
    EXPECT_EQ(SelectMod::MOD, 0);  // until the component starts
    t.step();
    EXPECT_EQ(SelectMod::MOD, 1);
    mod.skin4();
    mod.wall2();
    mod.mod3();
    EXPECT_EQ(SelectMod::SKIN, 4);
    EXPECT_EQ(SelectMod::WALL, 2);
    EXPECT_EQ(SelectMod::MOD, 3);
    EXPECT_TRUE(SaveSkin::isSkin4);
    EXPECT_TRUE(wallpaper::wall2);
    EXPECT_FALSE(SaveSkin::isSkin1 || SaveSkin::isSkin2 || SaveSkin::isSkin3 || SaveSkin::isSkin5 ||
                 SaveSkin::isSkin6 || wallpaper::wall1);
    // A second component starting later sets the add-on back to the first.
    mod.mod2();
    root.add_child("other").add_component<SelectMod>();
    t.step();
    EXPECT_EQ(SelectMod::MOD, 1);
    EXPECT_EQ(SelectMod::SKIN, 4);
}

TEST(SetSkinImage, ShowsTheSkinBeforeTheWallpaperAndLogsTheAddOn) {
    struct Case {
        int skin, wall, mod;
        Names shown;
    };
    const Case cases[] = {
        {0, 0, 0, {}},        {0, 1, 2, {"wall1"}}, {0, 2, 1, {"wall2"}},
        {4, 2, 1, {"one4"}},  {6, 0, 1, {"one6"}},  {1, 1, 1, {"one1"}},
    };
    for (const auto& c : cases) {
        TestRuntime t;
        Panel p(t.make_scene());
        auto& v = p.node.add_component<SetSkinImage>();
        for (auto* f : {&v.one1, &v.one2, &v.one3, &v.one4, &v.one5, &v.one6}) {
            const int i = static_cast<int>(f - &v.one1) + 1;
            *f = engine::Ref<engine::Image>(p.image("one" + std::to_string(i)));
        }
        v.wall1 = engine::Ref<engine::Image>(p.image("wall1"));
        v.wall2 = engine::Ref<engine::Image>(p.image("wall2"));
        SelectMod::SKIN = c.skin;
        SelectMod::WALL = c.wall;
        SelectMod::MOD = c.mod;
        p.show();
        EXPECT_EQ(p.visible(), c.shown) << "skin " << c.skin << " wall " << c.wall;
        EXPECT_EQ(t.messages().back(), std::to_string(c.mod));
    }
}

TEST(Select1024, ShowsThePictureOfTheAddOnOrNone) {
    const std::pair<int, Names> cases[] = {
        {0, {}}, {1, {"a1024"}}, {2, {"b1024"}}, {3, {"c1024"}}, {4, {"d1024"}}, {5, {}}};
    for (const auto& [mod, shown] : cases) {
        TestRuntime t;
        Panel p(t.make_scene());
        auto& v = p.node.add_component<Select1024>();
        v.a1024 = engine::Ref<engine::Image>(p.image("a1024"));
        v.b1024 = engine::Ref<engine::Image>(p.image("b1024"));
        v.c1024 = engine::Ref<engine::Image>(p.image("c1024"));
        v.d1024 = engine::Ref<engine::Image>(p.image("d1024"));
        SelectMod::MOD = mod;
        p.show();
        EXPECT_EQ(p.visible(), shown) << "MOD " << mod;
        EXPECT_TRUE(t.messages().empty());
    }
}

TEST(SetScreen, ShowsThePairOfTheAddOnSkippingEmptySlots) {
    const std::pair<int, Names> cases[] = {
        {0, {}}, {1, {"one", "two"}}, {2, {"one1", "two1"}}, {3, {}}, {4, {}}};
    for (const auto& [mod, shown] : cases) {
        TestRuntime t;
        Panel p(t.make_scene());
        auto& v = p.node.add_component<SetScreen>();
        v.one = engine::Ref<engine::Image>(p.image("one"));
        v.two = engine::Ref<engine::Image>(p.image("two"));
        v.one1 = engine::Ref<engine::Image>(p.image("one1"));
        v.two1 = engine::Ref<engine::Image>(p.image("two1"));
        SelectMod::MOD = mod;
        p.show();
        EXPECT_EQ(p.visible(), shown) << "MOD " << mod;
        EXPECT_EQ(t.messages(), Names{std::to_string(mod)});
    }
    // Only `one` set: the empty slots are skipped without an error.
    TestRuntime t;
    Panel p(t.make_scene());
    auto& v = p.node.add_component<SetScreen>();
    v.one = engine::Ref<engine::Image>(p.image("one"));
    SelectMod::MOD = 1;
    p.show();
    EXPECT_EQ(p.visible(), Names{"one"});
    EXPECT_EQ(t.messages(), Names{"1"});
}

TEST(ScrollImage, MovesBySignWithinBoundsTestedBeforeTheStep) {
    struct Step {
        float dx, dy;
        float image_y, text_y;  // after the drag
    };
    struct Case {
        float start;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {299, {{0, 5, 306, 20}, {0, 40, 306, 20}, {0, -3, 299, 0}}},
        {-250, {{0, -1, -250, 0}, {0, 1, -243, 20}}},
        {0, {{12, 0, -7, -20}}},  // no vertical movement counts as downwards
        {-249, {{0, -9, -256, -20}, {0, -9, -256, -20}}},
    };
    for (const auto& c : cases) {
        TestRuntime t;
        auto& root = t.make_scene();
        auto& picture = root.add_child("picture");
        picture.add_raw_image();
        picture.set_position({15, c.start});
        auto& caption = root.add_child("caption");
        caption.add_image();
        auto& s = picture.add_component<ScrollImage>();
        s.image = engine::Ref<engine::RawImage>(picture);
        s.text = engine::Ref<engine::Image>(caption);
        for (const auto& st : c.steps) {
            t.rt.push_drag(picture, st.dx, st.dy);
            t.step();
            EXPECT_FLOAT_EQ(picture.position().y, st.image_y) << "from " << c.start;
            EXPECT_FLOAT_EQ(caption.position().y, st.text_y) << "from " << c.start;
            EXPECT_FLOAT_EQ(picture.position().x, 15);
        }
    }
}

// A picture in a frame that clips it never uncovers the frame: one shown whole (as the
// wallpapers are) stays put, a taller one moves by the usual steps up to its edge.
TEST(ScrollImage, InAClippingFrameThePictureKeepsCoveringIt) {
    struct Case {
        float picture_height;
        int drags;  // upwards
        float image_y, text_y;
    };
    const Case cases[] = {
        {782, 3, 0, 0},
        {800, 1, 7, 20},
        {800, 2, 9, 20 + 2 * 20.0f / 7},  // the second step is cut short at the edge
        {800, 5, 9, 20 + 2 * 20.0f / 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.picture_height) + " tall, " + std::to_string(c.drags) + " drags");
        TestRuntime t;
        auto& root = t.make_scene();
        auto& frame = root.add_child("frame");
        frame.set_size({440, 782});
        frame.set_clips(true);
        auto& picture = frame.add_child("picture");
        picture.add_raw_image();
        picture.set_size({440, c.picture_height});
        auto& strip = root.add_child("strip");
        strip.add_image();
        auto& s = picture.add_component<ScrollImage>();
        s.image = engine::Ref<engine::RawImage>(picture);
        s.text = engine::Ref<engine::Image>(strip);
        for (int i = 0; i < c.drags; ++i) {
            t.rt.push_drag(picture, 0, 200);
            t.step();
        }
        EXPECT_FLOAT_EQ(picture.position().y, c.image_y);
        EXPECT_FLOAT_EQ(strip.position().y, c.text_y);
        for (int i = 0; i < 4; ++i) {
            t.rt.push_drag(picture, 0, -200);
            t.step();
        }
        EXPECT_GE(picture.position().y, -(c.picture_height - 782) / 2) << "past the lower edge";
    }
}

}  // namespace
