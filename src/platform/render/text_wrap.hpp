#pragma once
// Lines of a text at one size, measured and not drawn, bounded by the box: wrapping stops at the
// first line that does not fit below the others, a word wider than the box is measured forward
// only until it is wider, and the cut before an ellipsis searches only the letters the line
// shows. A text of any length costs what its box holds.
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/text_shaping.hpp"

namespace platform::render::text_detail {

constexpr char32_t kEllipsis = 0x2026;

struct Line {
    std::u32string text;
    bool rtl = false;
    int width = 0;
    bool clipped = false;       // letters of it follow that were not measured: it is cut when drawn
    bool estimated = false;     // `width` is the sum of its words' widths, not yet measured whole
    bool arabic = false;        // has a run in the Arabic face
    int above = 0, below = 0;   // its height over and under the baseline, once measured
    int height() const { return above + below; }
};

// `overflows` says the box did not hold it all; `too_wide`, that a line (an unbreakable word, or
// a line that does not wrap) is wider than the box.
struct Wrapped {
    std::vector<Line> lines;
    bool overflows = false;
    bool too_wide = false;
};

class LineMeasure {
public:
    LineMeasure(Shaper& shaper, int pixel_size);
    // The line's width; its height comes with `measured`.
    Line line(std::u32string text, bool rtl);
    // `text` as one line when it fits `width`; else its start measured forward in growing steps
    // until wider than `width` (or `max_chars` long), marked clipped.
    Line forward(std::u32string_view text, bool rtl, int width, std::size_t max_chars);
    // A line is as tall as its letters: the Latin face's line, grown to the ink of any Arabic
    // run.
    Line measured(Line l);
    // The line's longest start that fits `width` with an ellipsis after it (the ellipsis alone
    // when no letter does).
    Line cut(const Line& l, int width);
    int pixel_size() const { return m_pixel_size; }

private:
    Shaper& m_shaper;
    int m_latin_ascent = 0, m_latin_below = 0, m_lead = 0, m_pixel_size = 0;
};

// `text` is the start of the whole text that the box could hold at most; `more`, that the whole
// text goes on past it. No line holds more than `line_chars` letters.
Wrapped wrap(LineMeasure& measure, std::u32string_view text, bool more, int width, int height, bool wrap_words,
             std::size_t line_chars, TextWork& work);

}  // namespace platform::render::text_detail
