#include <gtest/gtest.h>

#include "engine/scene_loader.hpp"
#include "screens/rating.hpp"
#include "support/test_runtime.hpp"

namespace {

using testing_support::TestRuntime;

// The product's rating prompt, included twice as the screen design does: shown by a Rat on one
// panel, and left for the install's end on the other.
struct PromptScene {
    TestRuntime t;
    engine::Node* root = nullptr;
    PromptScene() {
        t.system.app_id = "org.example.blocks";
        t.rt.set_scene(engine::SceneLoader::load_text(
            R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
                {"name": "s7", "children": [
                    {"name": "Rating", "include": "rating_prompt.json"},
                    {"name": "Show", "components": [{"type": "Rat", "fields": {
                        "rat": "Canvas/s7/Rating/rat", "grey": "Canvas/s7/Rating/grey"}}]},
                    {"name": "Thanks", "active": false, "text": {"text": "Thank you"},
                     "components": [{"type": "RatingThanks", "fields": {"thanks": "Canvas/s7/Thanks"}}]}]},
                {"name": "s8", "active": false, "children": [{"name": "Rating", "include": "rating_prompt.json"}]}]}})",
            "rating-test.json", PACKDECK_SOURCE_DIR "/product/scenes/main"));
        root = &t.rt.scene()->root();
        t.step();
    }
    engine::Node& at(const std::string& path) {
        engine::Node* n = root->find(path);
        if (!n) throw std::runtime_error("no node " + path);
        return *n;
    }
    bool shown(const std::string& path) { return at(path).active_self(); }
    void tap(const std::string& path) {
        ASSERT_TRUE(at(path).active_in_hierarchy()) << path << " is not visible";
        t.rt.push_tap(at(path));
        t.step();
    }
    // Which of the five lit stars of a row are shown, as "11000", then close and market.
    std::string row_state(const std::string& row) {
        std::string s;
        for (int n : {11, 22, 33, 44, 55}) s += shown("s7/Rating/rat/" + row + "/button" + std::to_string(n)) ? '1' : '0';
        s += shown("s7/Rating/rat/close") ? " close" : "";
        s += shown("s7/Rating/rat/market") ? " market" : "";
        return s;
    }
};

struct Prompt : ::testing::Test, PromptScene {};

TEST_F(Prompt, ShownByRatOnlyWhereItIsAndUntilClosed) {
    EXPECT_TRUE(shown("s7/Rating/rat"));
    EXPECT_TRUE(shown("s7/Rating/grey"));
    EXPECT_EQ(row_state("AppStars"), "00000") << "before any choice neither button";
    at("s8").set_active(true);
    EXPECT_FALSE(shown("s8/Rating/rat"));
    EXPECT_FALSE(shown("s8/Rating/grey"));

    tap("s7/Rating/rat/X");
    EXPECT_FALSE(shown("s7/Rating/rat"));
    EXPECT_FALSE(shown("s7/Rating/grey"));
    at("s7").set_active(false);
    at("s7").set_active(true);
    EXPECT_FALSE(shown("s7/Rating/rat")) << "the same Rat does not show it twice";
}

TEST_F(Prompt, ThanksOnlyOnceAStarIsPicked) {
    tap("s7/Rating/rat/X");
    EXPECT_FALSE(shown("s7/Thanks")) << "closed without a rating";
    PromptScene other;
    other.tap("s7/Rating/rat/AddonStars/button3");
    EXPECT_TRUE(other.shown("s7/Thanks"));
    other.tap("s7/Rating/rat/close");
    EXPECT_TRUE(other.shown("s7/Thanks"));
}

TEST_F(Prompt, FourOrFiveStarsLeadToTheStoreAndThePromptStays) {
    tap("s7/Rating/rat/AppStars/button5");
    ASSERT_EQ(row_state("AppStars"), "11111 market");
    tap("s7/Rating/rat/market");
    EXPECT_EQ(t.system.urls, (std::vector<std::string>{"market://details?id=org.example.blocks"}));
    EXPECT_TRUE(shown("s7/Rating/rat"));
    tap("s7/Rating/rat/AddonStars/button2");
    ASSERT_EQ(row_state("AddonStars"), "11000 close");
    tap("s7/Rating/rat/close");
    EXPECT_FALSE(shown("s7/Rating/rat"));
    EXPECT_FALSE(shown("s7/Rating/grey"));
    EXPECT_EQ(t.system.urls.size(), 1u);
}

// Each operation from a fresh row, then the same twice, then five stars followed by two.
TEST(Rating, StarRows) {
    struct Case {
        const char* row;
        std::vector<const char*> taps;  // star buttons, 1..5 unlit or 11..55 lit
        const char* want;
    };
    const Case cases[] = {
        {"AppStars", {"button1"}, "10000 close"},
        {"AppStars", {"button2"}, "11000 close"},
        {"AppStars", {"button3"}, "11100 close"},
        {"AppStars", {"button4"}, "11110 market"},
        {"AppStars", {"button5"}, "11111 market"},
        {"AppStars", {"button3", "button33"}, "11100 close"},
        {"AppStars", {"button5", "button22"}, "11111 close"},
        {"AppStars", {"button4", "button11"}, "11110 close"},
        {"AddonStars", {"button1"}, "10000 close"},
        {"AddonStars", {"button2"}, "11000 close"},
        {"AddonStars", {"button3"}, "11100 close"},
        {"AddonStars", {"button4"}, "11110 market"},
        {"AddonStars", {"button5"}, "11111 market"},
        {"AddonStars", {"button4", "button44"}, "11110 market"},
        {"AddonStars", {"button5", "button22"}, "11000 close"},
        {"AddonStars", {"button3", "button4"}, "11110 market"},
        {"AddonStars", {"button5", "button4"}, "11110 market"},
    };
    for (const auto& c : cases) {
        PromptScene fresh;
        std::string how;
        for (const char* b : c.taps) {
            fresh.tap(std::string("s7/Rating/rat/") + c.row + "/" + b);
            how += std::string(" ") + b;
        }
        EXPECT_EQ(fresh.row_state(c.row), c.want) << c.row << how;
    }
}

TEST(Rating, AnActiveRowStartsFromTheDesignAsItIs) {
    // starsactive does nothing when it becomes active; Stars clears its row.
    TestRuntime u;
    u.rt.set_scene(engine::SceneLoader::load_text(
        R"({"root": {"name": "Canvas", "children": [{"name": "Row", "active": false, "children": [
            {"name": "b1", "button": {}}, {"name": "b2", "button": {}}, {"name": "b3", "button": {}},
            {"name": "b4", "button": {}}, {"name": "b5", "button": {}},
            {"name": "l1", "button": {}}, {"name": "l2", "button": {}}, {"name": "l3", "button": {}},
            {"name": "l4", "button": {}}, {"name": "l5", "button": {}},
            {"name": "close", "button": {}}, {"name": "market", "button": {}}]}]}})",
        "rows.json"));
    auto& row = *u.rt.scene()->root().find("Row");
    const auto add = [&](auto& c) {
        const char* lit[] = {"l1", "l2", "l3", "l4", "l5"};
        engine::Ref<engine::Button>* slots[] = {&c.button1, &c.button2, &c.button3, &c.button4, &c.button5,
                                                 &c.button11, &c.button22, &c.button33, &c.button44, &c.button55};
        for (int i = 0; i < 5; ++i) *slots[i] = *row.find("b" + std::to_string(i + 1));
        for (int i = 0; i < 5; ++i) *slots[5 + i] = *row.find(lit[i]);
        c.close = *row.find("close");
        c.market = *row.find("market");
    };
    add(row.add_component<starsactive>());
    row.set_active(true);
    EXPECT_TRUE(row.find("l3")->active_self());
    EXPECT_TRUE(row.find("close")->active_self());
    row.set_active(false);
    add(row.add_component<Stars>());
    row.set_active(true);
    EXPECT_FALSE(row.find("l1")->active_self());
    EXPECT_FALSE(row.find("close")->active_self());
    EXPECT_FALSE(row.find("market")->active_self());
}

}  // namespace
