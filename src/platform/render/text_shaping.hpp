#pragma once
// The text layout's letters and runs: UTF-8 decoded as far as asked, each letter's direction,
// runs of one level and one face in logical and display order, and their widths. Each step
// counts its work, so a test can see that a text costs what its box shows, not its length.
#include <SDL.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/render/fonts.hpp"

namespace platform::render {

// What laying out text has cost so far.
struct TextWork {
    std::size_t chars_decoded = 0;
    std::size_t words_split = 0;
    std::size_t runs_shaped = 0;
    std::size_t chars_shaped = 0;  // letters in those runs
};

namespace text_detail {

enum class Dir { L, R, N };

// At most `max_chars` letters of `utf8` from its start (a byte that is not UTF-8 is U+FFFD);
// `rest` says whether any of the text was left unread.
std::u32string decode(std::string_view utf8, std::size_t max_chars, TextWork* work = nullptr, bool* rest = nullptr);
std::string encode(const std::u32string& s);

bool is_arabic_script(char32_t c);
Dir direction_of(char32_t c);
bool starts_right_to_left(std::u32string_view text);

// One run: letters of one embedding level drawn with one face.
struct Run {
    std::u32string text;
    int level = 0;
    Face face = Face::Sans;
};

class Shaper {
public:
    Shaper(Fonts& fonts, int px, bool bold, TextWork& work) : m_fonts(fonts), m_px(px), m_bold(bold), m_work(work) {}

    // The run's font, set for its direction and script.
    TTF_Font* prepare(const Run& run);
    int width(const Run& run);
    // The run drawn (counted as shaped); null when it draws nothing.
    SDL_Surface* render(const Run& run, SDL_Color ink);

    Face latin() const { return m_bold ? Face::SansBold : Face::Sans; }
    Face arabic() const { return m_bold ? Face::ArabicBold : Face::Arabic; }
    TTF_Font* font(Face f) { return m_fonts.get(f, m_px); }

    // Splits a line into runs in logical order.
    std::vector<Run> runs(const std::u32string& line, bool rtl);

private:
    Fonts& m_fonts;
    int m_px;
    bool m_bold;
    TextWork& m_work;
};

// Reorders runs for display: reverse every maximal sequence at or above each level, highest first.
void to_display_order(std::vector<Run>& runs);

// The first row with ink and the row after the last, in a rendered run (ARGB, 32 bits a pixel).
std::pair<int, int> ink_rows(const SDL_Surface& s);

}  // namespace text_detail
}  // namespace platform::render
