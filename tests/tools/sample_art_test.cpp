// The sample product's pictures and packs as a user and the game see them: the second add-on's
// pictures light enough to make out its ores, and its pack retexturing the deep layers' ores too.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "support/program.hpp"
#include "support/zip_entries.hpp"

namespace {
namespace fs = std::filesystem;

// Mean luma (Rec. 601) of a picture, 0..255.
double mean_brightness(const fs::path& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    double sum = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            sum += 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
        }
    const double mean = sum / (double(s->w) * s->h);
    SDL_FreeSurface(s);
    return mean;
}

TEST(SampleArt, GlowOresPicturesAreLightEnoughToMakeOutTheOres) {
    const fs::path assets = testing_support::sample_assets();
    for (const char* name : {"addon2_card.png", "addon2_large.png", "addon2_shot1.png", "addon2_shot2.png"})
        EXPECT_GE(mean_brightness(assets / name), 105) << name;  // a cave, lit well enough to read on a phone
}

// A picture of the pack's effect shows no control the user might try to use: no bright divider
// line (nor a handle on it) running down the picture.
TEST(SampleArt, TheBeforeAndAfterPictureHasNoDrawnSlider) {
    SDL_Surface* loaded = IMG_Load((fs::path(testing_support::sample_assets()) / "addon2_shot2.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    for (int x = 0; x < s->w; ++x) {
        int bright = 0;
        for (int y = 0; y < s->h; ++y) {
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            if (p[0] > 225 && p[1] > 225 && p[2] > 225) ++bright;
        }
        EXPECT_LT(bright, s->h / 2) << "a near-white line runs down column " << x;
    }
    SDL_FreeSurface(s);
}

TEST(SampleArt, GlowOresRetexturesEveryOreAndItsDeepslateVariant) {
    const auto entries = testing_support::read_zip(fs::path(testing_support::sample_assets()) / "glow_ores.mcpack");
    ASSERT_FALSE(entries.empty());
    for (const char* ore : {"coal", "iron", "gold", "lapis", "redstone", "diamond", "emerald"}) {
        const std::string name = std::string(ore) + "_ore.png";
        EXPECT_TRUE(entries.count("textures/blocks/" + name)) << name;
        EXPECT_TRUE(entries.count("textures/blocks/deepslate/deepslate_" + name)) << "deepslate_" << name;
    }
}

}  // namespace
