// INSTALL in the real window hands the delivered add-on to the desktop's opener, which opens it
// with the application registered for its type; the install panel says what became of it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/program.hpp"
#include "support/xvfb.hpp"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const std::string kInstall = R"(wait 10.3
wait 15
expect panel s2
tap MainController.LoadScene s3
tap SelectMod.mod1
wait 0.3
tap MainController.LoadingFile
tap MainController.showRewardedVideo
ad watch
wait 5.3
tap down.OpenFile1
wait 0.5
)";

enum class Launcher { None, Works, Fails };

// A desktop of its own: the add-on types from the product's MIME file and, unless None, a
// launcher registered for them that records the file it is asked to open (and then fails, if
// it Fails).
struct Desktop {
    TempHome home;
    fs::path handled = home.path() / "handled.txt";

    explicit Desktop(Launcher launcher) {
        const fs::path mime = home.path() / "data" / "mime";
        fs::create_directories(mime / "packages");
        fs::copy_file(fs::path(PACKDECK_SOURCE_DIR) / "packaging" / "packdeck-mime.xml", mime / "packages" / "packdeck.xml");
        const std::string update = "update-mime-database '" + mime.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(update.c_str()), 0);
        if (launcher == Launcher::None) return;
        const auto handler = home.write("bin/game", "#!/bin/sh\necho \"$1\" >> '" + handled.string() + "'\n" +
                                                        (launcher == Launcher::Fails ? "exit 1\n" : ""));
        fs::permissions(handler, fs::perms::owner_all);
        home.write("data/applications/packdeck-test-game.desktop",
                   "[Desktop Entry]\nType=Application\nName=Test game\nExec=" + handler.string() +
                       " %f\nMimeType=application/x-mcaddon;application/x-mcpack;\n");
        home.write("config/mimeapps.list",
                   "[Default Applications]\napplication/x-mcaddon=packdeck-test-game.desktop\n"
                   "application/x-mcpack=packdeck-test-game.desktop\n");
    }

    // `then`: more script lines after the install.
    ProgramResult run(const Xvfb& display, const std::string& shown, std::vector<std::string> env = {},
                      const std::string& then = "") {
        const auto script = home.write("install.script", kInstall + "expect shown \"" + shown + "\"\n" + then);
        env.push_back("DISPLAY=" + display.display());
        env.push_back("XDG_CONFIG_HOME=" + (home.path() / "config").string());
        // No browser either: for a type nothing opens, xdg-open falls back to the machine's
        // browser (Chromium on a test machine), which may never exit on the test display.
        env.push_back("BROWSER=/bin/false");
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        env.push_back("ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0");
        return run_packdeck(home,
                            {"--ads", "consent=none,interstitial=nofill,load-seconds=0.2,video-seconds=1", "--script",
                             script.string(), "--window-width", "540", "--launch-programs"},
                            env);
    }
};

TEST(HandOff, InstallReachesTheLauncherOfTheAddOnsTypeWithTheDeliveredFile) {
    Xvfb display;
    if (!display.ok()) GTEST_SKIP() << display.error();
    Desktop desktop(Launcher::Works);
    const auto r = desktop.run(display, "Sent to the game", {}, R"(expect shown "Open again"
expect not-shown "Ready to install"
)");
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const fs::path delivered = desktop.home.path() / "data" / "com.packdeck.blockraiders" / "block_raiders.mcaddon";
    EXPECT_TRUE(fs::is_regular_file(delivered));
    EXPECT_EQ(read_file(desktop.handled), delivered.string() + "\n") << r.output;
}

// Each way the hand-off can fail, a window run of its own (so they run side by side), and the
// next step its state offers: the game's store page, or another try.
constexpr const char* kNoGameNext = R"(expect not-shown "Ready to install"
expect not-shown "INSTALL"
tap down.OpenGameStore
expect url "market://search?q=Minecraft&c=apps"
)";
constexpr const char* kFailedNext = R"(expect shown "Try again"
expect not-shown "Ready to install"
)";

struct NoOpener {
    const char* name;
    Launcher launcher;
    std::vector<std::string> env;
    const char* shown;
    const char* output;  // in the log, "" for none to look for
    bool reached;        // the launcher was run
    const char* then;    // script lines after: the state's next step
    friend void PrintTo(const NoOpener& c, std::ostream* os) { *os << c.name; }
};

class HandOffFails : public ::testing::TestWithParam<NoOpener> {};

TEST_P(HandOffFails, ThePanelSaysWhenNothingCanOpenTheAddOn) {
    const NoOpener& c = GetParam();
    Xvfb display;
    if (!display.ok()) GTEST_SKIP() << display.error();
    Desktop desktop(c.launcher);
    const auto r = desktop.run(display, c.shown, c.env, c.then);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    if (*c.output) {
        EXPECT_NE(r.output.find(c.output), std::string::npos) << r.output;
    }
    EXPECT_EQ(fs::exists(desktop.handled), c.reached);
}

INSTANTIATE_TEST_SUITE_P(
    HandOff, HandOffFails,
    ::testing::Values(
        // Nothing for the type: xdg-open finds no method.
        NoOpener{"NoLauncherForTheType", Launcher::None, {}, "No game on this device opens add-ons", "xdg-open exit status 3", false,
                 kNoGameNext},
        NoOpener{"NoOpenerProgram", Launcher::Works, {"PATH=/nonexistent"}, "No game on this device opens add-ons",
                 "Content opener cannot open", false, kNoGameNext},
        NoOpener{"TheLauncherFails", Launcher::Fails, {}, "The add-on could not be handed to the game", "", true,
                 kFailedNext}),
    [](const ::testing::TestParamInfo<NoOpener>& info) { return std::string(info.param.name); });

}  // namespace
