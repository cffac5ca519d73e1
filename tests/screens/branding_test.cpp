#include <gtest/gtest.h>

#include "engine/color.hpp"
#include "profile/app_profile.hpp"
#include "screens/branding.hpp"
#include "screens/select_mod.hpp"
#include "support/sample_profile.hpp"
#include "support/test_runtime.hpp"

namespace engine {
void PrintTo(const Color& c, std::ostream* os) { *os << "rgba(" << c.r * 255 << ", " << c.g * 255 << ", " << c.b * 255 << ", " << c.a << ")"; }
}  // namespace engine

namespace {

using engine::Color;
using testing_support::TestRuntime;

const Color kDesign{1, 0, 1, 1};  // what the screen design gave every element

Color hex(const char* text) { return *engine::parse_color(text); }

struct Branded : ::testing::Test {
    TestRuntime t;
    Branded() { profile::load_profile_text(testing_support::valid_profile_json().dump()); }

    engine::Image& image(engine::Node& parent, const std::string& name) {
        auto& img = parent.add_child(name).add_image();
        img.set_color(kDesign);
        return img;
    }
    engine::Text& label(engine::Node& parent, const std::string& name, const std::string& text = "design") {
        auto& l = parent.add_child(name).add_text();
        l.set_color(kDesign);
        l.set_text(text);
        return l;
    }
};

TEST_F(Branded, EachColourGroupFallsBackAloneWhenItsColourDoesNotParse) {
    struct Case {
        const char *button, *title, *bar;
        Color want_button, want_title, want_bar;  // the splash label and bar back follow the button colour
    };
    const Case cases[] = {
        {"#0F1E31", "#05CBC0", "#08596D", hex("#0F1E31"), hex("#05CBC0"), hex("#08596D")},
        {"#0F1E3", "#05CBC0", "#08596D", kDesign, hex("#05CBC0"), hex("#08596D")},
        {"0F1E31", "#05CBC0", "#08596D", kDesign, hex("#05CBC0"), hex("#08596D")},
        {"#0F1E31", "#05CBCG", "#08596D", hex("#0F1E31"), kDesign, hex("#08596D")},
        {"#0F1E31", "#05CBC0", "", hex("#0F1E31"), hex("#05CBC0"), kDesign},
    };
    for (const auto& c : cases) {
        AppProfile::ButtonColor = c.button;
        AppProfile::TextTitleColor = c.title;
        AppProfile::ColorProgressBar = c.bar;
        auto& root = t.make_scene();
        auto& logic = root.add_child("Logic");
        auto& set = logic.add_component<SetGameName>();
        auto& b1 = image(root, "b1");
        auto& b36 = image(root, "b36");
        auto& splash = label(root, "Splash");
        auto& t1 = label(root, "T1");
        auto& bar = image(root, "Bar");
        auto& back = image(root, "Back");
        set.button1 = *root.find("b1");
        set.button36 = *root.find("b36");
        set.SplashLoading = *root.find("Splash");
        set.GameName1 = *root.find("T1");
        set.Loading = *root.find("Bar");
        set.LoadingBack = *root.find("Back");
        t.step();
        const std::string what = std::string(c.button) + " " + c.title + " " + c.bar;
        EXPECT_EQ(b1.color(), c.want_button) << what;
        EXPECT_EQ(b36.color(), c.want_button) << what;
        EXPECT_EQ(splash.color(), c.want_button) << what;
        EXPECT_EQ(back.color(), c.want_button) << what;
        EXPECT_EQ(t1.color(), c.want_title) << what;
        EXPECT_EQ(bar.color(), c.want_bar) << what;
        EXPECT_EQ(t1.text(), "design") << "colours only, never texts";
    }
}

// The slots as a screen design fills them: a few buttons, a vanished one, one element twice.
TEST_F(Branded, PartlyFilledSlotsAndSharedElements) {
    auto& root = t.load_scene_json(R"({"root": {"name": "Canvas", "children": [
        {"name": "Logic", "components": [{"type": "SetGameName", "fields": {
            "button2": "Canvas/B2", "button17": "Canvas/Gone", "button36": "Canvas/B36",
            "GameName5": "Canvas/Title", "SplashLoading": "Canvas/Title", "GameName28": "Canvas/Last",
            "Loading": "Canvas/Bar", "LoadingBack": "Canvas/Bar"}}]},
        {"name": "B2", "image": {"color": "#FF00FF"}},
        {"name": "Gone", "image": {"color": "#FF00FF"}},
        {"name": "B36", "image": {"color": "#FF00FF"}},
        {"name": "Bar", "image": {"color": "#FF00FF"}},
        {"name": "Title", "text": {"text": "Menu", "color": "#FF00FF"}},
        {"name": "Last", "text": {"text": "End", "color": "#FF00FF"}}]}})");
    root.find("Gone")->destroy();
    t.step();
    const Color button = hex("#0F1E31"), title = hex("#05CBC0");
    EXPECT_EQ(root.find("B2")->image()->color(), button);
    EXPECT_EQ(root.find("B36")->image()->color(), button);
    EXPECT_EQ(root.find("Last")->text()->color(), title);
    EXPECT_EQ(root.find("Title")->text()->color(), title) << "title slots come after the splash label";
    EXPECT_EQ(root.find("Bar")->image()->color(), button) << "the bar's back comes after the bar";
}

TEST_F(Branded, ColoursOnceWhenStartedNotOnEveryShow) {
    auto& root = t.make_scene();
    auto& panel = root.add_child("Panel");
    auto& img = image(panel, "B");
    panel.add_component<SetGameName>().button1 = *panel.find("B");
    t.step();
    ASSERT_EQ(img.color(), hex("#0F1E31"));
    img.set_color(kDesign);
    panel.set_active(false);
    t.step();
    panel.set_active(true);
    t.step();
    EXPECT_EQ(img.color(), kDesign);
}

TEST_F(Branded, DescriptionFollowsSelectionAndLanguageAtEachShow) {
    struct Case {
        std::string lang;
        int mod;
        std::string want;  // "design" when the label keeps its text
    };
    const Case cases[] = {
        {"en-US", 1, "English one"},   {"pt-BR", 1, "Português um"},  {"it", 1, "English one"},
        {"es_MX.UTF-8", 2, "Español dos"}, {"ru", 2, "Русский два"}, {"ar", 1, "العربية واحد"},
        {"", 2, "English two"},        {"en", 0, "design"},           {"en", 3, "design"},
        {"ru", 4, "design"},
    };
    auto& root = t.make_scene();
    auto& panel = root.add_child("s6");
    panel.set_active(false);
    auto& about = label(panel, "About");
    panel.add_component<SetAbout1>().AboutMode = *panel.find("About");
    for (const auto& c : cases) {
        about.set_text("design");
        t.system.language = c.lang;
        SelectMod::MOD = c.mod;
        panel.set_active(true);
        EXPECT_EQ(about.text(), c.want) << c.lang << " add-on " << c.mod;
        panel.set_active(false);
    }
    // Leaving, choosing the other add-on and coming back shows the new choice.
    t.system.language = "en";
    SelectMod::MOD = 1;
    panel.set_active(true);
    panel.set_active(false);
    SelectMod::MOD = 2;
    panel.set_active(true);
    EXPECT_EQ(about.text(), "English two");
}

TEST_F(Branded, AddOnPageTitleIsTheSelectedAddOnsNameAtEachShow) {
    auto& root = t.make_scene();
    auto& panel = root.add_child("s6");
    panel.set_active(false);
    auto& title = label(panel, "Title", "About the add-on");
    panel.add_component<SelectedAddonTitle>().title = *panel.find("Title");
    for (const auto& [mod, want] : std::vector<std::pair<int, std::string>>{
             {1, AppProfile::ModName1EN}, {2, AppProfile::ModName2EN}, {3, AppProfile::ModName2EN}, {1, AppProfile::ModName1EN}}) {
        SelectMod::MOD = mod;
        panel.set_active(true);
        EXPECT_EQ(title.text(), want) << "add-on " << mod;  // 3 stands for no add-on here: it keeps the last
        panel.set_active(false);
    }
    ASSERT_NE(AppProfile::ModName1EN, AppProfile::ModName2EN);
}

TEST_F(Branded, AddOnNamesByTheirSwitches) {
    struct Case {
        std::string switch1, switch2, want1, want2;
    };
    const Case cases[] = {
        {"1", "1", "Block Raiders", "Sky-Lantern"},
        {"0", "1", "design", "Sky-Lantern"},
        {"1", "01", "Block Raiders", "design"},
        {"", "1 ", "design", "design"},
    };
    for (const auto& c : cases) {
        AppProfile::ModName1 = c.switch1;
        AppProfile::ModName2 = c.switch2;
        t.system.language = "ar";  // the names are the same in every language
        auto& root = t.make_scene();
        auto& n1 = label(root, "N1");
        auto& n2 = label(root, "N2");
        auto& set = root.add_child("Logic").add_component<SetSelectModName>();
        set.Name1 = *root.find("N1");
        set.Name2 = *root.find("N2");
        t.step();
        EXPECT_EQ(n1.text(), c.want1) << c.switch1 << "/" << c.switch2;
        EXPECT_EQ(n2.text(), c.want2) << c.switch1 << "/" << c.switch2;
    }
}

TEST_F(Branded, LabelCarriersLeaveTheDesignAlone) {
    auto& root = t.load_scene_json(R"({"root": {"name": "Canvas", "children": [
        {"name": "A", "text": {"text": "About", "color": "#FF00FF"}},
        {"name": "G1", "text": {"text": "Block", "color": "#FF00FF"}},
        {"name": "G2", "text": {"text": "Raiders", "color": "#FF00FF"}},
        {"name": "Logic", "components": [
            {"type": "SetAbout2", "fields": {"AboutMode": "Canvas/A"}},
            {"type": "SetAbout3", "fields": {"AboutMode": "Canvas/A"}},
            {"type": "SetSplashName", "fields": {"GameName1": "Canvas/G1", "GameName2": "Canvas/G2"}}]}]}})");
    SelectMod::MOD = 1;
    t.step(2);
    root.find("Logic")->set_active(false);
    root.find("Logic")->set_active(true);
    EXPECT_EQ(root.find("A")->text()->text(), "About");
    EXPECT_EQ(root.find("A")->text()->color(), kDesign);
    EXPECT_EQ(root.find("G2")->text()->text(), "Raiders");
}

}  // namespace
