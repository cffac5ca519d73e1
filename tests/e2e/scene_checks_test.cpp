// Screen designs as the program meets them at start: an older design still loads, a bad scene
// anywhere in the list ends the start at once, naming the file and key.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "support/program.hpp"
#include "support/xvfb.hpp"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using namespace testing_support;

// A copy of the bundled scenes to change; returns the copy's scene list.
fs::path copy_scenes(const TempHome& home) {
    const fs::path from = fs::path(sample_scenes()).parent_path();
    const fs::path to = home.path() / "scenes";
    fs::copy(from, to, fs::copy_options::recursive);
    return to / fs::path(sample_scenes()).filename();
}

void edit_json(const fs::path& file, const std::function<void(json&)>& change) {
    json doc = json::parse(read_file(file));
    change(doc);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << doc.dump(2);
}

// The fields of the first component of `type` in a scene file or an included part of one.
json& fields_of(json& doc, const std::string& type) {
    std::function<json*(json&)> find = [&](json& node) -> json* {
        if (node.contains("components"))
            for (auto& c : node["components"])
                if (c["type"] == type) return &c["fields"];
        if (node.contains("children"))
            for (auto& child : node["children"])
                if (json* f = find(child)) return f;
        return nullptr;
    };
    json* f = find(doc.contains("root") ? doc["root"] : doc);
    if (!f) throw std::runtime_error("no " + type);
    return *f;
}

// Until the menu, on the path without a consent form.
const char* kToTheMenu = "wait 26\nexpect panel s2\n";

TEST(SceneChecks, AnOlderDesignWithTheToastLabelLoadsAndIsReportedOutdated) {
    TempHome home;
    const fs::path list = copy_scenes(home);
    const fs::path dir = list.parent_path();
    // Designs made before the save notice became the device's named their toast label.
    edit_json(dir / "main.json", [](json& d) { fields_of(d, "MainController")["toast"] = "Canvas/s8/InstallButton/InstallLabel"; });
    edit_json(dir / "main/s9.json", [](json& d) { fields_of(d, "SaveSkin")["toast"] = "./Title"; });
    edit_json(dir / "main/s5.json", [](json& d) { fields_of(d, "wallpaper")["toast"] = "./Title"; });

    const auto check = run_packdeck(home, {"check-profile", "--scenes", list.string()});
    EXPECT_EQ(check.exit_code, 0) << check.output;
    for (const char* field : {"MainController.toast", "SaveSkin.toast", "wallpaper.toast"}) {
        const auto at = check.output.find(std::string("key '") + field + "': outdated field, ignored");
        ASSERT_NE(at, std::string::npos) << field << "\n" << check.output;
        const auto line = check.output.rfind('\n', at) + 1;  // npos + 1: the first line
        EXPECT_EQ(check.output.compare(line, 15, "warning: scene "), 0) << check.output;
    }

    // The app reaches the menu and moves on from it; the log says what was ignored.
    const auto script = home.write("run.script", std::string(kToTheMenu) +
                                                     "expect log \"key 'MainController.toast': outdated field, ignored\"\n"
                                                     "tap MainController.LoadScene s4\nexpect panel s4\n");
    const auto run = run_packdeck(home, {"--headless", "--script", script.string(), "--scenes", list.string(), "--ads",
                                         "consent=none,load-seconds=1"});
    EXPECT_EQ(run.exit_code, 0) << run.output;
}

TEST(SceneChecks, ABadSceneAnywhereInTheListEndsTheStartNamingFileAndKey) {
    struct Case {
        const char* fault;
        const char* file;  // in the scenes folder
        std::function<void(const fs::path&)> make;
        std::string named;  // besides the file
    };
    const std::vector<Case> cases = {
        {"an unknown field", "main.json",
         [](const fs::path& f) { edit_json(f, [](json& d) { fields_of(d, "MainController")["toasty"] = 1; }); },
         "key 'MainController.toasty': unknown field of MainController"},
        {"not JSON", "main/s9.json", [](const fs::path& f) { std::ofstream(f, std::ios::trunc) << "{\"root\": "; },
         "bad JSON"},
        {"a scene only loaded much later", "check_b.json",
         [](const fs::path& f) { edit_json(f, [](json& d) { d["root"]["colour"] = "#FFFFFF"; }); },
         "key 'colour': unknown key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        TempHome home;
        const fs::path list = copy_scenes(home);
        c.make(list.parent_path() / c.file);
        const auto script = home.write("run.script", kToTheMenu);
        const auto run = run_packdeck(home, {"--headless", "--script", script.string(), "--scenes", list.string()});
        EXPECT_EQ(run.exit_code, 2) << run.output;
        EXPECT_NE(run.output.find(c.file), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
    }
}

TEST(SceneChecks, TheWindowShowsWhyTheStartFailedThenEnds) {
    Xvfb display;
    if (!display.ok()) GTEST_SKIP() << display.error();
    TempHome home;
    const fs::path list = copy_scenes(home);
    edit_json(list.parent_path() / "main.json", [](json& d) { fields_of(d, "MainController")["toasty"] = 1; });
    const auto shots = home.path() / "shots";
    const auto script = home.write("run.script", kToTheMenu);
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    const auto run = run_packdeck(home,
                                  {"--script", script.string(), "--scenes", list.string(), "--screenshots", shots.string()},
                                  {"DISPLAY=" + display.display(), "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0"});
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find("key 'MainController.toasty'"), std::string::npos) << run.output;
    // The window drew the message before it closed.
    EXPECT_TRUE(fs::exists(shots / "start_failure.png")) << run.output;
}

}  // namespace
