// The tour that scripts/run plays holds on the bundled product and pictures every screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <regex>

#include "support/program.hpp"
#include "support/xvfb.hpp"

namespace {
namespace fs = std::filesystem;
using namespace testing_support;

TEST(Tour, PlaysThroughAndWritesEveryShot) {
    TempHome home;
    const std::string tour = std::string(PACKDECK_SOURCE_DIR) + "/product/tour.script";
    const fs::path out = home.path() / "tour";
    // As scripts/run plays it: with a consent dialog on the way.
    const auto r = run_packdeck(home, {"--headless", "--ads", "consent=gdpr", "--script", tour, "--screenshots", out.string()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::ifstream in(tour);
    std::string line;
    const std::regex shot(R"(^\s*shot\s+(\S+))");
    int shots = 0;
    while (std::getline(in, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, shot)) continue;
        ++shots;
        EXPECT_TRUE(fs::is_regular_file(out / (m[1].str() + ".png"))) << m[1];
    }
    EXPECT_GT(shots, 0);
}

// The tour's road as scripts/run plays it, in the window on a virtual display and headless: it
// installs an add-on and opens the privacy policy, but starts none of the user's programs. An
// xdg-open first on PATH records any call; the run's own record still says what was opened.
TEST(Tour, StartsNoneOfTheUsersPrograms) {
    TempHome home;
    const fs::path calls = home.path() / "xdg-open-calls.txt";
    const auto fake = home.write("bin/xdg-open", "#!/bin/sh\necho \"$@\" >> '" + calls.string() + "'\n");
    fs::permissions(fake, fs::perms::owner_all);
    const std::string path = "PATH=" + (home.path() / "bin").string() + ":" + std::getenv("PATH");
    const std::string tour = std::string(PACKDECK_SOURCE_DIR) + "/product/tour.script";
    const std::vector<std::string> road = {"--script", tour, "--ads", "consent=gdpr,consent-record=forget",
                                           "--screenshots", (home.path() / "tour").string()};
    Xvfb display;
    struct Run {
        const char* what;
        std::vector<std::string> args, env;
    };
    std::vector<Run> runs = {{"headless", {"--headless"}, {path}}};
    // The window's libraries keep what they hold to the end, as in the hand-off's window runs.
    const std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    if (display.ok())
        runs.push_back({"in the window", {"--time-scale", "20", "--window-width", "540"},
                        {path, "DISPLAY=" + display.display(), "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "detect_leaks=0"}});
    else
        std::cout << "[ skipped  ] the window run: " << display.error() << std::endl;
    for (auto& run : runs) {
        SCOPED_TRACE(run.what);
        run.args.insert(run.args.end(), road.begin(), road.end());
        const auto r = run_packdeck(home, run.args, run.env);
        EXPECT_EQ(r.exit_code, 0) << r.output;  // its expect url and expect opened lines held
        EXPECT_NE(r.output.find("Open URL: https://packdeck.example/blockraiders/privacy"), std::string::npos) << r.output;
        EXPECT_FALSE(fs::exists(calls)) << read_file(calls);
    }
}

}  // namespace
