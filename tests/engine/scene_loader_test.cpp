#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/registry.hpp"
#include "engine/scene_loader.hpp"
#include "support/test_runtime.hpp"

namespace {

// A component only the tests know, with one of each kind of field.
struct Probe : engine::Component {
    engine::Ref<engine::Node> panel;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> picture;
    int count = 0;
    float speed = 0;
    std::string word;
    static inline std::vector<std::string> calls;
    void Go() { calls.push_back("Go"); }
    void Show(engine::Ref<engine::Node> n) { calls.push_back("Show " + n->name()); }
    void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
    static void describe(engine::TypeBuilder<Probe>& t) {
        t.field("panel", &Probe::panel)
            .field("label", &Probe::label)
            .optional("picture", &Probe::picture)
            .optional("count", &Probe::count)
            .optional("speed", &Probe::speed)
            .optional("word", &Probe::word)
            .op("Go", &Probe::Go)
            .op("Show", &Probe::Show)
            .op("Add", &Probe::Add);
    }
};
ENGINE_COMPONENT(Probe);

const char* kGood = R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
  {"name": "Logic", "components": [{"type": "Probe", "fields": {
      "panel": "Canvas/Panel", "label": "Canvas/Panel/Title", "picture": "", "count": 3, "word": "hi"}}]},
  {"name": "Panel", "pos": [0, 100], "size": [600, 400], "children": [
    {"name": "Title", "text": {"text": "Hello", "color": "#05CBC0", "align": "right"}},
    {"name": "Go", "image": {"color": "#0F1E31"}, "button": {"on_click": [
       {"call": "Probe.Go"}, {"call": "Probe.Show", "arg": "Canvas/Panel"}, {"call": "Probe.Add", "arg": 7}]}}
  ]}
]}})";

TEST(SceneLoader, BuildsNodesElementsFieldsAndBindings) {
    testing_support::TestRuntime t;
    auto& root = t.load_scene_json(kGood);
    auto* probe = root.find("Logic")->get_component<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->label->text(), "Hello");
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->word, "hi");
    EXPECT_FALSE(probe->picture);  // an optional slot left empty
    EXPECT_EQ(probe->panel.node(), root.find("Panel"));
    const auto r = root.find("Panel")->world_rect();
    EXPECT_FLOAT_EQ(r.x, 240);
    EXPECT_FLOAT_EQ(r.y, 660);  // y up: 100 above the centre
    Probe::calls.clear();
    t.rt.push_tap(*root.find("Panel/Go"));
    t.step();
    EXPECT_EQ(Probe::calls, (std::vector<std::string>{"Go", "Show Panel", "Add 7"}));
}

TEST(SceneLoader, ErrorsNameTheFileTheNodePathAndTheKey) {
    struct Case {
        std::string json;
        std::string node, key, why;
    };
    const std::string head = R"({"root": {"name": "Canvas", "children": [)";
    const std::string tail = "]}}";
    const std::string label = R"({"name": "L", "text": {"text": "x"}},)";
    const std::vector<Case> cases = {
        {R"({"root": {"name": "Canvas",)", "", "", "bad JSON"},
        {head + R"({"name": "A", "components": [{"type": "Nope"}]})" + tail, "Canvas/A", "components[0].type", "unknown component type"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/L", "label": "Canvas/L", "colour": 1}}]})" + tail,
         "Canvas/A", "Probe.colour", "unknown field"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/Gone", "label": "Canvas/L"}}]})" + tail,
         "Canvas/A", "Probe.panel", "no node at path"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/L"}}]})" + tail,
         "Canvas/A", "Probe.label", "missing required field"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/L", "label": "Canvas/A"}}]})" + tail,
         "Canvas/A", "Probe.label", "has no text label"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/L", "label": "Canvas/L"}}]},)" +
             R"({"name": "B", "button": {"on_click": [{"call": "Probe.Fly"}]}})" + tail,
         "Canvas/B", "button.on_click[0].call", "unknown operation"},
        {head + R"({"name": "B", "button": {"on_click": [{"call": "Probe.Go"}]}})" + tail, "Canvas/B",
         "button.on_click[0].call", "no Probe in the scene"},
        {head + R"({"name": "B", "wobble": 1})" + tail, "Canvas/B", "wobble", "unknown key"},
        {head + R"({"name": "B", "text": {"color": "#12345"}})" + tail, "Canvas/B", "text.color", "not a colour"},
        // Every value is read with its type and range checked, and the error names where it sits.
        {head + R"({"name": "B", "extra": [1e400]})" + tail, "", "", "bad JSON"},
        {head + R"({"name": "B", "button": {"interactable": 1}})" + tail, "Canvas/B", "button.interactable", "not true or false"},
        {head + R"({"name": "B", "button": {"interactable": "false"}})" + tail, "Canvas/B", "button.interactable", "not true or false"},
        {head + R"({"name": "B", "active": "yes"})" + tail, "Canvas/B", "active", "not true or false"},
        {head + R"({"name": "B", "size": [1e30, 10]})" + tail, "Canvas/B", "size", "out of range"},
        {head + R"({"name": "B", "pos": [1]})" + tail, "Canvas/B", "pos", "two numbers"},
        {head + R"({"name": "B", "pos": "here"})" + tail, "Canvas/B", "pos", "two numbers"},
        {head + R"({"name": "B", "image": {"fill": 1e39}})" + tail, "Canvas/B", "image.fill", "out of range"},
        {head + R"({"name": "B", "image": {"sprite": 7}})" + tail, "Canvas/B", "image.sprite", "not a text"},
        {head + R"({"name": "B", "text": {"size": 1e10}})" + tail, "Canvas/B", "text.size", "whole number from 1 to 1000"},
        {head + R"({"name": "B", "text": {"size": 0}})" + tail, "Canvas/B", "text.size", "whole number from 1 to 1000"},
        {head + R"({"name": "B", "text": {"align": 3}})" + tail, "Canvas/B", "text.align", "left, center or right"},
        {head + R"({"name": "B", "raw_image": {"raycast": null}})" + tail, "Canvas/B", "raw_image.raycast", "not true or false"},
        {head + R"({"name": "B", "edge": "left"})" + tail, "Canvas/B", "edge", "top, center or bottom"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/L", "label": "Canvas/L", "count": 9999999999}}]})" + tail,
         "Canvas/A", "Probe.count", "whole number from"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/L", "label": "Canvas/L", "count": 18446744073709551615}}]})" + tail,
         "Canvas/A", "Probe.count", "whole number from"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/L", "label": "Canvas/L", "speed": 1e300}}]})" + tail,
         "Canvas/A", "Probe.speed", "out of range"},
        {head + label + R"({"name": "A", "components": [{"type": "Probe", "fields": {"panel": "Canvas/L", "label": "Canvas/L"}}]},)" +
             R"({"name": "B", "button": {"on_click": [{"call": "Probe.Add", "arg": 4294967296}]}})" + tail,
         "Canvas/B", "button.on_click[0].arg", "whole number from"},
    };
    for (const auto& c : cases) {
        try {
            engine::SceneLoader::load_text(c.json, "bad.json");
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(e.file, "bad.json");
            EXPECT_EQ(e.node_path, c.node) << e.what();
            EXPECT_EQ(e.key, c.key) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
        }
    }
}

TEST(SceneLoader, IncludedFilesAreNamedInTheirOwnErrors) {
    const auto dir = std::filesystem::temp_directory_path() / "packdeck_scene_include";
    std::filesystem::create_directories(dir / "parts");
    std::ofstream(dir / "parts" / "panel.json") << R"({"name": "Panel", "children": [{"name": "X", "oops": 1}]})";
    std::ofstream(dir / "scene.json") << R"({"root": {"name": "Canvas", "children": [{"name": "s1", "include": "parts/panel.json"}]}})";
    try {
        engine::SceneLoader::load_file((dir / "scene.json").string());
        ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
        EXPECT_EQ(e.file, (dir / "parts" / "panel.json").string());
        EXPECT_EQ(e.node_path, "Canvas/s1/X");  // the include takes the name it is given
        EXPECT_EQ(e.key, "oops");
    }
    std::filesystem::remove_all(dir);
}

// A scene is input: no file, however deep or however it includes, may crash or exhaust the
// machine. Each case must end quickly in an error that names the limit.
TEST(SceneLoader, DepthAndSizeAreBounded) {
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += R"({"name": "n", "children": [)";
    deep += R"({"name": "leaf"})";
    for (int i = 0; i < 10000; ++i) deep += "]}";
    try {
        engine::SceneLoader::load_text(R"({"root": )" + deep + "}", "deep.json");
        ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("nested more than 64 deep"), std::string::npos) << e.what();
    }

    // Each of 22 files includes the next twice: four million nodes if nothing stops it.
    const auto dir = std::filesystem::temp_directory_path() / "packdeck_scene_fanout";
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 22; ++i) {
        const std::string next = "part" + std::to_string(i + 1) + ".json";
        std::ofstream(dir / ("part" + std::to_string(i) + ".json"))
            << (i == 21 ? std::string(R"({"name": "leaf"})")
                        : R"({"name": "p", "children": [{"name": "a", "include": ")" + next +
                              R"("}, {"name": "b", "include": ")" + next + R"("}]})");
    }
    std::ofstream(dir / "scene.json") << R"({"root": {"name": "Canvas", "children": [{"name": "x", "include": "part0.json"}]}})";
    try {
        engine::SceneLoader::load_file((dir / "scene.json").string());
        ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 10000 nodes"), std::string::npos) << e.what();
    }
    // An include that includes itself ends at the depth limit.
    std::ofstream(dir / "self.json") << R"({"name": "s", "children": [{"name": "again", "include": "self.json"}]})";
    EXPECT_THROW(engine::SceneLoader::load_file((dir / "self.json").string()), engine::SceneError);
    // An include of a device or a folder is refused, not read forever.
    for (const char* device : {"/dev/zero", "/tmp"})
        EXPECT_THROW(engine::SceneLoader::load_text(
                         std::string(R"({"root": {"name": "C", "children": [{"name": "x", "include": ")") + device +
                             R"("}]}})",
                         "device.json"),
                     engine::SceneError)
            << device;
    std::filesystem::remove_all(dir);
}

TEST(SceneLoader, SceneListReadsOnlyTextsAndNamesItsFile) {
    const auto dir = std::filesystem::temp_directory_path() / "packdeck_scene_list";
    std::filesystem::create_directories(dir);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"scenes": [1e400]})", "bad JSON"},
        {R"({"scenes": ["a.json", 3]})", "scenes[1]"},
        {R"({"scenes": "a.json"})", "missing or not a list"},
    };
    for (const auto& [text, why] : cases) {
        std::ofstream(dir / "scenes.json") << text;
        try {
            engine::SceneLoader::load_scene_list((dir / "scenes.json").string());
            ADD_FAILURE() << "accepted " << text;
        } catch (const engine::SceneError& e) {
            EXPECT_EQ(e.file, (dir / "scenes.json").string());
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
