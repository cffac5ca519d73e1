// The desktop program: the app in a window, or headless under a script.
#include <CLI/CLI.hpp>
#include <malloc.h>

#include <cstdio>

#include "host/host.hpp"
#include "automation/script.hpp"
#include "product_tools/tools.hpp"
#include "host/desktop/window.hpp"
#include "platform/local_ads/ad_options.hpp"

int main(int argc, char** argv) {
    // Pictures are 8 MB buffers made and dropped in turn (decoded, made a texture, drawn,
    // encoded): kept in the heap, each reuses the pages of the one before instead of mapping
    // and faulting in fresh ones, about a tenth of the time to a first screenshot.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // One heap for every thread: the threads that decode pictures and load the fonts at start
    // would each keep an arena of their own, megabytes that no trim at rest gives back.
    mallopt(M_ARENA_MAX, 1);
    automation::Options o;
    CLI::App app{"Packdeck: game add-ons, skins and wallpapers, on the desktop"};
    app.set_version_flag("--version", std::string("packdeck ") + PACKDECK_VERSION);
    app.add_flag("--headless", o.headless, "no window: offscreen, virtual clock, runs flat out");
    app.add_option("--script", o.script, "drive the run with a script");
    auto* lang = app.add_option("--lang", o.lang, "the system language as the platform reports it");
    const std::vector<std::string> platforms = {"android", "ios", "linux", "osx", "windows", "windows-editor"};
    std::string platform_help = platforms[0] + " (default)";
    for (std::size_t i = 1; i < platforms.size(); ++i) platform_help += ", " + platforms[i];
    app.add_option("--platform", o.platform, platform_help)->check(CLI::IsMember(platforms));
    // The defaults are where this copy of the program found its product; the help says where
    // that is in words, so that a manual page made from it holds for every install.
    automation::add_product_option(app, o.profile, o.scenes, o.strings, o.assets);
    app.add_option("--profile", o.profile, "product profile (default: the bundled product's)");
    app.add_option("--assets", o.assets, "packaged assets folder (default: the bundled product's)");
    app.add_option("--scenes", o.scenes, "scene list (default: the bundled product's)");
    app.add_option("--strings", o.strings, "the product's text table (default: the bundled product's)");
    app.add_option("--text-variant", o.text_variant,
                   "show the texts the product writes for a device that does a step its own way "
                   "(download: a browser, which downloads the add-on)")
        ->check(CLI::IsMember({"download"}));
    app.add_option("--java", o.java, "the Java bridge: stand-in (default, emulated in C++) or jvm (JNI on a Java VM "
                   "with the project's classes)")
        ->check(CLI::IsMember({"stand-in", "jvm"}));
    app.add_option("--data-dir", o.data_dir, "persistent data folder");
    app.add_option("--gallery-dir", o.gallery_dir, "picture gallery root");
    app.add_option("--ads", o.ads, std::string("local ad network behaviour, key=value,... (keys: ") +
                                       platform::local_ads::kAdOptionKeys + ")");
    app.add_option("--time-scale", o.time_scale, "game time per wall second in the window")
        ->check(CLI::PositiveNumber);
    app.add_flag("--reduce-motion", o.reduce_motion, "nothing moves on its own (the skin figure does not turn by itself)");
    app.add_option("--screenshots", o.screenshots, "folder for screenshots");
    app.add_option("--log", o.log_file, "also write the log to this file");
    app.add_flag("--launch-programs", o.launch_programs,
                 "a scripted window run starts the desktop's programs (browser, game launcher) as an interactive one "
                 "does; otherwise it only records what it would open");
    app.add_option("--window-width", o.window_width, "window width in pixels")->check(CLI::PositiveNumber);
    app.add_option("--window-height", o.window_height, "window height in pixels")->check(CLI::PositiveNumber);
    automation::add_tool_commands(app);
    app.footer("The bundled product (profile.json, scenes/, assets/) is found beside the program: in "
               "../share/packdeck when installed, in product/ in the build tree.");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    if (auto tool = automation::run_tool_command(app); tool >= 0) return tool;
    o.lang_given = lang->count() > 0;

    try {
        // A window checks the other scenes while its display opens.
        automation::Host host(o, o.headless ? automation::SceneCheck::at_start : automation::SceneCheck::by_caller);
        if (o.headless) {
            if (o.script.empty()) {
                std::fprintf(stderr, "--headless needs --script\n");
                return 2;
            }
            const auto result = automation::run_script(host, o.script);
            if (result.exit_code != 0) std::fprintf(stderr, "%s\n", result.message.c_str());
            return result.exit_code;
        }
        return automation::run_window(host);
    } catch (const automation::StartupError& e) {
        std::fprintf(stderr, "packdeck: %s\n", e.what());
        // A user who started the window sees why it did not come up.
        if (!o.headless) return automation::show_start_failure(e.what(), o);
        return 2;
    }
}
