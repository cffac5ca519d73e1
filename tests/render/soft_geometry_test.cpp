// The figure's faces drawn straight into the offscreen output give SDL's own pixels, byte for
// byte (the fourth byte too): a scaled copy of any rectangle, whole figures turned and tipped
// any way, cut by a clip, and the renderer's drawing of a skin scene with and without it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "platform/render/offscreen.hpp"
#include "platform/render/skin_figure.hpp"
#include "platform/render/soft_geometry.hpp"
#include "support/test_runtime.hpp"

namespace {
namespace fs = std::filesystem;
namespace render = platform::render;

// A skin of opaque, clear and see-through texels, and an output of noise: every road a pixel
// can take through the blend shows.
struct Fixture {
    // The texels take the generator's first numbers, the noise the next, and the tests go on
    // drawing from it, so a fixed seed gives the same cases each run and one more or one fewer
    // draw here shifts all that follow.
    explicit Fixture(unsigned seed) : rng(seed) {
        texels.resize(64 * 64 * 4);
        for (std::size_t i = 0; i < texels.size(); i += 4) {
            for (int c = 0; c < 3; ++c) texels[i + c] = byte();
            // Of the four kinds, 0 gives a clear texel, 1 an alpha at random, 2 and 3 an opaque
            // one. A clear texel keeps its random colour, so a blend that let any of it through
            // would show.
            const unsigned kind = rng() % 4;
            texels[i + 3] = kind == 0 ? 0 : kind == 1 ? byte() : 255;
        }
        // 400 x 300 pixels of four bytes, 480000 in all: the size must stay that of the surface in
        // output(), which is filled from here in one copy.
        noise.resize(400 * 300 * 4);
        for (auto& b : noise) b = byte();
    }
    Uint8 byte() { return static_cast<Uint8>(rng() & 0xFF); }

    // Both outputs start as the same noise; the texture is made as the renderer makes its own.
    struct Output {
        SDL_Surface* surface = nullptr;
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        // The order matters: destroying a renderer frees its textures too, so the texture goes
        // first, and the surface goes last because the renderer draws into it.
        ~Output() {
            SDL_DestroyTexture(texture);
            SDL_DestroyRenderer(renderer);
            SDL_FreeSurface(surface);
        }
    };
    std::unique_ptr<Output> output() {
        auto o = std::make_unique<Output>();
        o->surface = SDL_CreateRGBSurfaceWithFormat(0, 400, 300, 32, render::rgbx_format);
        // One copy does for the whole picture because a row of 400 four-byte pixels is 1600 bytes
        // with no padding.
        std::memcpy(o->surface->pixels, noise.data(), noise.size());
        o->renderer = SDL_CreateSoftwareRenderer(o->surface);
        // This surface only borrows the texels, while the texture made from it holds its own copy,
        // so the surface can be freed at once.
        SDL_Surface* skin = SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_RGBA32);
        o->texture = SDL_CreateTextureFromSurface(o->renderer, skin);
        SDL_FreeSurface(skin);
        SDL_SetTextureBlendMode(o->texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(o->texture, SDL_ScaleModeNearest);
        return o;
    }
    render::Texels view() const { return {texels.data(), 64, 64}; }

    std::mt19937 rng;
    std::vector<Uint8> texels, noise;
};

// Takes its size from `a` alone, so both surfaces must have the same size and format, as two
// outputs of one fixture have.
bool same_pixels(const SDL_Surface* a, const SDL_Surface* b) {
    return std::memcmp(a->pixels, b->pixels, static_cast<std::size_t>(a->pitch) * a->h) == 0;
}

TEST(SoftGeometry, ScaledCopyGivesSdlsPixels) {
    Fixture f(7);
    for (int i = 0; i < 300; ++i) {
        SDL_Rect src{static_cast<int>(f.rng() % 64), static_cast<int>(f.rng() % 64), 0, 0};
        // Keeps the rectangle inside the 64 texels and never empty: from x = 60 the width is 1 to
        // 4.
        src.w = 1 + static_cast<int>(f.rng() % static_cast<unsigned>(64 - src.x));
        src.h = 1 + static_cast<int>(f.rng() % static_cast<unsigned>(64 - src.y));
        SDL_Rect dst{static_cast<int>(f.rng() % 300), static_cast<int>(f.rng() % 200), 0, 0};
        dst.w = 1 + static_cast<int>(f.rng() % static_cast<unsigned>(400 - dst.x));
        dst.h = 1 + static_cast<int>(f.rng() % static_cast<unsigned>(300 - dst.y));
        // Equal sizes would make a plain copy with no scaling. The wider rectangle still fits: it
        // starts at 299 at most and is at most 65 wide, which ends at 364 of 400.
        if (dst.w == src.w && dst.h == src.h) ++dst.w;
        // Every third case is at full light, and every fifth draws its blue apart from the other
        // two, so a tint that is not grey is tried too. Alpha stays 255, as a see-through tint is
        // refused.
        const Uint8 light = i % 3 == 0 ? 255 : f.byte();
        const SDL_Color tint{light, light, i % 5 == 0 ? f.byte() : light, 255};
        SCOPED_TRACE(::testing::Message() << "case " << i << ": " << src.w << "x" << src.h << " onto " << dst.w << "x" << dst.h);
        auto sdl = f.output(), ours = f.output();
        SDL_SetTextureColorMod(sdl->texture, tint.r, tint.g, tint.b);
        SDL_RenderCopy(sdl->renderer, sdl->texture, &src, &dst);
        // The result is checked before the pixels, since a refusal leaves the output undrawn.
        ASSERT_TRUE(render::copy_scaled(f.view(), src, ours->surface, dst, tint));
        ASSERT_TRUE(same_pixels(sdl->surface, ours->surface));
    }
}

TEST(SoftGeometry, CopyNotCoveredIsRefused) {
    Fixture f(3);
    auto o = f.output();
    const SDL_Color white{255, 255, 255, 255};
    EXPECT_FALSE(render::copy_scaled(f.view(), {60, 0, 8, 8}, o->surface, {0, 0, 16, 16}, white)) << "past the texels";
    EXPECT_FALSE(render::copy_scaled(f.view(), {0, 0, 8, 8}, o->surface, {390, 0, 16, 16}, white)) << "past the output";
    EXPECT_FALSE(render::copy_scaled(f.view(), {0, 0, 8, 8}, o->surface, {0, 0, 16, 16}, {255, 255, 255, 128}))
        << "see-through tint";
    // A refusal must come before the first pixel is written: after all three calls the output is
    // still the noise it began as.
    EXPECT_TRUE(f.noise == std::vector<Uint8>(static_cast<Uint8*>(o->surface->pixels),
                                              static_cast<Uint8*>(o->surface->pixels) + f.noise.size()));
}

// Whole figures as the renderer lays them out (corners on whole pixels, each face lit), drawn
// by SDL_RenderGeometry and straight: upright faces are copies, tipped ones triangles, a
// clip across the figure cuts some copies.
TEST(SoftGeometry, FiguresGiveSdlsPixels) {
    Fixture f(11);
    for (const float pitch : {0.0f, -12.0f, 35.0f})
        for (const float yaw : {0.0f, 20.0f, 47.5f, 90.0f, 133.0f, 200.0f, 315.0f})
            for (const bool slim : {false, true})
                for (const bool clipped : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << "yaw " << yaw << " pitch " << pitch << (slim ? " slim" : "")
                                                      << (clipped ? " clipped" : ""));
                    std::vector<SDL_Vertex> v;
                    // The figure's whole height, twice the half height, takes 280 of the 300 rows,
                    // so an upright one has 10 rows free above and below.
                    const float s = 280.0f / (2 * render::figure_half_height);
                    for (const render::FigureVertex& c : render::skin_figure(slim, yaw, pitch)) {
                        const auto light = static_cast<Uint8>(std::lround(c.shade * 255));
                        // Centred on the 400 x 300 output. The figure's y goes up and the
                        // surface's down, hence the minus sign.
                        v.push_back({{std::round(200 + c.x * s), std::round(150 - c.y * s)}, {light, light, light, 255}, {c.u, c.v}});
                    }
                    auto sdl = f.output(), ours = f.output();
                    const SDL_Rect clip{150, 60, 90, 170};
                    // The clip is set on the renderer only and is not passed to render_geometry,
                    // which must still keep to it. A null clip lifts it.
                    for (auto* o : {sdl.get(), ours.get()}) SDL_RenderSetClipRect(o->renderer, clipped ? &clip : nullptr);
                    // With no index list, each three vertices in turn make a triangle.
                    SDL_RenderGeometry(sdl->renderer, sdl->texture, v.data(), static_cast<int>(v.size()), nullptr, 0);
                    render::render_geometry(ours->renderer, ours->texture, f.view(), ours->surface, v.data(),
                                            static_cast<int>(v.size()));
                    ASSERT_TRUE(same_pixels(sdl->surface, ours->surface));
                }
}

TEST(SoftGeometry, RendererDrawsTheSkinSceneAsSdlDoes) {
    const fs::path dir = fs::temp_directory_path() / ("packdeck-soft-geometry-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Fixture f(5);
    SDL_Surface* skin = SDL_CreateRGBSurfaceWithFormatFrom(f.texels.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_RGBA32);
    IMG_SavePNG(skin, (dir / "skin.png").c_str());
    SDL_FreeSurface(skin);
    testing_support::TestRuntime t;
    t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "image": {"color": "#336699"},
        "children": [{"name": "Figure", "size": [400, 720], "skin_model": {"texture": "skin"}}]}})");
    // Both outputs are half the canvas each way, 540 x 960 for 1080 x 1920, and differ only in how
    // the figure gets drawn.
    render::Offscreen straight(540, 960, {dir.string()}, render::rgbx_format), sdl(540, 960, {dir.string()}, render::rgbx_format);
    sdl.renderer().draw_into(nullptr, 0);  // SDL draws everything itself there
    engine::SkinModel& figure = *t.rt.scene()->find("Canvas/Figure")->skin_model();
    for (const float yaw : {0.0f, 33.0f, 90.0f, 181.0f}) {
        SCOPED_TRACE(::testing::Message() << "yaw " << yaw);
        figure.set_yaw(yaw);
        // Neither output is wiped between turns, so whatever the last yaw left behind has to be
        // drawn over alike in both.
        straight.draw_changes(t.rt.scene());
        sdl.draw_changes(t.rt.scene());
        EXPECT_TRUE(straight.rgba() == sdl.rgba());
    }
    fs::remove_all(dir);
}

}  // namespace
