#include "platform/render/text_wrap.hpp"

#include <SDL_ttf.h>

#include <algorithm>

namespace platform::render::text_detail {

LineMeasure::LineMeasure(Shaper& shaper, int pixel_size) : m_shaper(shaper) {
    TTF_Font* latin = shaper.font(shaper.latin());
    m_latin_ascent = TTF_FontAscent(latin);
    m_latin_below = TTF_FontLineSkip(latin) - m_latin_ascent;
    m_lead = pixel_size / 16;
    m_pixel_size = pixel_size;
}

Line LineMeasure::line(std::u32string text, bool rtl) {
    Line l{std::move(text), rtl};
    for (const auto& r : m_shaper.runs(l.text, rtl)) {
        l.width += m_shaper.width(r);
        if (r.face == m_shaper.arabic()) l.arabic = true;
    }
    return l;
}

Line LineMeasure::forward(std::u32string_view text, bool rtl, int width, std::size_t max_chars) {
    // Steps that double: what is shaped in all is at most twice the letters that overflow.
    for (std::size_t n = 32;; n *= 2) {
        const std::size_t take = std::min({n, text.size(), max_chars});
        Line l = line(std::u32string(text.substr(0, take)), rtl);
        if (take == text.size()) return l;
        if (l.width > width || take == max_chars) {
            l.clipped = true;
            return l;
        }
    }
}

// Arabic's face reserves room far above and below for marks stacked three high, which a line of
// ordinary text leaves empty; measuring and drawing with that room would double every Arabic
// paragraph's height.
Line LineMeasure::measured(Line l) {
    l.above = m_latin_ascent;
    l.below = m_latin_below;
    if (!l.arabic) return l;
    const SDL_Color ink{0, 0, 0, 255};
    for (const auto& run : m_shaper.runs(l.text, l.rtl)) {
        if (run.face != m_shaper.arabic()) continue;
        SDL_Surface* s = m_shaper.render(run, ink);
        if (!s) continue;
        const int face_ascent = TTF_FontAscent(m_shaper.prepare(run));
        const auto [top, bottom] = ink_rows(*s);
        if (top < bottom) {
            l.above = std::max(l.above, face_ascent - top + m_lead);
            l.below = std::max(l.below, bottom - face_ascent + m_lead);
        }
        SDL_FreeSurface(s);
    }
    return l;
}

Line LineMeasure::cut(const Line& l, int width) {
    const auto fits = [&](std::size_t n) { return line(l.text.substr(0, n) + kEllipsis, l.rtl).width <= width; };
    // Forward in doubling steps to the first start that is too long, then halve between: the
    // letters shaped follow what fits, not the line's length.
    std::size_t lo = 0, hi = l.text.size();
    for (std::size_t n = 8;; n *= 2) {
        const std::size_t take = std::min(n, l.text.size());
        if (!fits(take)) {
            hi = take == 0 ? 0 : take - 1;
            break;
        }
        lo = take;
        if (take == l.text.size()) break;
    }
    while (lo < hi) {
        const std::size_t mid = (lo + hi + 1) / 2;
        if (fits(mid)) lo = mid;
        else hi = mid - 1;
    }
    std::u32string start = l.text.substr(0, lo);
    while (!start.empty() && start.back() == U' ') start.pop_back();
    return measured(line(start + kEllipsis, l.rtl));
}

Wrapped wrap(LineMeasure& measure, std::u32string_view text, bool more, int width, int height, bool wrap_words,
             std::size_t line_chars, TextWork& work) {
    Wrapped out;
    int y = 0;
    // False once the box is full.
    // Kerning and shaping across a space move a line's width by far less than this.
    const int slack = measure.pixel_size() / 4 + 2;
    const auto add = [&](Line l) {
        if (l.estimated) l = measure.line(std::move(l.text), l.rtl);
        l = measure.measured(std::move(l));
        if (!out.lines.empty() && y + l.height() > height) {
            out.overflows = true;
            return false;
        }
        if (l.width > width || l.clipped) out.too_wide = true;
        y += l.height();
        out.lines.push_back(std::move(l));
        if (y > height) out.overflows = true;
        return !out.overflows;
    };
    const auto ends = [&](std::size_t from, char32_t sep) {
        const std::size_t at = text.find(sep, from);
        return at == std::u32string_view::npos ? text.size() : at;
    };
    for (std::size_t p = 0; p <= text.size();) {
        const std::size_t p_end = ends(p, U'\n');
        const std::u32string_view para = text.substr(p, p_end - p);
        p = p_end + 1;
        const bool rtl = starts_right_to_left(para);
        if (!wrap_words || width <= 0) {
            if (!add(measure.forward(para, rtl, width, line_chars))) return out;
            continue;
        }
        Line cur;
        bool started = false;
        for (std::size_t w = 0; w <= para.size();) {
            const std::size_t found = para.find(U' ', w);
            const std::size_t w_end = found == std::u32string_view::npos ? para.size() : found;
            const std::u32string_view word = para.substr(w, w_end - w);
            w = w_end + 1;
            ++work.words_split;
            if (!started || cur.clipped || cur.width > width) {
                // A line's first word, or the word after one wider than the box.
                if (started && !add(std::move(cur))) return out;
                cur = measure.forward(word, rtl, width, line_chars);
                started = true;
                continue;
            }
            // The line's width grows by about the spaced word's own: only a word that ends near
            // the box's edge has the whole line measured again, so a line costs its letters once.
            std::u32string spaced = U" ";
            spaced += word;
            const Line piece = measure.forward(spaced, rtl, width, line_chars);
            const int estimate = cur.width + piece.width;
            if (!piece.clipped && estimate < width - slack) {
                cur.text += spaced;
                cur.width = estimate;
                cur.arabic = cur.arabic || piece.arabic;
                cur.estimated = true;
                continue;
            }
            if (!piece.clipped && estimate <= width + slack) {
                Line candidate = measure.forward(cur.text + spaced, rtl, width, line_chars);
                if (candidate.width <= width && !candidate.clipped) {
                    cur = std::move(candidate);
                    continue;
                }
            }
            if (!add(std::move(cur))) return out;
            cur = measure.forward(word, rtl, width, line_chars);
        }
        if (!add(std::move(cur))) return out;
    }
    // The box has room left but the text goes on past what it could ever show: say it is cut.
    if (more) out.overflows = true;
    return out;
}

}  // namespace platform::render::text_detail
