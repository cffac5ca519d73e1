// The renderer drawn offscreen and probed pixel by pixel: what a user would see.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/render/offscreen.hpp"
#include "platform/render/png_file.hpp"
#include "platform/render/text.hpp"
#include "support/pictures.hpp"
#include "support/test_runtime.hpp"

namespace {
namespace fs = std::filesystem;
using platform::render::Offscreen;

struct Ink {
    int pixels = 0, min_x = 1 << 30, max_x = -1;
};

// Pixels in the box that differ clearly from the background colour.
Ink ink_in(const Offscreen& off, int x0, int y0, int w, int h, SDL_Color bg) {
    Ink ink;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const SDL_Color c = off.pixel(x, y);
            if (std::abs(c.r - bg.r) + std::abs(c.g - bg.g) + std::abs(c.b - bg.b) > 90) {
                ++ink.pixels;
                ink.min_x = std::min(ink.min_x, x);
                ink.max_x = std::max(ink.max_x, x);
            }
        }
    return ink;
}

bool near(SDL_Color c, int r, int g, int b) {
    return std::abs(c.r - r) <= 3 && std::abs(c.g - g) <= 3 && std::abs(c.b - b) <= 3;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("packdeck-render-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        // A white picture, so a tint shows as its own colour.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        IMG_SavePNG(s, (dir / "white.png").c_str());
        SDL_FreeSurface(s);
        // Twice as tall as wide, red above and blue below, like a skin preview.
        s = SDL_CreateRGBSurfaceWithFormat(0, 8, 16, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect top{0, 0, 8, 8}, bottom{0, 8, 8, 8};
        SDL_FillRect(s, &top, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_FillRect(s, &bottom, SDL_MapRGBA(s->format, 0, 0, 255, 255));
        IMG_SavePNG(s, (dir / "tall.png").c_str());
        SDL_FreeSurface(s);
        // Red on the left, blue on the right, like an arrow with a direction.
        s = SDL_CreateRGBSurfaceWithFormat(0, 16, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_Rect left{0, 0, 8, 8}, right{8, 0, 8, 8};
        SDL_FillRect(s, &left, SDL_MapRGBA(s->format, 255, 0, 0, 255));
        SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
        IMG_SavePNG(s, (dir / "sides.png").c_str());
        SDL_FreeSurface(s);
    }
    void TearDown() override { fs::remove_all(dir); }

    Offscreen& draw(const std::string& children) {
        t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "image": {"color": "#FFFFFF"},
                               "children": [)" + children + "]}}");
        off = std::make_unique<Offscreen>(1080, 1920, std::vector<std::string>{dir.string()});
        off->draw(t.rt.scene());
        return *off;
    }

    testing_support::TestRuntime t;
    fs::path dir;
    std::unique_ptr<Offscreen> off;
};

// A picture is refused from its header, before decoding would allocate what it claims; one at
// the bound is drawn.
TEST_F(RendererTest, APictureClaimingAHugeSizeIsRefusedNamingIt) {
    testing_support::write_png_claiming(dir / "huge.png", 60000, 60000);
    const std::vector<std::uint8_t> green = [] {
        std::vector<std::uint8_t> p;
        for (int i = 0; i < 4096; ++i) p.insert(p.end(), {0x2E, 0x7D, 0x32, 0xFF});
        return p;
    }();
    const auto png = platform::render::encode_png(green.data(), 4096, 1, 4096 * 4);
    std::ofstream(dir / "edge.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                           static_cast<std::streamsize>(png.size()));
    auto& o = draw(R"({"name": "Huge", "pos": [0, 0], "size": [200, 200], "image": {"sprite": "huge"}},
                      {"name": "Edge", "pos": [0, 400], "size": [200, 200], "image": {"sprite": "edge"}})");
    EXPECT_TRUE(t.logged((dir / "huge.png").string() + " is 60000x60000; a picture must be at most 4096 on a side"))
        << testing::PrintToString(t.messages());
    EXPECT_FALSE(t.logged((dir / "edge.png").string())) << testing::PrintToString(t.messages());
    EXPECT_TRUE(near(o.pixel(540, 560), 0x2E, 0x7D, 0x32));
}

TEST_F(RendererTest, ImagesInColourTintFillAndOrder) {
    auto& o = draw(R"(
      {"name": "Plain", "pos": [-300, 600], "size": [200, 200], "image": {"color": "#1E88E5"}},
      {"name": "Tinted", "pos": [0, 600], "size": [200, 200], "image": {"sprite": "white", "color": "#E53935"}},
      {"name": "Half", "pos": [300, 600], "size": [200, 200], "image": {"color": "#43A047", "filled": true, "fill": 0.5}},
      {"name": "Under", "pos": [0, 0], "size": [300, 300], "image": {"color": "#000000"}},
      {"name": "Over", "pos": [0, 0], "size": [100, 100], "image": {"color": "#FDD835"}},
      {"name": "Hidden", "active": false, "pos": [0, -600], "size": [300, 300], "image": {"color": "#000000"}})");
    // Centres: x = 540 + pos.x, y = 960 - pos.y.
    EXPECT_TRUE(near(o.pixel(240, 360), 0x1E, 0x88, 0xE5));
    EXPECT_TRUE(near(o.pixel(540, 360), 0xE5, 0x39, 0x35));
    EXPECT_TRUE(near(o.pixel(790, 360), 0x43, 0xA0, 0x47));  // left half filled
    EXPECT_TRUE(near(o.pixel(890, 360), 255, 255, 255));     // right half not
    EXPECT_TRUE(near(o.pixel(540, 960), 0xFD, 0xD8, 0x35));  // later siblings draw on top
    EXPECT_TRUE(near(o.pixel(420, 960), 0, 0, 0));
    EXPECT_TRUE(near(o.pixel(540, 1560), 255, 255, 255));  // an inactive node is not drawn
}

TEST_F(RendererTest, KeptProportionsFitInsideTheBoxCentred) {
    // A 1:2 picture in a 400x400 box at the centre: 200 wide, the full 400 tall.
    auto& o = draw(R"(
      {"name": "Kept", "pos": [-270, 0], "size": [400, 400], "image": {"sprite": "tall", "keep_aspect": true}},
      {"name": "Squashed", "pos": [270, 0], "size": [400, 400], "image": {"sprite": "tall"}},
      {"name": "Wide", "pos": [0, -600], "size": [400, 100], "image": {"sprite": "tall", "keep_aspect": true}})");
    const int kept = 540 - 270, squashed = 540 + 270;
    EXPECT_TRUE(near(o.pixel(kept, 770), 255, 0, 0));       // top quarter of the box: the red half
    EXPECT_TRUE(near(o.pixel(kept, 1150), 0, 0, 255));      // bottom quarter: the blue half
    EXPECT_TRUE(near(o.pixel(kept - 98, 900), 255, 0, 0));  // just inside the picture's edge
    EXPECT_TRUE(near(o.pixel(kept - 103, 900), 255, 255, 255));  // beside it, the box stays empty
    EXPECT_TRUE(near(o.pixel(kept + 103, 900), 255, 255, 255));
    EXPECT_TRUE(near(o.pixel(squashed - 190, 900), 255, 0, 0));  // without it: stretched edge to edge
    // A box wider than the picture: 50 wide, the full 100 tall, centred.
    EXPECT_TRUE(near(o.pixel(540, 1515), 255, 0, 0));
    EXPECT_TRUE(near(o.pixel(540, 1605), 0, 0, 255));
    EXPECT_TRUE(near(o.pixel(540 - 30, 1560), 255, 255, 255));
}

// On a phone's screen one canvas unit is a fraction of a pixel off whole: a rounded box is still
// whole down its middle, no row of what lies under it showing through.
TEST_F(RendererTest, RoundedBoxesAtAFractionalScaleHaveNoGapRow) {
    t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "image": {"color": "#FFFFFF"}, "children": [
        {"name": "A", "pos": [0, -150], "size": [640, 130], "image": {"color": "#0F1E31", "radius": 28}},
        {"name": "B", "pos": [0, -295], "size": [640, 130], "image": {"color": "#0F1E31", "radius": 28}},
        {"name": "C", "pos": [0, -440], "size": [640, 130], "image": {"color": "#0F1E31", "radius": 28}},
        {"name": "D", "pos": [0, 333], "size": [500, 97], "image": {"color": "#0F1E31", "radius": 31.5}}]}})");
    Offscreen o(1170, 2080, {dir.string()});
    o.draw(t.rt.scene());
    const float k = 1170.0f / 1080;
    for (const char* name : {"A", "B", "C", "D"}) {
        SCOPED_TRACE(name);
        const engine::Rect r = t.rt.scene()->find(std::string("Canvas/") + name)->world_rect();
        const int x = static_cast<int>((r.x + r.w / 2) * k);
        int gaps = 0;
        for (int y = static_cast<int>(std::ceil(r.y * k)) + 1; y < static_cast<int>((r.y + r.h) * k) - 1; ++y)
            gaps += !near(o.pixel(x, y), 0x0F, 0x1E, 0x31);
        EXPECT_EQ(gaps, 0);
    }
}

TEST_F(RendererTest, PressedButtonDrawsDarker) {
    auto& o = draw(R"({"name": "Go", "size": [300, 120], "image": {"color": "#4CAF50"}, "button": {}})");
    const SDL_Color up = o.pixel(540, 960);
    t.rt.scene()->find("Canvas/Go")->button()->set_pressed(true);
    o.draw(t.rt.scene());
    const SDL_Color down = o.pixel(540, 960);
    EXPECT_TRUE(near(up, 0x4C, 0xAF, 0x50));
    EXPECT_LT(down.g, up.g - 20);
}

TEST_F(RendererTest, LabelsInkTheirBoxInTheirColourAndAlignment) {
    const SDL_Color white{255, 255, 255, 255};
    auto& o = draw(R"(
      {"name": "Left", "pos": [0, 700], "size": [900, 100], "text": {"text": "Skins", "size": 60, "color": "#C62828", "align": "left"}},
      {"name": "Right", "pos": [0, 500], "size": [900, 100], "text": {"text": "Skins", "size": 60, "color": "#C62828", "align": "right"}},
      {"name": "Russian", "pos": [0, 300], "size": [900, 100], "text": {"text": "Скины", "size": 60, "color": "#000000"}},
      {"name": "Arabic", "pos": [0, 0], "size": [900, 300],
       "text": {"text": "إضافة رائعة للعبة مع عالم جديد ومغامرات كثيرة في كل مكان تذهب إليه", "size": 48, "color": "#000000", "align": "left"}},
      {"name": "Empty", "pos": [0, -400], "size": [900, 100], "text": {"text": "", "size": 60}})");
    const Ink left = ink_in(o, 90, 210, 900, 100, white);
    const Ink right = ink_in(o, 90, 410, 900, 100, white);
    ASSERT_GT(left.pixels, 200);
    EXPECT_LT(left.min_x, 90 + 60);
    EXPECT_GT(right.max_x, 990 - 60);
    EXPECT_EQ(left.pixels, right.pixels);  // one text, one layout
    // The title colour itself is drawn, not only anti-aliased edges.
    bool solid = false;
    for (int y = 210; y < 310 && !solid; ++y)
        for (int x = left.min_x; x <= left.max_x && !solid; ++x) solid = near(o.pixel(x, y), 0xC6, 0x28, 0x28);
    EXPECT_TRUE(solid);
    EXPECT_GT(ink_in(o, 90, 610, 900, 100, white).pixels, 200);  // Cyrillic has glyphs
    // A right-to-left paragraph set to the start edge hugs the right side, on every line.
    const Ink arabic = ink_in(o, 90, 810, 900, 300, white);
    ASSERT_GT(arabic.pixels, 500);
    EXPECT_GT(arabic.max_x, 990 - 40);
    EXPECT_GT(ink_in(o, 90, 810, 900, 150, white).pixels, 200);   // wrapped: ink on the upper
    EXPECT_GT(ink_in(o, 90, 960, 900, 150, white).pixels, 200);   // and the lower line,
    EXPECT_GT(ink_in(o, 90, 960, 900, 150, white).max_x, 990 - 40);  // which ends at the right too
    EXPECT_EQ(ink_in(o, 90, 1310, 900, 100, white).pixels, 0);
}

TEST_F(RendererTest, GlyphsLieInReadingOrderAndALatinNameKeepsItsOwn) {
    const SDL_Color white{255, 255, 255, 255};
    auto& o = draw(R"(
      {"name": "AlefBeh", "pos": [0, 500], "size": [900, 400], "text": {"text": "اب", "size": 300, "color": "#000000"}},
      {"name": "Name", "pos": [0, -100], "size": [900, 400], "text": {"text": "ب bd", "size": 300, "color": "#000000"}})");
    // Right to left, the alef comes first: its tall stroke, the tallest column of ink, lies to
    // the right of the beh.
    const Ink word = ink_in(o, 90, 260, 900, 400, white);
    ASSERT_GT(word.pixels, 1000);
    int alef_x = -1, tallest = 0;
    for (int x = word.min_x; x <= word.max_x; ++x)
        if (const int n = ink_in(o, x, 260, 1, 400, white).pixels; n > tallest) tallest = n, alef_x = x;
    EXPECT_GT(alef_x, (word.min_x + word.max_x) / 2) << "alef at " << alef_x << " in " << word.min_x << ".." << word.max_x;

    // The Latin run sits left of the beh and still reads "bd": its leftmost ink is the b's
    // stem, as tall as any column, not the round side of a d.
    const Ink name = ink_in(o, 90, 860, 900, 400, white);
    ASSERT_GT(name.pixels, 1000);
    int tallest_name = 0;
    for (int x = name.min_x; x <= name.max_x; ++x)
        tallest_name = std::max(tallest_name, ink_in(o, x, 860, 1, 400, white).pixels);
    const int first = ink_in(o, name.min_x + 3, 860, 1, 400, white).pixels;
    EXPECT_GT(first, tallest_name * 9 / 10) << "leftmost column " << first << " of " << tallest_name;
}

TEST_F(RendererTest, RightToLeftBarsFillFromTheRightAndTextStartsThere) {
    const SDL_Color white{255, 255, 255, 255};
    t.system.language = "ar";
    auto& o = draw(R"(
      {"name": "Bar", "pos": [0, 600], "size": [400, 100], "image": {"color": "#43A047", "filled": true, "fill": 0.5}},
      {"name": "Name", "pos": [0, 300], "size": [900, 100], "text": {"text": "Block Raiders", "size": 60, "color": "#000000", "align": "left"}},
      {"name": "Fixed", "mirror": false, "pos": [0, 0], "size": [900, 100], "text": {"text": "Block Raiders", "size": 60, "color": "#000000", "align": "left"}},
      {"name": "Arrow", "pos": [-300, -600], "size": [200, 100], "image": {"sprite": "sides.png", "flip_in_rtl": true}},
      {"name": "Picture", "pos": [300, -600], "size": [200, 100], "image": {"sprite": "sides.png"}})");
    // Only a picture marked to flip is drawn flipped; the other keeps its sides. Mirrored, the
    // arrow sits at x 740..940 and the picture at 140..340.
    EXPECT_TRUE(near(o.pixel(790, 1560), 0, 0, 255));
    EXPECT_TRUE(near(o.pixel(890, 1560), 255, 0, 0));
    EXPECT_TRUE(near(o.pixel(190, 1560), 255, 0, 0));
    EXPECT_TRUE(near(o.pixel(290, 1560), 0, 0, 255));
    EXPECT_TRUE(near(o.pixel(640, 360), 0x43, 0xA0, 0x47));  // the right half, seen from the reader
    EXPECT_TRUE(near(o.pixel(440, 360), 255, 255, 255));
    EXPECT_GT(ink_in(o, 90, 610, 900, 100, white).max_x, 990 - 60);
    EXPECT_LT(ink_in(o, 90, 910, 900, 100, white).min_x, 90 + 60);  // opted out: as designed
}

// A text of any length is laid out and drawn only as far as its box holds it: after the
// shrink, what does not fit is cut, and no ink falls outside the box. A long paragraph, one
// unbreakable word, a long Arabic paragraph.
TEST_F(RendererTest, ALongTextIsCutToItsBoxAfterTheShrink) {
    const SDL_Color white{255, 255, 255, 255};
    std::string paragraph, word(16000, 'W'), arabic;
    while (paragraph.size() < 16000) paragraph += "word ";
    while (arabic.size() < 16000) arabic += "مغامرات ";
    auto& o = draw(R"(
      {"name": "Paragraph", "pos": [0, 500], "size": [900, 300], "text": {"text": ")" + paragraph + R"(", "size": 48, "color": "#000000"}},
      {"name": "Word", "pos": [0, 0], "size": [900, 100], "text": {"text": ")" + word + R"(", "size": 48, "color": "#000000"}},
      {"name": "Arabic", "pos": [0, -500], "size": [900, 300], "text": {"text": ")" + arabic + R"(", "size": 48, "color": "#000000"}})");
    const int boxes[] = {310, 910, 1310};
    const int heights[] = {300, 100, 300};
    int inside = 0;
    for (int i = 0; i < 3; ++i) {
        const int ink = ink_in(o, 90, boxes[i], 900, heights[i], white).pixels;
        EXPECT_GT(ink, 2000) << "box " << i << " shows its text";
        inside += ink;
    }
    EXPECT_EQ(ink_in(o, 0, 0, 1080, 1920, white).pixels, inside) << "ink outside the boxes";
    for (const char* name : {"Canvas/Paragraph", "Canvas/Word", "Canvas/Arabic"}) {
        SCOPED_TRACE(name);
        engine::Node* n = t.rt.scene()->find(name);
        ASSERT_NE(n, nullptr);
        const auto fit = o.renderer().label_fit(*n);
        EXPECT_FALSE(fit.fits) << "a cut text does not count as fitting";
        EXPECT_EQ(fit.pixel_size, static_cast<int>(48 * platform::render::TextPainter::kSmallestScale));
        EXPECT_LE(fit.drawn.w, 900.0f);
        EXPECT_LE(fit.drawn.h, n == t.rt.scene()->find("Canvas/Word") ? 100.0f : 300.0f);
    }
}

// The cut ends in an ellipsis, not in a clipped letter: the last ink of a cut line is three
// dots on the baseline, far lower than a letter. The same line uncut ends in its letter.
TEST_F(RendererTest, ACutLineEndsInAnEllipsis) {
    const SDL_Color white{255, 255, 255, 255};
    // Rows with ink in the last 14 columns of ink.
    const auto end_height = [&](const std::string& text) {
        auto& o = draw(R"({"name": "A", "pos": [0, 0], "size": [900, 100], "text": {"text": ")" + text +
                       R"(", "size": 48, "color": "#000000", "align": "left", "wrap": false}})");
        const Ink all = ink_in(o, 0, 0, 1080, 1920, white);
        EXPECT_LE(all.max_x, 990);
        int top = 1 << 30, bottom = -1;
        for (int y = 0; y < 1920; ++y)
            if (ink_in(o, all.max_x - 13, y, 14, 1, white).pixels) top = std::min(top, y), bottom = std::max(bottom, y);
        return bottom - top + 1;
    };
    std::string long_line;
    while (long_line.size() < 4000) long_line += "Skins ";
    const int cut = end_height(long_line);
    const int uncut = end_height("Skins Skins");
    EXPECT_GT(cut, 0);
    EXPECT_LT(cut * 2, uncut) << "cut " << cut << " px high at its end, a letter " << uncut;
}

TEST_F(RendererTest, TextBackdropIsSizedToTheTextNotItsBox) {
    // Two labels in boxes of one size: one line and three lines of white on a dark backdrop.
    auto& o = draw(R"(
      {"name": "Short", "pos": [0, 500], "size": [900, 600],
       "text": {"text": "Glow", "size": 48, "color": "#FFFFFF", "backdrop": "#102040"}},
      {"name": "Long", "pos": [0, -300], "size": [900, 600],
       "text": {"text": "Glow-Ores gives every ore a bright outline so that coal iron gold lapis redstone diamond and emerald stand out in caves",
                "size": 48, "color": "#FFFFFF", "backdrop": "#102040"}})");
    // Height of the backdrop down the middle of a box: first to last backdrop-coloured row.
    auto rows = [&](int top) {
        int first = -1, last = -1;
        for (int y = top; y < top + 600; ++y)
            if (near(o.pixel(540, y), 0x10, 0x20, 0x40)) {
                if (first < 0) first = y;
                last = y;
            }
        return first < 0 ? 0 : last - first + 1;
    };
    const int one = rows(960 - 500 - 300), three = rows(960 + 300 - 300);
    EXPECT_GT(one, 48);
    EXPECT_LT(one, 200);   // hugs one line with its margin, not the 600 of the box
    EXPECT_GT(three, one + 80);
    EXPECT_LT(three, 400);
}

TEST(TextDirection, FirstStrongLetterDecides) {
    using platform::render::starts_right_to_left;
    EXPECT_TRUE(starts_right_to_left("«مرحبا» Minecraft"));
    EXPECT_TRUE(starts_right_to_left("  123 مرحبا"));  // digits lead a number, not a direction
    EXPECT_FALSE(starts_right_to_left("Minecraft مرحبا"));
    EXPECT_FALSE(starts_right_to_left(""));
}

}  // namespace
