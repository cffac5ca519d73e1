// Pictures decoded ahead on another thread draw the pixels the renderer's own decoding draws,
// and a picture that cannot be decoded ahead is left to the renderer, which says why as ever.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/render/picture_prefetch.hpp"
#include "platform/render/png_file.hpp"
#include "platform/render/renderer.hpp"
#include "support/test_runtime.hpp"

namespace {
namespace fs = std::filesystem;
using platform::render::PicturePrefetch;
using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Colour ramps with alpha from clear through half to opaque (or opaque throughout).
void write_pattern(const fs::path& path, int w, int h, bool see_through) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 37 + y * 11);
            p[1] = static_cast<std::uint8_t>(255 - x * 5);
            p[2] = static_cast<std::uint8_t>(y * 19);
            p[3] = !see_through ? 255 : (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 128 : 255;
        }
    const auto png = platform::render::encode_png(rgba.data(), w, h, w * 4);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

struct Folder {
    fs::path dir = fs::temp_directory_path() / ("packdeck-prefetch-" + std::to_string(::getpid()));
    Folder() {
        fs::create_directories(dir);
        write_pattern(dir / "back.png", 216, 384, true);  // drawn at a quarter of its size
        write_pattern(dir / "icon.png", 10, 7, false);
        // A PNG whose header promises a picture its data does not hold.
        std::vector<char> broken(200, 'x');
        std::ifstream(dir / "icon.png", std::ios::binary).read(broken.data(), 40);
        std::ofstream(dir / "broken.png", std::ios::binary).write(broken.data(), static_cast<std::streamsize>(broken.size()));
    }
    ~Folder() { fs::remove_all(dir); }
    std::string path(const char* name) const { return (dir / name).string(); }
};

TEST(PicturePrefetch, EachPictureIsTakenOnceWithTheLoadersPixels) {
    Folder f;
    PicturePrefetch ahead({f.path("back.png"), f.path("broken.png"), f.path("gone.png")}, 54, 96);
    SurfacePtr loaded(platform::render::load_picture(f.path("back.png")), &SDL_FreeSurface);
    ASSERT_TRUE(loaded);
    PicturePrefetch::Decoded back = ahead.take(f.path("back.png"));
    ASSERT_NE(back.full, nullptr);
    SurfacePtr full(back.full, &SDL_FreeSurface), small(back.small, &SDL_FreeSurface);
    ASSERT_EQ(full->w * full->h, loaded->w * loaded->h);
    EXPECT_EQ(std::memcmp(full->pixels, loaded->pixels, static_cast<std::size_t>(full->pitch) * full->h), 0);
    EXPECT_FALSE(back.opaque);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->w, 54);
    EXPECT_EQ(small->h, 96);
    // Taken once; what could not be decoded, or was never asked for, is not there.
    for (const char* name : {"back.png", "broken.png", "gone.png", "icon.png"}) {
        SCOPED_TRACE(name);
        PicturePrefetch::Decoded d = ahead.take(f.path(name));
        EXPECT_EQ(d.full, nullptr);
        EXPECT_EQ(d.small, nullptr);
    }
}

// A screen drawn by a renderer given its pictures ahead (for the output's size, for another
// size, or none) is the screen drawn without, and says the same about what it cannot draw.
TEST(PicturePrefetch, AScreenDrawnFromPicturesDecodedAheadIsTheSame) {
    Folder f;
    const std::vector<std::string> dirs{f.dir.string()};
    const char* scene = R"({"root": {"name": "Canvas", "size": [1080, 1920], "image": {"sprite": "back"}, "children": [
        {"name": "Icon", "pos": [-200, 500], "size": [333, 250], "image": {"sprite": "icon", "color": "#E5393580"}},
        {"name": "Broken", "pos": [150, 300], "size": [517, 90], "image": {"sprite": "broken"}},
        {"name": "Gone", "pos": [0, -300], "size": [300, 300], "raw_image": {"texture": "gone", "color": "#80FF40C0"}},
        {"name": "Hidden", "active": false, "pos": [0, 0], "size": [100, 100], "image": {"sprite": "icon"}}]}})";
    auto draw = [&](testing_support::TestRuntime& t, bool surface_output, int ahead_w, int ahead_h, bool ahead) {
        SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, 54, 96, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
        SDL_Renderer* sw = SDL_CreateSoftwareRenderer(out.get());
        std::vector<std::uint8_t> pixels;
        {
            platform::render::Renderer r(sw, dirs);
            if (surface_output) r.draw_into(out.get(), static_cast<std::size_t>(out->pitch) * out->h);
            r.fit(54, 96);
            if (ahead) r.take_prefetched(platform::render::prefetch_pictures(t.rt.scene(), dirs, ahead_w, ahead_h));
            for (int drawing = 0; drawing < 2; ++drawing) {
                r.draw(t.rt.scene(), {});
                SDL_RenderPresent(sw);
            }
            const auto* p = static_cast<const std::uint8_t*>(out->pixels);
            pixels.assign(p, p + static_cast<std::size_t>(out->pitch) * out->h);
        }
        SDL_DestroyRenderer(sw);
        return pixels;
    };
    for (const bool surface_output : {false, true}) {
        SCOPED_TRACE(surface_output ? "drawn from surfaces" : "drawn from textures");
        testing_support::TestRuntime plain;
        plain.load_scene_json(scene);
        const auto expected = draw(plain, surface_output, 0, 0, false);
        const auto said = plain.messages();
        ASSERT_FALSE(said.empty());
        const struct {
            const char* what;
            int w, h;
        } cases[] = {{"for the output's size", 54, 96}, {"for another size", 60, 90}, {"size unknown", 0, 0}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            testing_support::TestRuntime t;
            t.load_scene_json(scene);
            EXPECT_EQ(draw(t, surface_output, c.w, c.h, true), expected);
            EXPECT_EQ(t.messages(), said);
        }
    }
}

}  // namespace
