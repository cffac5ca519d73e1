// References inside an included file written "./..." resolve from the node the file starts at,
// so one file can be included in several places.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/registry.hpp"
#include "engine/scene_loader.hpp"
#include "support/test_runtime.hpp"

namespace {

struct PathProbe : engine::Component {
    engine::Ref<engine::Text> label;
    static inline std::vector<std::string> taps;
    void Tap() { taps.push_back(label->text()); }
    static void describe(engine::TypeBuilder<PathProbe>& t) { t.field("label", &PathProbe::label).op("Tap", &PathProbe::Tap); }
};
ENGINE_COMPONENT(PathProbe);

struct Files {
    // One folder per test process: ctest runs the tests of this file side by side.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("packdeck_include_paths_" + std::to_string(::getpid()));
    Files(const std::string& part) {
        std::filesystem::create_directories(dir / "parts");
        std::ofstream(dir / "parts" / "part.json") << part;
    }
    ~Files() { std::filesystem::remove_all(dir); }
    std::unique_ptr<engine::Scene> load(const std::string& scene) {
        return engine::SceneLoader::load_text(scene, (dir / "scene.json").string(), dir.string());
    }
};

TEST(IncludePaths, EachInclusionResolvesToItsOwnNodes) {
    Files f(R"({"name": "Part", "components": [{"type": "PathProbe", "fields": {"label": "./Box/Label"}}],
        "children": [{"name": "Box", "children": [
            {"name": "Label", "text": {"text": "?"}},
            {"name": "Go", "button": {"on_click": [{"call": "PathProbe.Tap", "target": "."}]}}]}]})");
    testing_support::TestRuntime t;
    t.rt.set_scene(f.load(R"({"root": {"name": "Canvas", "children": [
        {"name": "s7", "children": [{"name": "Prompt", "include": "parts/part.json"}]},
        {"name": "s8", "include": "parts/part.json"}]}})"));
    auto& root = t.rt.scene()->root();
    root.find("s7/Prompt/Box/Label")->text()->set_text("seven");
    root.find("s8/Box/Label")->text()->set_text("eight");
    PathProbe::taps.clear();
    t.rt.push_tap(*root.find("s8/Box/Go"));
    t.rt.push_tap(*root.find("s7/Prompt/Box/Go"));
    t.step();
    EXPECT_EQ(PathProbe::taps, (std::vector<std::string>{"eight", "seven"}));
}

TEST(IncludePaths, AMissingRelativePathIsNamedAsResolved) {
    Files f(R"({"name": "Part", "components": [{"type": "PathProbe", "fields": {"label": "./Nope"}}]})");
    try {
        f.load(R"({"root": {"name": "Canvas", "children": [{"name": "s7", "include": "parts/part.json"}]}})");
        ADD_FAILURE() << "accepted";
    } catch (const engine::SceneError& e) {
        EXPECT_EQ(e.key, "PathProbe.label");
        EXPECT_NE(std::string(e.what()).find("Canvas/s7/Nope"), std::string::npos) << e.what();
    }
}

}  // namespace
