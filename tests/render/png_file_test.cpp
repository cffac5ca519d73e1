#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/desktop/render/png_file.hpp"

namespace {

namespace render = platform::desktop::render;

// A picture whose every byte depends on its place, so a wrong filter, band or row shows.
std::vector<std::uint8_t> pattern(int width, int height, int pitch) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            p[static_cast<std::size_t>(y * pitch + x)] = static_cast<std::uint8_t>(x * 7 + y * 13 + (x * y) % 5);
    return p;
}

// Encoded, then decoded by the PNG reader the program draws pictures with: the same pixels.
TEST(PngFile, DecodesToThePixelsItWasGiven) {
    struct Case {
        int width, height, pitch;
    };
    // One pixel; rows padded; fewer rows than a band; bands of unequal height; the canvas.
    for (const Case& c : {Case{1, 1, 4}, Case{3, 5, 16}, Case{17, 63, 68}, Case{31, 1001, 124}, Case{1080, 1920, 4320}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const auto pixels = pattern(c.width, c.height, c.pitch);
        auto png = render::encode_png(pixels.data(), c.width, c.height, c.pitch);
        SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
        SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr);
        ASSERT_EQ(rgba->w, c.width);
        ASSERT_EQ(rgba->h, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width * 4; ++x)
                wrong += static_cast<const std::uint8_t*>(rgba->pixels)[y * rgba->pitch + x] != pixels[static_cast<std::size_t>(y * c.pitch + x)];
        SDL_FreeSurface(rgba);
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
