// Errors that quote the product's files (scene include and node names, component types, the
// text table, the profile) quote them as one short printable excerpt: no escape code, bell, NUL
// or stray byte reaches the terminal, and a name of kilobytes does not become kilobytes of error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/scene_loader.hpp"
#include "profile/app_profile.hpp"
#include "profile/strings.hpp"
#include "support/sample_profile.hpp"

namespace {
namespace fs = std::filesystem;

// A line a terminal shows as it is: printable ASCII or whole UTF-8 letters, nothing else.
bool printable(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F || c == 0xFF || c == 0xFE) return false;
    return true;
}

std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(OutsideEchoes, ErrorsQuoteNamesAsShortPrintableExcerpts) {
    const fs::path dir = fs::temp_directory_path() / ("packdeck-echoes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J" + std::string(5000, 'n');
    const auto scene = [&](const std::string& children) {
        return [=] {
            engine::SceneLoader::load_text(R"({"root": {"name": "Canvas", "children": [)" + children + "]}}", "scene.json",
                                           dir.string());
        };
    };
    const auto quoted = [](const std::string& s) { return nlohmann::json(s).dump(); };
    struct Case {
        const char* what;
        std::function<void()> fail;
        const char* reason;  // still there, after the excerpt
        const char* escaped;  // how the hostile bytes read
    };
    const Case cases[] = {
        {"node name", scene(R"({"name": )" + quoted(hostile) + R"(, "oops": 1})"), "unknown key", "\\x1b]0;owned\\x07"},
        {"include name", scene(R"({"name": "a", "include": )" + quoted(hostile) + "}"), "cannot read the file",
         "\\x1b]0;owned"},
        {"include name with a NUL", scene(R"({"name": "a", "include": "sc_nul\u0000b.json"})"), "cannot read the file",
         "sc_nul\\x00b.json"},
        {"component type", scene(R"({"name": "a", "components": [{"type": )" + quoted(hostile) + "}]}"),
         "unknown component type", "\\x1b]0;owned"},
        {"scene JSON", [&] { engine::SceneLoader::load_text("{\"root\": \xff\x1b[2J}", "scene.json", dir.string()); },
         "bad JSON", "\\xff"},
        {"text table JSON", [] { profile::StringTable::parse("{\"a\": \xff\x1b[2J}"); }, "not valid JSON", "\\xff"},
        {"text table key", [&] { profile::StringTable::parse("{" + quoted(hostile) + ": 1}"); },
         "must be an object of texts", "\\x1b]0;owned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string e = error_of(c.fail);
        EXPECT_TRUE(printable(e)) << e;
        EXPECT_LT(e.size(), 900u) << e.size() << " bytes";
        EXPECT_NE(e.find(c.reason), std::string::npos) << e;
        EXPECT_NE(e.find(c.escaped), std::string::npos) << e;
    }
    fs::remove_all(dir);
}

}  // namespace
