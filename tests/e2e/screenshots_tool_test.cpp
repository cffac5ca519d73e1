// `packdeck screenshots` on the bundled product: a picture of every screen, an index of them.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using namespace testing_support;

TEST(ScreenshotsTool, EveryPanelAndSplashInTheLanguageWithAnIndex) {
    TempHome home;
    const fs::path out = home.path() / "shots";
    const auto r = run_packdeck(home, {"screenshots", "--out", out.string(), "--lang", "ar"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    std::vector<std::string> expected = {"splash_screen_ar.png", "splash2_screen_ar.png"};
    for (int p = 1; p <= 16; ++p) expected.push_back("main_s" + std::to_string(p) + "_ar.png");
    expected.push_back("main_UsePrompt_ar.png");  // the skin pack's prompt, over a skin page
    std::ifstream index(out / "index.html");
    std::stringstream html;
    html << index.rdbuf();
    for (const auto& name : expected) {
        SDL_Surface* s = IMG_Load((out / name).c_str());
        ASSERT_NE(s, nullptr) << name << "\n" << r.output;
        EXPECT_EQ(s->w, 1080);
        EXPECT_EQ(s->h, 1920);
        SDL_FreeSurface(s);
        EXPECT_NE(html.str().find("src=\"" + name + "\""), std::string::npos) << name;
    }
}

TEST(ScreenshotsTool, BadInputIsRefused) {
    TempHome home;
    EXPECT_EQ(run_packdeck(home, {"screenshots"}).exit_code, 2);  // --out is required
    const auto r = run_packdeck(home, {"screenshots", "--out", (home.path() / "o").string(), "--profile",
                                       (home.path() / "missing.json").string()});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.output.find("missing.json"), std::string::npos) << r.output;
}

}  // namespace
