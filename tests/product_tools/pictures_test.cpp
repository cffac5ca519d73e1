// The product tools' picture work: scaling keeps colours true at the edges of what is drawn,
// fitting keeps the picture's shape, and a skin's front view takes each limb from its place.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "product_tools/pictures.hpp"

namespace {

using tools::Rgba;
using Pixel = std::array<int, 4>;

Pixel pixel(const Rgba& p, int x, int y) {
    const auto* q = p.at(x, y);
    return {q[0], q[1], q[2], q[3]};
}

void fill(Rgba& p, int x0, int y0, int w, int h, Pixel c) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            for (int i = 0; i < 4; ++i) p.at(x, y)[i] = static_cast<std::uint8_t>(c[i]);
}

TEST(Pictures, ScalingDownAveragesOnlyWhatIsDrawnAndScalingUpMakesBlocks) {
    Rgba src(4, 4);  // red on the left half, nothing on the right
    fill(src, 0, 0, 2, 4, {200, 0, 0, 255});
    const Rgba half = tools::scaled(src, 2, 2);
    EXPECT_EQ(pixel(half, 0, 0), (Pixel{200, 0, 0, 255}));
    EXPECT_EQ(pixel(half, 1, 1), (Pixel{0, 0, 0, 0}));
    Rgba edge(2, 1);  // red beside transparent: the average is half as opaque, not darker
    fill(edge, 0, 0, 1, 1, {200, 0, 0, 255});
    EXPECT_EQ(pixel(tools::scaled(edge, 1, 1), 0, 0), (Pixel{200, 0, 0, 128}));
    const Rgba big = tools::scaled(src, 8, 8);
    EXPECT_EQ(pixel(big, 3, 7), (Pixel{200, 0, 0, 255}));
    EXPECT_EQ(pixel(big, 4, 0), (Pixel{0, 0, 0, 0}));
}

TEST(Pictures, FittingKeepsTheShapeCentredOnNothing) {
    struct Case {
        int src_w, src_h, w, h;
        int x0, y0, x1, y1;  // the drawn rectangle in the result, inclusive
    } cases[] = {
        {256, 256, 1024, 576, 224, 0, 799, 575},  // a square icon on a wide page
        {1080, 1920, 540, 540, 118, 0, 420, 539},  // a tall wallpaper in a square
        {100, 50, 100, 50, 0, 0, 99, 49},          // already the size
    };
    for (const auto& c : cases) {
        Rgba src(c.src_w, c.src_h);
        fill(src, 0, 0, c.src_w, c.src_h, {10, 20, 30, 255});
        const Rgba out = tools::fitted(src, c.w, c.h);
        ASSERT_EQ(out.width, c.w);
        ASSERT_EQ(out.height, c.h);
        EXPECT_EQ(pixel(out, c.x0, c.y0)[3], 255) << c.src_w << "x" << c.src_h;
        EXPECT_EQ(pixel(out, c.x1, c.y1)[3], 255) << c.src_w << "x" << c.src_h;
        // Nothing is drawn beside it.
        EXPECT_EQ(pixel(out, std::max(0, c.x0 - 1), c.y0)[3], c.x0 > 0 ? 0 : 255) << c.src_w << "x" << c.src_h;
        EXPECT_EQ(pixel(out, std::min(c.w - 1, c.x1 + 1), c.y1)[3], c.x1 < c.w - 1 ? 0 : 255) << c.src_w << "x" << c.src_h;
    }
}

TEST(Pictures, ASkinsFrontTakesEachLimbAndAnOldSkinMirrorsItsRightOnes) {
    const Pixel arm{255, 0, 0, 255}, leg{0, 0, 255, 255}, marker{0, 255, 0, 255};
    for (const int height : {64, 32}) {
        Rgba skin(64, height);
        fill(skin, 44, 20, 4, 12, arm);  // the right arm's front
        fill(skin, 44, 20, 1, 1, marker);  // its outer top corner
        fill(skin, 4, 20, 4, 12, leg);   // the right leg's front
        if (height == 64) {
            fill(skin, 36, 52, 4, 12, arm);
            fill(skin, 36, 52, 1, 1, marker);
            fill(skin, 20, 52, 4, 12, leg);
        }
        const Rgba front = tools::skin_front(skin, false, 1);
        ASSERT_EQ(front.width, 16);
        ASSERT_EQ(front.height, 32);
        EXPECT_EQ(pixel(front, 0, 8), marker) << height;   // right arm, on the viewer's left
        EXPECT_EQ(pixel(front, 4, 20), leg) << height;
        EXPECT_EQ(pixel(front, 11, 20), leg) << height;    // left leg
        // A 64x32 skin has no left arm of its own: it is the right one, mirrored.
        EXPECT_EQ(pixel(front, height == 64 ? 12 : 15, 8), marker) << height;
    }
}

TEST(Pictures, SlimArmsAreTheOnesWhoseBackColumnsAreEmpty) {
    Rgba classic(64, 64), slim(64, 64);
    fill(classic, 40, 16, 16, 16, {90, 90, 90, 255});
    fill(slim, 40, 16, 14, 16, {90, 90, 90, 255});
    EXPECT_FALSE(tools::looks_slim(classic));
    EXPECT_TRUE(tools::looks_slim(slim));
    EXPECT_FALSE(tools::looks_slim(Rgba(64, 32)));  // old skins have classic arms only
}

}  // namespace
