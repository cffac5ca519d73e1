// The tour that scripts/run plays holds on the bundled product and pictures every screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "support/program.hpp"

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

}  // namespace
