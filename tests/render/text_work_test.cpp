// The text layout's work follows what its box shows, not the text's length: a text that
// overflows its box by a little and one that overflows it by megabytes cost the same letters
// decoded, words split and runs shaped, and are drawn alike.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/render/fonts.hpp"
#include "platform/render/text.hpp"

namespace {
using platform::render::Fonts;
using platform::render::TextPainter;
using platform::render::TextStyle;
using platform::render::TextWork;

struct Laid {
    TextWork work;
    TextPainter::Fit fit;
};

// A fresh painter each time, so nothing is cached between the two texts.
Laid lay_out(const std::string& text, SDL_FRect box, bool wrap) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    Laid laid;
    {
        Fonts fonts;
        TextPainter painter(fonts);
        TextStyle style;
        style.wrap = wrap;
        laid.fit = painter.fit(renderer, text, box, style);
        SDL_FRect ink = painter.ink(renderer, text, box, style);  // drawn from the same layout
        EXPECT_LE(ink.w, box.w + 1);
        laid.work = painter.work();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return laid;
}

std::string repeated(const std::string& unit, std::size_t bytes) {
    std::string s;
    s.reserve(bytes + unit.size());
    while (s.size() < bytes) s += unit;
    return s;
}

TEST(TextWork, AnOverflowingTextCostsWhatItsBoxShowsWhateverItsLength) {
    struct Case {
        const char* name;
        std::string unit;
        SDL_FRect box;
        bool wrap;
    };
    const Case cases[] = {
        {"words", "word ", {0, 0, 900, 300}, true},
        {"one unbreakable word", "W", {0, 0, 900, 100}, true},
        {"a line that does not wrap", "Skins ", {0, 0, 900, 100}, false},
        {"Arabic words", "مغامرات ", {0, 0, 900, 300}, true},
        {"short paragraphs", "ab\n", {0, 0, 900, 300}, true},
        {"letters of no width", "\u200B", {0, 0, 900, 100}, true},
        {"a narrow box", "a ", {0, 0, 40, 600}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Laid small = lay_out(repeated(c.unit, 256 * 1024), c.box, c.wrap);
        const Laid huge = lay_out(repeated(c.unit, 16 * 1024 * 1024), c.box, c.wrap);
        EXPECT_EQ(huge.work.chars_decoded, small.work.chars_decoded);
        EXPECT_EQ(huge.work.words_split, small.work.words_split);
        EXPECT_EQ(huge.work.runs_shaped, small.work.runs_shaped);
        EXPECT_EQ(huge.work.chars_shaped, small.work.chars_shaped);
        // Far less than even the smaller text: what a box of this size can hold.
        EXPECT_LT(small.work.chars_decoded, 64 * 1024u);
        EXPECT_GT(small.work.runs_shaped, 0u);
        EXPECT_FALSE(huge.fit.fits);
        EXPECT_EQ(huge.fit.pixel_size, small.fit.pixel_size);
        EXPECT_EQ(huge.fit.drawn.w, small.fit.drawn.w);
        EXPECT_EQ(huge.fit.drawn.h, small.fit.drawn.h);
        EXPECT_LE(huge.fit.drawn.h, c.box.h);
    }
}

}  // namespace
