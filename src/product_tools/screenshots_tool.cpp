// `packdeck screenshots`: every panel of the main scene and every splash scene, in each
// language, as PNGs with an index page, for the people who make a product build.
#include <CLI/CLI.hpp>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <deque>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "host/bundled_product.hpp"
#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "automation/invoke.hpp"
#include "automation/lookup.hpp"
#include "automation/script.hpp"
#include "product_tools/tools.hpp"
#include "engine/component.hpp"
#include "engine/scene.hpp"
#include "engine/scene_loader.hpp"
#include "platform/render/png_file.hpp"
#include "product_tools/screenshot_files.hpp"
#include "screens/app_state.hpp"

namespace automation {
namespace {
namespace fs = std::filesystem;

struct Settings {
    std::string out;
    std::string lang = "all";
    std::string profile = bundled_product().profile;
    std::string assets = bundled_product().assets;
    std::string scenes = bundled_product().scenes;
    std::string strings = bundled_product().strings;
};
Settings g_settings;

const std::vector<std::string> all_languages = {"en", "ru", "es", "pt", "ar"};
constexpr int panel_count = 16;
// Game time the main scene gets to pass its start-up before the menu is up.
constexpr double startup_limit = 30;

// Panels a button cannot open straight away: the user's way there, as script lines.
const std::map<std::string, std::string> ways_in = {
    // The install panel, reached by watching the video that unlocks the install.
    {"s8", "call MainController.LoadingFile\ncall MainController.showRewardedVideo\nad watch\nwait 6\n"},
};

bool has_component(engine::Scene& scene, const std::string& type) {
    for (engine::Node* n : scene.nodes())
        for (const auto& c : n->components())
            if (c->type_name() == type) return true;
    return false;
}

engine::Component* component(engine::Scene& scene, const std::string& type) {
    for (engine::Node* n : scene.nodes())
        for (const auto& c : n->components())
            if (c->type_name() == type) return c.get();
    return nullptr;
}

std::string safe_tag(std::string tag) {
    for (char& c : tag)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') c = '-';
    return tag;
}

bool panel_shown(Host& host, const std::string& name) {
    engine::Node* n = host.runtime().scene() ? host.runtime().scene()->find_by_name(name) : nullptr;
    return n && n->active_in_hierarchy();
}

// What a user picks on the way to a panel: the other bindings of a button that opens it.
void pick_for(Host& host, const std::string& panel) {
    engine::Scene* scene = host.runtime().scene();
    for (engine::Node* n : scene->nodes()) {
        if (!n->button()) continue;
        const auto& bindings = n->button()->bindings;
        bool opens = false;
        for (const auto& b : bindings) {
            const auto slash = b.argument.rfind('/');
            const std::string target = slash == std::string::npos ? b.argument : b.argument.substr(slash + 1);
            if (b.type == "MainController" && (b.operation == "LoadScene" || b.operation == "Back") && target == panel)
                opens = true;
        }
        if (!opens) continue;
        for (const auto& b : bindings)
            if (b.type != "MainController" && b.invoke) engine::Runtime::guarded("screenshots", b.invoke);
        return;
    }
}

// Shows `panel` with the state a user would have there. "" when shown, else why not.
std::string open_panel(Host& host, const std::string& panel) {
    pick_for(host, panel);
    if (auto way = ways_in.find(panel); way != ways_in.end()) {
        const auto result = run_script_text(host, way->second, "way to " + panel);
        if (result.exit_code == 0 && panel_shown(host, panel)) return "";
    }
    engine::Component* controller = component(*host.runtime().scene(), "MainController");
    if (!controller) return "the main scene has no MainController";
    std::string why;
    engine::Runtime::guarded("screenshots", [&] {
        try {
            invoke_operation(*controller, "Back", panel);
        } catch (const std::exception& e) {
            why = e.what();
        }
    });
    if (!why.empty()) return why;
    advance_seconds(host, 1.0);  // what the panel does when shown settles
    return panel_shown(host, panel) ? "" : panel + " did not show";
}

struct TempDir {
    fs::path path;
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "packdeck-shots-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

// One language: the splash scenes, then every panel of the main scene. Returns failures.
int shoot_language(const std::string& lang, const fs::path& out, std::vector<Shot>& shots, PictureWriter& writer) {
    TempDir temp;
    Options o = headless_options(temp.path, lang, "consent=none");
    o.profile = g_settings.profile;
    o.assets = g_settings.assets;
    o.scenes = g_settings.scenes;
    o.strings = g_settings.strings;
    app::reset_app_state();
    Host host(o);
    engine::Runtime& rt = host.runtime();
    const std::string tag = safe_tag(lang);
    int failures = 0;
    auto shoot = [&](const std::string& scene, const std::string& panel) {
        Shot s{scene, panel, lang, scene + "_" + panel + "_" + tag + ".png"};
        std::vector<std::uint8_t> rgba = writer.spare();
        int width = 0, height = 0;
        const std::string why = draw_screenshot(host, rgba, width, height);
        if (why.empty()) writer.submit((out / s.file).string(), std::move(rgba), width, height);
        else {
            std::fprintf(stderr, "%s: %s\n", s.file.c_str(), why.c_str());
            ++failures;
            return;
        }
        shots.push_back(s);
    };

    const auto& list = rt.scene_list();
    int main_index = -1;
    for (int i = 0; i < static_cast<int>(list.size()) && main_index < 0; ++i) {
        rt.load_scene_now(i);
        if (has_component(*rt.scene(), "MainController")) {
            main_index = i;
            break;
        }
        // A splash scene half way through its 5 s wait: its labels set and its bar on the move.
        advance_seconds(host, 2.5);
        if (rt.scene_index() == i) shoot(fs::path(list[i]).stem().string(), "screen");
    }
    if (main_index < 0) {
        std::fprintf(stderr, "no scene of %s has a MainController\n", o.scenes.c_str());
        return failures + 1;
    }
    rt.load_scene_now(main_index);
    const std::string main_name = fs::path(list[main_index]).stem().string();
    // The splash panel first, while the app starts up and its bar moves.
    advance_seconds(host, 3.0);
    if (panel_shown(host, "s1")) shoot(main_name, "s1");
    for (double t = 0; t < startup_limit && !panel_shown(host, "s2"); t += 0.5) advance_seconds(host, 0.5);
    for (int p = 1; p <= panel_count; ++p) {
        const std::string panel = "s" + std::to_string(p);
        if (p == 1 && std::any_of(shots.begin(), shots.end(), [&](const Shot& s) { return s.panel == "s1" && s.lang == lang; }))
            continue;
        if (!rt.scene() || rt.scene_index() != main_index) rt.load_scene_now(main_index);
        if (const std::string why = open_panel(host, panel); !why.empty()) {
            std::fprintf(stderr, "%s %s (%s): %s\n", main_name.c_str(), panel.c_str(), lang.c_str(), why.c_str());
            ++failures;
            continue;
        }
        shoot(main_name, panel);
    }
    // The scenes after the main one that show words (the check screens an install leads through),
    // each file once.
    std::set<std::string> seen_files;
    for (int i = main_index + 1; i < static_cast<int>(list.size()); ++i) {
        const std::string stem = fs::path(list[i]).stem().string();
        if (list[i] == list[main_index] || !seen_files.insert(list[i]).second) continue;
        rt.load_scene_now(i);
        if (!rt.scene() || rt.scene_index() != i) continue;
        const auto nodes = rt.scene()->nodes();
        if (std::none_of(nodes.begin(), nodes.end(), [](engine::Node* n) { return n->text() != nullptr; })) continue;
        advance_seconds(host, 0.5);
        if (rt.scene_index() == i) shoot(stem, "screen");
    }
    // The skin pack's video prompt, which no panel holds: asked for from the first skin page.
    if (!rt.scene() || rt.scene_index() != main_index) rt.load_scene_now(main_index);
    if (engine::Component* asker = component(*rt.scene(), "UseInGame")) {
        const std::string page = asker->node()->name();
        std::string why = open_panel(host, page);
        if (why.empty())
            engine::Runtime::guarded("screenshots", [&] {
                try {
                    invoke_operation(*asker, "Ask", "");
                } catch (const std::exception& e) {
                    why = e.what();
                }
            });
        advance_seconds(host, 1.0);
        if (why.empty()) shoot(main_name, "UsePrompt");
        else {
            std::fprintf(stderr, "%s UsePrompt (%s): %s\n", main_name.c_str(), lang.c_str(), why.c_str());
            ++failures;
        }
    }
    return failures;
}

// One language's pictures, written: the shots taken, failures counted. Throws StartupError.
int shoot_and_write(const std::string& lang, const fs::path& out, std::vector<Shot>& shots, int bands) {
    PictureWriter writer(bands);
    int failures = shoot_language(lang, out, shots, writer);
    for (const auto& error : writer.finish()) {
        std::fprintf(stderr, "%s\n", error.c_str());
        ++failures;
        std::erase_if(shots, [&](const Shot& s) { return error.rfind((out / s.file).string() + ": ", 0) == 0; });
    }
    return failures;
}

int usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// A language in a process of its own, so that languages are drawn side by side: the app's
// state is the process's (static fields), one language at a time. It reports its shots on a
// pipe, a line each ("SCENE\tPANEL\tFILE"), then "failures N" or "startup" when it could not start.
struct LanguageRun {
    std::string lang;
    pid_t pid = -1;
    int fd = -1;
};

LanguageRun start_language(const std::string& lang, const fs::path& out) {
    LanguageRun run{lang};
    int fds[2];
    if (pipe(fds) != 0) return run;
    std::fflush(stdout);
    std::fflush(stderr);
    run.pid = fork();
    if (run.pid == 0) {
        close(fds[0]);
        std::string report;
        try {
            std::vector<Shot> shots;
            // Languages already keep the cores busy: one band a picture, nothing to join.
            const int failures = shoot_and_write(lang, out, shots, 1);
            for (const auto& shot : shots) report += shot.scene + "\t" + shot.panel + "\t" + shot.file + "\n";
            report += "failures " + std::to_string(failures) + "\n";
        } catch (const std::exception& e) {
            std::fprintf(stderr, "packdeck screenshots: %s\n", e.what());
            report += "startup\n";
        }
        for (std::size_t at = 0; at < report.size();) {
            const ssize_t n = write(fds[1], report.data() + at, report.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        std::fflush(stderr);
        _exit(0);
    }
    close(fds[1]);
    run.fd = fds[0];
    if (run.pid < 0) {
        close(run.fd);
        run.fd = -1;
    }
    return run;
}

// Its shots and failures, once it has ended; false when it could not start.
bool finish_language(LanguageRun& run, std::vector<Shot>& shots, int& failures) {
    std::string report;
    char buf[4096];
    for (ssize_t n; run.fd >= 0 && (n = read(run.fd, buf, sizeof buf)) > 0;) report.append(buf, static_cast<std::size_t>(n));
    if (run.fd >= 0) close(run.fd);
    int status = 0;
    if (run.pid > 0) waitpid(run.pid, &status, 0);
    bool ended = false;
    std::size_t count = 0;
    for (std::size_t at = 0; at < report.size();) {
        const std::size_t end = report.find('\n', at);
        const std::string line = report.substr(at, end - at);
        at = end == std::string::npos ? report.size() : end + 1;
        if (line == "startup") return false;
        if (line.rfind("failures ", 0) == 0) {
            failures += std::atoi(line.c_str() + 9);
            ended = true;
            continue;
        }
        const auto a = line.find('\t'), b = line.find('\t', a + 1);
        if (a == std::string::npos || b == std::string::npos) continue;
        shots.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), run.lang, line.substr(b + 1)});
        ++count;
    }
    if (!ended) {
        std::fprintf(stderr, "packdeck screenshots: the run of %s ended before its report\n", run.lang.c_str());
        ++failures;
    }
    std::printf("%s: %zu pictures\n", run.lang.c_str(), count);
    return true;
}

int run_screenshots() {
    const fs::path out = g_settings.out;
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "packdeck screenshots: cannot make %s: %s\n", out.c_str(), ec.message().c_str());
        return 2;
    }
    const std::vector<std::string> langs = g_settings.lang == "all" ? all_languages : std::vector{g_settings.lang};
    std::vector<Shot> shots;
    int failures = 0;
    if (langs.size() == 1) {
        try {
            failures = shoot_and_write(langs[0], out, shots, 0);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "packdeck screenshots: %s\n", e.what());
            return 2;
        }
        std::printf("%s: %zu pictures\n", langs[0].c_str(), shots.size());
    } else {
        // The product's pictures decoded once, here: the languages' processes share them.
        platform::render::preload_pictures(
            {g_settings.assets, fs::path(g_settings.scenes).parent_path().string()}, usable_cores());
        // All languages at once up to twice the cores (each waits on its own writer at times), so
        // that none is left to run alone at the end; reported in their order.
        const std::size_t at_once = std::min<std::size_t>(langs.size(), 2 * static_cast<std::size_t>(usable_cores()));
        std::vector<LanguageRun> runs;
        std::size_t next = 0, done = 0;
        bool started = true;
        while (done < langs.size()) {
            while (next < langs.size() && next - done < at_once) runs.push_back(start_language(langs[next++], out));
            started &= finish_language(runs[done++], shots, failures);
        }
        if (!started) return 2;
    }
    write_index(out, shots, langs);
    std::printf("%zu pictures and index.html in %s\n", shots.size(), out.c_str());
    return failures ? 1 : 0;
}

AUTOMATION_TOOL(screenshots,
                {"screenshots", "a picture of every screen in every language, with an index page",
                 [](CLI::App& sub) {
                     sub.add_option("--out", g_settings.out, "folder for the pictures and index.html")->required();
                     sub.add_option("--lang", g_settings.lang, "all (en ru es pt ar) or one language tag")
                         ->capture_default_str();
                     add_product_option(sub, g_settings.profile, g_settings.scenes, g_settings.strings,
                                        g_settings.assets);
                     sub.add_option("--profile", g_settings.profile, "product profile")->capture_default_str();
                     sub.add_option("--assets", g_settings.assets, "packaged assets folder")->capture_default_str();
                     sub.add_option("--scenes", g_settings.scenes, "scene list")->capture_default_str();
                     sub.add_option("--strings", g_settings.strings, "the product's text table")->capture_default_str();
                 },
                 run_screenshots});

}  // namespace
}  // namespace automation
