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

std::string bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(ScreenshotsTool, EveryScreenWithWordsShowsEachLanguagesOwn) {
    TempHome home;
    const fs::path out = home.path() / "shots";
    const auto r = run_packdeck(home, {"screenshots", "--out", out.string(), "--lang", "all"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    const std::string html = bytes(out / "index.html");
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with("_en.png")) continue;
        const std::string stem = name.substr(0, name.size() - 7);
        const std::string english = bytes(entry.path());
        for (const char* lang : {"ru", "es", "pt", "ar"}) {
            const std::string other = stem + "_" + lang + ".png";
            ASSERT_TRUE(fs::exists(out / other)) << other;
            EXPECT_NE(bytes(out / other), english) << other << " looks exactly like the English screen";
            EXPECT_NE(html.find("src=\"" + other + "\""), std::string::npos) << other << " is not in the index";
        }
        ++compared;
    }
    EXPECT_GE(compared, 18);  // both splash scenes and the sixteen panels
}

// A Back button is one control wherever it appears: the check steps draw theirs as the panels do
// (the word beside its arrow, not under it), in every language and direction.
TEST(ScreenshotsTool, TheCheckStepsDrawBackAsThePanelsDo) {
    TempHome home;
    const fs::path out = home.path() / "shots";
    const auto r = run_packdeck(home, {"screenshots", "--out", out.string(), "--lang", "all"});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    // Inside the button's rim: the opaque fill, the arrow and the word (the button is 420x144 at
    // the middle of the canvas, 720 units below its centre).
    const int x0 = 540 - 200, x1 = 540 + 200, y0 = 960 + 720 - 62, y1 = 960 + 720 + 62;
    auto button = [&](const std::string& name) {
        SDL_Surface* loaded = IMG_Load((out / name).c_str());
        if (!loaded) return std::string();
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        std::string px;
        for (int y = y0; y < y1; ++y)
            px.append(static_cast<const char*>(s->pixels) + y * s->pitch + x0 * 4, static_cast<size_t>(x1 - x0) * 4);
        SDL_FreeSurface(s);
        return px;
    };
    for (const char* lang : {"en", "ru", "es", "pt", "ar"}) {
        const std::string panel = button(std::string("main_s3_") + lang + ".png");
        ASSERT_FALSE(panel.empty()) << lang;
        for (const char* step : {"check_a_screen_", "check_b_screen_"})
            EXPECT_TRUE(button(step + std::string(lang) + ".png") == panel)
                << step << lang << ": its Back is not drawn as the add-on list's";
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
