// A picture drawn from its own pixels onto a surface gives the very bytes SDL's software
// renderer gives drawing a texture of it, however it is placed, cut, tinted and blended.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/render/offscreen.hpp"
#include "platform/render/png_file.hpp"
#include "platform/render/surface_blit.hpp"
#include "support/test_runtime.hpp"

namespace {

using SurfacePtr = std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)>;

// Each pixel its own: colour ramps, and alpha from clear through half to opaque.
SurfacePtr pattern(int w, int h, Uint32 format, int seed) {
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format), &SDL_FreeSurface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The sum wraps at 256: at x = 7, y = 5 with seed 1 it is 259 + 55 + 1 = 315, so red
            // is 59, green 196 and blue 133.
            const auto v = static_cast<Uint8>(x * 37 + y * 11 + seed);
            // Alpha runs in diagonals four pixels apart, one clear, one half and two opaque, and
            // the seed shifts them: with seed 1 the top left pixel has 128.
            const Uint8 alpha = (x + y + seed) % 4 == 0 ? 0 : (x + y + seed) % 4 == 1 ? 128 : 255;
            const Uint32 c = SDL_MapRGBA(s->format, v, static_cast<Uint8>(255 - v), static_cast<Uint8>(x * 19), alpha);
            // The pitch is in bytes, so the offset is worked out in bytes and the packed pixel
            // copied in as four of them.
            std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4, &c, 4);
        }
    return s;
}

struct Case {
    const char* what;
    // `src` counts only when this is set; otherwise a null source stands for the whole picture.
    bool part;
    SDL_Rect src;
    SDL_FRect box;
    // A flag of its own, because an empty clip is not the same as none: the first lets nothing be
    // drawn, the second everything.
    bool clipped;
    SDL_Rect clip;
    // Red, green and blue multiply the picture's colour, and alpha its opacity; 255 leaves each as
    // it is.
    SDL_Color mod;
    SDL_BlendMode blend;
};

TEST(SurfaceBlit, DrawsTheBytesTheRendererDrawsFromATexture) {
    const SDL_Color plain{255, 255, 255, 255};
    // The boxes are chosen for an 8 x 6 picture on a 40 x 30 output: {3, 4, 8, 6} is one to one, a
    // box starting at x = 41 is wholly outside, and the part {5, 3, 10, 10} has only 3 x 3 pixels
    // within the picture.
    const Case cases[] = {
        {"one to one", false, {}, {3, 4, 8, 6}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"at a fraction of a pixel", false, {}, {3.7f, 4.4f, 8.6f, 6.2f}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"scaled up", false, {}, {1.5f, 2.25f, 21.4f, 13.9f}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"scaled down", false, {}, {10, 10, 5, 3}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"a part of it", true, {2, 1, 5, 4}, {6, 7, 12.5f, 9}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"a part reaching past it", true, {5, 3, 10, 10}, {0, 0, 9, 9}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"scaled past the top left", false, {}, {-5.5f, -3, 20, 14}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"scaled past the bottom right", false, {}, {30, 22, 20, 14}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"one to one past the edge", false, {}, {-3, 27, 8, 6}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"wholly outside", false, {}, {41, 2, 8, 6}, false, {}, plain, SDL_BLENDMODE_BLEND},
        {"clipped", false, {}, {2, 2, 30, 20}, true, {5, 6, 11, 7}, plain, SDL_BLENDMODE_BLEND},
        {"clipped past the output", false, {}, {2, 2, 30, 20}, true, {-4, 20, 60, 40}, plain, SDL_BLENDMODE_BLEND},
        {"clipped to nothing", false, {}, {2, 2, 30, 20}, true, {5, 6, 0, 0}, plain, SDL_BLENDMODE_BLEND},
        {"tinted", false, {}, {2, 3, 16, 12}, false, {}, {200, 90, 30, 255}, SDL_BLENDMODE_BLEND},
        {"half see-through", false, {}, {2, 3, 16, 12}, false, {}, {255, 255, 255, 128}, SDL_BLENDMODE_BLEND},
        {"tinted and see-through", false, {}, {2.5f, 3, 17, 11}, false, {}, {60, 180, 240, 77}, SDL_BLENDMODE_BLEND},
        {"copied", false, {}, {2, 3, 8, 6}, false, {}, plain, SDL_BLENDMODE_NONE},
        {"copied scaled and tinted", false, {}, {2, 3, 19, 7}, false, {}, {120, 255, 60, 200}, SDL_BLENDMODE_NONE},
    };
    for (const Uint32 format : {Uint32{SDL_PIXELFORMAT_RGBA32}, platform::render::rgbx_format, Uint32{SDL_PIXELFORMAT_ARGB8888}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " onto " + SDL_GetPixelFormatName(format));
            const SurfacePtr picture = pattern(8, 6, SDL_PIXELFORMAT_RGBA32, 1);
            // Both outputs start from the same seed and so hold the same bytes. Pixels outside the
            // box are compared as well, and a stray write there shows.
            const SurfacePtr by_texture = pattern(40, 30, format, 5), by_blit = pattern(40, 30, format, 5);

            SDL_Renderer* r = SDL_CreateSoftwareRenderer(by_texture.get());
            ASSERT_NE(r, nullptr);
            SDL_Texture* t = SDL_CreateTextureFromSurface(r, picture.get());
            ASSERT_NE(t, nullptr);
            // SDL keeps the tint and the opacity of a texture apart, so the one colour of the case
            // is handed over in two calls.
            SDL_SetTextureColorMod(t, c.mod.r, c.mod.g, c.mod.b);
            SDL_SetTextureAlphaMod(t, c.mod.a);
            SDL_SetTextureBlendMode(t, c.blend);
            SDL_RenderSetClipRect(r, c.clipped ? &c.clip : nullptr);
            SDL_RenderCopyF(r, t, c.part ? &c.src : nullptr, &c.box);
            // Makes sure that any drawing still queued has reached the surface before its bytes
            // are read.
            SDL_RenderPresent(r);
            // Texture, then renderer, while the surface they draw into is still held by
            // `by_texture`.
            SDL_DestroyTexture(t);
            SDL_DestroyRenderer(r);

            // Zero is wanted in every case, also where nothing lands on the output: a box wholly
            // outside or an empty clip is not a failure.
            EXPECT_EQ(platform::render::blit_as_renderer(picture.get(), c.part ? &c.src : nullptr, c.box, by_blit.get(),
                                                         c.clipped ? &c.clip : nullptr, c.mod, c.blend),
                      0);
            // Rows are counted rather than checked one by one, so a wrong case gives one message
            // with its extent. Just the 160 bytes of pixels in a row are compared, not any padding
            // after them.
            int differ = 0;
            for (int y = 0; y < 30; ++y)
                differ += std::memcmp(static_cast<Uint8*>(by_texture->pixels) + y * by_texture->pitch,
                                      static_cast<Uint8*>(by_blit->pixels) + y * by_blit->pitch, 40 * 4) != 0;
            EXPECT_EQ(differ, 0) << "rows differing";
        }
    }
}

void write_picture(const std::filesystem::path& path, const SDL_Surface& s) {
    const auto png = platform::render::encode_png(static_cast<const std::uint8_t*>(s.pixels), s.w, s.h, s.pitch);
    // The stream is a temporary, closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// A whole screen: the offscreen draws its pictures from their own pixels (the background, which
// covers it, decoded straight into it the first time), a renderer over a plain software renderer
// draws them from textures; the pixels are the same, drawing after drawing, whether the
// background hides everything under it, lets the black of the cleared screen through, or there is
// none and the first thing drawn is a picture of another kind or a label.
TEST(SurfaceBlit, AScreenDrawnFromItsPicturesOwnPixelsIsTheOneDrawnFromTextures) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("packdeck-blit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SurfacePtr opaque = pattern(108, 192, SDL_PIXELFORMAT_RGBA32, 2);
    // In this format the bytes lie red, green, blue, alpha in memory, so every fourth one is the
    // alpha. Counting pixels straight through works because rows of 108 pixels, 432 bytes, have no
    // padding.
    for (int i = 0; i < opaque->w * opaque->h; ++i) static_cast<Uint8*>(opaque->pixels)[i * 4 + 3] = 255;
    write_picture(dir / "opaque.png", *opaque);
    write_picture(dir / "clear.png", *pattern(108, 192, SDL_PIXELFORMAT_RGBA32, 3));
    write_picture(dir / "small.png", *pattern(8, 6, SDL_PIXELFORMAT_RGBA32, 4));
    struct Screen {
        const char* what;
        // Pasted into the root object between its size and its children, which bring the commas
        // around it, so it must neither begin nor end with one. It may hold several parts, as the
        // first screen does.
        const char* root;  // the root's own parts
        const char* language;
    };
    const Screen screens[] = {
        {"opaque background", R"("image": {"sprite": "opaque"}, "raw_image": {"texture": "small", "color": "#FFFFFF80"})", "en"},
        {"see-through background", R"("image": {"sprite": "clear"})", "en"},
        {"opaque background, right to left", R"("image": {"sprite": "opaque"})", "ar"},
        {"a raw picture first", R"("raw_image": {"texture": "small", "color": "#FFFFFF80"})", "en"},
        {"a label first", R"("text": {"text": "Pixel", "size": 200, "color": "#FFFFFF"})", "en"},
    };
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.what);
        testing_support::TestRuntime t;
        // Arabic is written right to left, which is what the child with "flip_in_rtl" needs to be
        // drawn the other way round.
        t.system.language = screen.language;
        t.load_scene_json(std::string(R"({"root": {"name": "Canvas", "size": [1080, 1920], )") + screen.root +
                          R"(, "children": [
            {"name": "Tinted", "pos": [-200, 500], "size": [333, 250], "image": {"sprite": "small", "color": "#E5393580"}},
            {"name": "Bar", "pos": [150, 300], "size": [517, 90], "image": {"sprite": "small", "filled": true, "fill": 0.37}},
            {"name": "Kept", "pos": [0, 0], "size": [700, 300], "image": {"sprite": "small", "keep_aspect": true}},
            {"name": "Turned", "pos": [-100, -400], "size": [250, 170], "image": {"sprite": "small", "flip_in_rtl": true}},
            {"name": "Raw", "pos": [300, -600], "size": [410, 333], "raw_image": {"texture": "small", "color": "#80FF40C0"}},
            {"name": "Edge", "pos": [-560, -900], "size": [300, 300], "image": {"sprite": "small"}}]}})");
        const std::vector<std::string> dirs{dir.string()};
        // A tenth of the canvas each way. The backgrounds, 108 x 192 themselves, fall one to one,
        // while a child 333 wide comes to 33.3 pixels, so edges at fractions of a pixel are tried
        // too.
        platform::render::Offscreen off(108, 192, dirs);
        SurfacePtr by_texture(SDL_CreateRGBSurfaceWithFormat(0, 108, 192, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
        SDL_Renderer* sw = SDL_CreateSoftwareRenderer(by_texture.get());
        ASSERT_NE(sw, nullptr);
        {
            // In a scope of its own so that it is gone before the SDL renderer it draws with is
            // destroyed below.
            platform::render::Renderer textures(sw, dirs);
            // Drawn three times from one scene, since a picture already loaded may be drawn by
            // another road than one met for the first time.
            for (int drawing = 0; drawing < 3; ++drawing) {
                SCOPED_TRACE(drawing);
                // What an earlier drawing left must not show through.
                if (drawing > 0) SDL_FillRect(by_texture.get(), nullptr, SDL_MapRGBA(by_texture->format, 9, 99, 199, 255));
                // This output is not scribbled over: it still holds its own last drawing, and
                // see-through pictures would come out different if they were blended onto that.
                off.draw(t.rt.scene());
                textures.draw(t.rt.scene(), {});
                // The texture side is flushed to its surface before the rows are compared.
                SDL_RenderPresent(sw);
                int differ = 0;
                for (int y = 0; y < 192; ++y)
                    differ += std::memcmp(static_cast<const Uint8*>(off.surface().pixels) + y * off.surface().pitch,
                                          static_cast<Uint8*>(by_texture->pixels) + y * by_texture->pitch, 108 * 4) != 0;
                EXPECT_EQ(differ, 0) << "rows differing";
            }
        }
        SDL_DestroyRenderer(sw);
    }
    fs::remove_all(dir);
}

}  // namespace
