// Which arms the skin page's figure takes from the product's skins.json.
#include <gtest/gtest.h>

#include "screens/skin_viewer.hpp"

namespace {

TEST(SkinViewerArms, SlimOnlyWhenTheListGivesTheSkinTheSlimGeometry) {
    const std::string list = R"({"skins": [
        {"texture": "a.png", "geometry": "geometry.humanoid.customSlim"},
        {"texture": "b.png", "geometry": "geometry.humanoid.custom"},
        {"texture": "c.png"},
        "not an entry"]})";
    struct Case {
        std::string json, texture;
        bool slim;
    };
    for (const Case& c : {Case{list, "a.png", true}, Case{list, "b.png", false}, Case{list, "c.png", false},
                          Case{list, "missing.png", false}, Case{"{", "a.png", false},
                          Case{R"({"skins": {"texture": "a.png"}})", "a.png", false}, Case{"[]", "a.png", false},
                          Case{R"({"skins": [{"texture": "a.png", "geometry": 5}]})", "a.png", false},
                          Case{R"({"skins": [{"texture": 1}, {"texture": "a.png", "geometry": "geometry.humanoid.customSlim"}]})",
                               "a.png", true}})
        EXPECT_EQ(SkinViewer::slim_in(c.json, c.texture), c.slim) << c.texture << " in " << c.json;
    // Why a list cannot be read, for the log; a list that reads says nothing.
    for (const auto& [json, problem] : {std::pair<std::string, std::string>{list, ""}, {"{", "not valid JSON"},
                                        {"[]", "not an object with a list of skins"},
                                        {R"({"skins": {}})", "not an object with a list of skins"}}) {
        std::string got = "unset";
        SkinViewer::slim_in(json, "a.png", &got);
        EXPECT_EQ(got, problem) << json;
    }
}

}  // namespace
