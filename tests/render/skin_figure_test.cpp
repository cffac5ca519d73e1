// The 3-D skin figure drawn offscreen from a skin whose faces each have a colour of their own,
// probed where each face must show: the right way up, not mirrored, the overlay over the base,
// slim arms narrower than classic ones, and each side coming round as the figure turns.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/offscreen.hpp"
#include "platform/render/skin_figure.hpp"
#include "support/test_runtime.hpp"

namespace {
namespace fs = std::filesystem;
using platform::render::Offscreen;

struct Rgb {
    int r, g, b;
};

// Skin-layout rectangles and their colours; the rest of the 64x64 skin is transparent.
struct Patch {
    int x, y, w, h;
    Rgb c;
};
constexpr Rgb kFace{200, 0, 0}, kEye{230, 200, 0}, kChin{120, 60, 0}, kHeadRight{0, 0, 220}, kHeadLeft{200, 0, 200},
    kHeadBack{0, 110, 110}, kHatCorner{0, 0, 0}, kBody{0, 170, 0}, kRightArm{0, 200, 200},
    kLeftArm{240, 120, 0}, kRightLeg{250, 250, 250}, kLeftLeg{110, 110, 110}, kCanvas{255, 255, 255};
const std::vector<Patch> kSkin = {
    {8, 8, 8, 8, kFace},        {9, 9, 1, 1, kEye},          // head front, one eye at the figure's right
    {11, 15, 1, 1, kChin},      // the face's last row
    {0, 8, 8, 8, kHeadRight},   {16, 8, 8, 8, kHeadLeft},    {24, 8, 8, 8, kHeadBack},
    {40, 8, 1, 1, kHatCorner},  // the hat's front: only its top corner on the figure's right
    {20, 20, 8, 12, kBody},     {44, 20, 4, 12, kRightArm},  {36, 52, 4, 12, kLeftArm},
    {4, 20, 4, 12, kRightLeg},  {20, 52, 4, 12, kLeftLeg},
};

constexpr Rgb kArmMark{250, 0, 120}, kLegMark{120, 0, 250};
const std::vector<Patch> kLegacySkin = {
    {8, 8, 8, 8, kFace},       {20, 20, 8, 12, kBody},     {44, 20, 4, 12, kRightArm}, {44, 20, 1, 1, kArmMark},
    {4, 20, 4, 12, kRightLeg}, {4, 20, 1, 1, kLegMark},
};

// Drawn lit: the colour times one light level between the darkest and the full light.
bool lit(SDL_Color c, Rgb want) {
    const int top = std::max({want.r, want.g, want.b});
    const int got = std::max({int(c.r), int(c.g), int(c.b)});
    if (top == 0) return got < 12;
    const double k = double(got) / top;
    if (k < 0.55 || k > 1.02) return false;
    return std::abs(c.r - k * want.r) < 10 && std::abs(c.g - k * want.g) < 10 && std::abs(c.b - k * want.b) < 10;
}

class SkinFigure : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("packdeck-figure-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
        for (const Patch& p : kSkin) {
            SDL_Rect r{p.x, p.y, p.w, p.h};
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, Uint8(p.c.r), Uint8(p.c.g), Uint8(p.c.b), 255));
        }
        IMG_SavePNG(s, (dir / "skin.png").c_str());
        SDL_FreeSurface(s);
        // The old 64x32 layout: one arm and one leg, each with a mark at its outer top corner.
        s = SDL_CreateRGBSurfaceWithFormat(0, 64, 32, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
        for (const Patch& p : kLegacySkin) {
            SDL_Rect r{p.x, p.y, p.w, p.h};
            SDL_FillRect(s, &r, SDL_MapRGBA(s->format, Uint8(p.c.r), Uint8(p.c.g), Uint8(p.c.b), 255));
        }
        IMG_SavePNG(s, (dir / "legacy.png").c_str());
        SDL_FreeSurface(s);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The figure in a 400x720 box at the canvas centre: 720 / 33 canvas units a skin pixel.
    Offscreen& draw(bool slim, float yaw, float pitch = 0, const std::string& skin = "skin.png", int width = 400,
                    int height = 720) {
        t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "image": {"color": "#FFFFFF"},
            "children": [{"name": "Figure", "size": [)" + std::to_string(width) + ", " + std::to_string(height) +
                          R"(], "skin_model": {"texture": ")" + skin + R"(", "slim": )" +
                          std::string(slim ? "true" : "false") + R"(, "yaw": )" + std::to_string(yaw) +
                          R"(, "pitch": )" + std::to_string(pitch) + "}}]}}");
        off = std::make_unique<Offscreen>(1080, 1920, std::vector<std::string>{dir.string()});
        off->draw(t.rt.scene());
        return *off;
    }
    // A point of the turned figure in skin pixels (x right, y up from the feet) on the canvas.
    SDL_Color at(float x, float y) const {
        const float s = 720.0f / (2 * platform::render::figure_half_height);
        return off->pixel(static_cast<int>(540 + x * s), static_cast<int>(960 - (y - 16) * s));
    }

    testing_support::TestRuntime t;
    fs::path dir;
    std::unique_ptr<Offscreen> off;
};

TEST_F(SkinFigure, FrontViewShowsEachPartsFrontUprightAndUnmirrored) {
    draw(false, 0);
    struct Probe {
        const char* what;
        float x, y;
        Rgb want;
    };
    for (const Probe& p : {
             Probe{"face", 0.5f, 28, kFace},
             Probe{"eye, at the figure's right (the viewer's left), second row from the top", -2.5f, 30.5f, kEye},
             Probe{"hat corner over the face", -3.9f, 31.9f, kHatCorner},
             Probe{"chin, the face's last row", -0.5f, 24.5f, kChin},
             Probe{"body", 0.5f, 18, kBody},
             Probe{"right arm", -6, 18, kRightArm},
             Probe{"left arm", 6, 18, kLeftArm},
             Probe{"right leg", -2, 6, kRightLeg},
             Probe{"left leg", 2, 6, kLeftLeg},
             Probe{"beside the head", -6, 28, kCanvas},
             Probe{"between the legs' feet and the arms", -6, 6, kCanvas},
         }) {
        const SDL_Color c = at(p.x, p.y);
        EXPECT_TRUE(lit(c, p.want)) << p.what << ": drawn " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

// Faces facing the viewer square on meet edge to edge: no canvas shows between the legs, or
// between the arms and the body, whatever fraction of a pixel the box's scale puts the edges at.
TEST_F(SkinFigure, FrontViewLeavesNoGapBetweenParts) {
    for (const auto& [width, height] : {std::pair{400, 720}, std::pair{401, 723}, std::pair{333, 611}, std::pair{280, 517}}) {
        auto& o = draw(false, 0, 0, "skin.png", width, height);
        const float s = std::min(height / (2 * platform::render::figure_half_height), width / 18.0f);
        for (const float y : {6.0f, 18.0f}) {
            const int row = static_cast<int>(960 - (y - 16) * s);
            const float reach = y < 12 ? 3.5f : 7.5f;  // inside the outer legs, or the outer arms
            for (int x = static_cast<int>(540 - reach * s); x <= static_cast<int>(540 + reach * s); ++x) {
                const SDL_Color c = o.pixel(x, row);  // the canvas's own white; a lit face is never that bright
                EXPECT_FALSE(c.r == 255 && c.g == 255 && c.b == 255) << width << "x" << height << ": canvas at x " << x << ", row "
                                                            << row << " (skin height " << y << ")";
            }
        }
    }
}

TEST_F(SkinFigure, HeadIsSquareAndAQuarterOfTheFigure) {
    auto& o = draw(false, 0);
    // Rows and columns of face colour through the head's middle.
    int rows = 0, cols = 0;
    for (int y = 0; y < o.height(); ++y) rows += lit(o.pixel(540 + 10, y), kFace);
    for (int x = 0; x < o.width(); ++x) cols += lit(o.pixel(x, static_cast<int>(960 - 12 * 720 / 33.0)), kFace);
    const float s = 720.0f / 33;
    EXPECT_NEAR(rows, 8 * s, 3);  // 8 skin pixels tall, not 4
    EXPECT_NEAR(cols, 8 * s, 3);
}

TEST_F(SkinFigure, SlimArmsAreThreePixelsWideClassicFour) {
    for (bool slim : {false, true}) {
        draw(slim, 0);
        const float outer = slim ? -6.5f : -7.5f;  // inside the arm's outer pixel column
        EXPECT_TRUE(lit(at(outer, 18), kRightArm)) << (slim ? "slim" : "classic");
        EXPECT_TRUE(lit(at(slim ? -7.5f : -8.5f, 18), kCanvas)) << (slim ? "slim" : "classic") << " arm too wide";
        EXPECT_TRUE(lit(at(-outer, 18), kLeftArm)) << (slim ? "slim" : "classic");
    }
}

TEST_F(SkinFigure, OldSkinsMirrorTheirRightLimbsOntoTheLeft) {
    draw(false, 0, 0, "legacy.png");
    struct Probe {
        const char* what;
        float x, y;
        Rgb want;
    };
    for (const Probe& p : {
             Probe{"face", 0.5f, 28, kFace},
             Probe{"right arm", -6, 18, kRightArm},
             Probe{"right arm's mark, at its outer side", -7.5f, 23.5f, kArmMark},
             Probe{"left arm, the right one mirrored", 6, 18, kRightArm},
             Probe{"left arm's mark, at its outer side", 7.5f, 23.5f, kArmMark},
             Probe{"left arm's inner side is plain", 4.5f, 23.5f, kRightArm},
             Probe{"left leg, the right one mirrored", 2, 6, kRightLeg},
             Probe{"left leg's mark, at its outer side", 3.5f, 11.5f, kLegMark},
             Probe{"right leg's mark", -3.5f, 11.5f, kLegMark},
         }) {
        const SDL_Color c = at(p.x, p.y);
        EXPECT_TRUE(lit(c, p.want)) << p.what << ": drawn " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

TEST_F(SkinFigure, TurningBringsEachSideRound) {
    struct Turn {
        float yaw;
        Rgb head;
    };
    // Turned by a positive yaw the front moves to the viewer's right, so the figure's right side
    // comes round to the front.
    for (const Turn& turn : {Turn{0, kFace}, Turn{90, kHeadRight}, Turn{-90, kHeadLeft}, Turn{180, kHeadBack}}) {
        draw(false, turn.yaw);
        const SDL_Color c = at(0.5f, 28);
        EXPECT_TRUE(lit(c, turn.head)) << "yaw " << turn.yaw << ": drawn " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    // Half way round the side and the front both show, the near one lit more evenly.
    draw(false, 45);
    EXPECT_TRUE(lit(at(2.5f, 28), kFace));
    EXPECT_TRUE(lit(at(-2.5f, 28), kHeadRight));
}

}  // namespace
