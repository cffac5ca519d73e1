// The script line `expect file PLACE same-as ASSET` over copies of a packaged asset: the same
// bytes pass; a copy that differs says where it first does, past its first block too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using testing_support::run_packdeck;
using testing_support::TempHome;

TEST(ExpectFile, SameAsComparesEveryByteAndNamesTheFirstThatDiffers) {
    const std::string asset = testing_support::read_file(fs::path(testing_support::sample_assets()) / "glow_ores.mcpack");
    ASSERT_GT(asset.size(), 40000u) << "the fixture spans several of the 16 KiB blocks compared";
    struct Case {
        const char* name;
        std::string copy;
        std::string failure;  // "" when the line passes
    };
    std::string late = asset, early = asset;
    late[asset.size() - 3] ^= 0x20;
    early[5] ^= 0x01;
    const auto sizes = [&](std::size_t got) {
        return " (" + std::to_string(got) + " bytes) differs from ";
    };
    const Case cases[] = {
        {"the same bytes", asset, ""},
        {"a byte near the end", late, " bytes) from byte " + std::to_string(asset.size() - 3)},
        {"a byte near the start", early, " bytes) from byte 5"},
        {"cut short", asset.substr(0, 40000), sizes(40000)},
        {"one byte more", asset + "!", " bytes) from byte " + std::to_string(asset.size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        home.write("data/glow_ores.mcpack", c.copy);
        const auto script = home.write("s.script", "expect file data:glow_ores.mcpack same-as glow_ores.mcpack\n");
        const auto r = run_packdeck(home, {"--headless", "--ads", "consent=none", "--data-dir", (home.path() / "data").string(),
                                           "--script", script.string()});
        if (c.failure.empty()) {
            EXPECT_EQ(r.exit_code, 0) << r.output;
        } else {
            EXPECT_NE(r.exit_code, 0);
            EXPECT_NE(r.output.find(c.failure), std::string::npos) << r.output;
        }
    }
}

}  // namespace
