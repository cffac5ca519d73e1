// Where a program finds its bundled product: beside itself, in the installed or the build-tree
// layout, never through a path compiled in.
#include <gtest/gtest.h>

#include <filesystem>

#include "host/bundled_product.hpp"
#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using automation::find_product_dir;

// The temporary root gets only the folders and profile files of its case, and no program file is
// ever made at exe, so the lookup has to work from the path alone. In the build tree,
// build/tests/runner sits one folder deeper than build/packdeck, yet both must give build/product.
TEST(BundledProduct, FoundBesideTheProgramInEachLayout) {
    const fs::path installed = fs::path("bin") / PACKDECK_INSTALLED_PRODUCT;
    struct Case {
        const char* layout;
        std::vector<fs::path> profiles;  // profile.json files present, relative to the root
        fs::path exe;
        fs::path expected;
    } cases[] = {
        {"install prefix", {installed / "profile.json"}, "bin/packdeck", installed},
        {"build tree", {"build/product/profile.json"}, "build/packdeck", "build/product"},
        {"test program of the build tree", {"build/product/profile.json"}, "build/tests/runner", "build/product"},
        {"both: the installed one wins", {installed / "profile.json", "bin/product/profile.json"}, "bin/packdeck",
         installed},
        {"a product folder without a profile is none", {}, "bin/packdeck", installed},
        {"nothing there: the installed place, for the error to name", {}, "build/packdeck",
         fs::path("build") / PACKDECK_INSTALLED_PRODUCT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        testing_support::TempHome root;
        // Made for each case, with no profile in it, so the case that lists no profiles shows that
        // a folder alone does not count.
        fs::create_directories(root.path() / "bin/product/assets");
        for (const auto& p : c.profiles) root.write(p.string(), "{}");
        // Paths compare element by element, so the result must already be free of dot and dot-dot
        // parts to equal the normalized expectation.
        EXPECT_EQ(find_product_dir(root.path() / c.exe), (root.path() / c.expected).lexically_normal());
    }
}

}  // namespace
