#include "platform/render/text.hpp"

#include <SDL_ttf.h>

#include <algorithm>

namespace platform::desktop::render {
namespace {

enum class Dir { L, R, N };

std::u32string decode(const std::string& s) {
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        if (c < 0x80) cp = c, len = 1;
        else if ((c >> 5) == 0x6) cp = c & 0x1F, len = 2;
        else if ((c >> 4) == 0xE) cp = c & 0x0F, len = 3;
        else if ((c >> 3) == 0x1E) cp = c & 0x07, len = 4;
        else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + len > s.size()) {
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? len : 1;
    }
    return out;
}

std::string encode(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool is_arabic_script(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

Dir direction_of(char32_t c) {
    if (is_arabic_script(c)) return Dir::R;
    if (c < 0x80) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        return alnum ? Dir::L : Dir::N;
    }
    if ((c >= 0x00A0 && c <= 0x00BF) || c == 0x00D7 || c == 0x00F7 || (c >= 0x2000 && c <= 0x206F) ||
        (c >= 0x3000 && c <= 0x303F))
        return Dir::N;
    return Dir::L;
}

bool is_cyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }

// One run: letters of one embedding level drawn with one face.
struct Run {
    std::u32string text;
    int level = 0;
    Face face = Face::Sans;
};

class Shaper {
public:
    Shaper(Fonts& fonts, int px, bool bold) : m_fonts(fonts), m_px(px), m_bold(bold) {}

    TTF_Font* prepare(const Run& run) {
        TTF_Font* f = m_fonts.get(run.face, m_px);
        TTF_SetFontDirection(f, run.level % 2 ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        const char* script = "Latn";
        if (run.face == Face::Arabic || run.face == Face::ArabicBold) script = "Arab";
        else if (std::any_of(run.text.begin(), run.text.end(), is_cyrillic)) script = "Cyrl";
        TTF_SetFontScriptName(f, script);
        return f;
    }

    int width(const Run& run) {
        int w = 0, h = 0;
        TTF_SizeUTF8(prepare(run), encode(run.text).c_str(), &w, &h);
        return w;
    }

    Face latin() const { return m_bold ? Face::SansBold : Face::Sans; }
    Face arabic() const { return m_bold ? Face::ArabicBold : Face::Arabic; }
    TTF_Font* font(Face f) { return m_fonts.get(f, m_px); }

    // Splits a line into runs in logical order.
    std::vector<Run> runs(const std::u32string& line, bool rtl) {
        const std::size_t n = line.size();
        std::vector<Dir> dir(n);
        for (std::size_t i = 0; i < n; ++i) dir[i] = direction_of(line[i]);
        const Dir para = rtl ? Dir::R : Dir::L;
        // Neutrals take the direction of the letters around them when both sides agree.
        for (std::size_t i = 0; i < n;) {
            if (dir[i] != Dir::N) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n && dir[j] == Dir::N) ++j;
            const Dir before = i == 0 ? para : dir[i - 1];
            const Dir after = j == n ? para : dir[j];
            const Dir d = before == after ? before : para;
            for (std::size_t k = i; k < j; ++k) dir[k] = d;
            i = j;
        }
        TTF_Font* arabic_font = font(arabic());
        std::vector<Run> out;
        for (std::size_t i = 0; i < n; ++i) {
            const int level = rtl ? (dir[i] == Dir::R ? 1 : 2) : (dir[i] == Dir::R ? 1 : 0);
            Face face = latin();
            if (is_arabic_script(line[i]) ||
                (dir[i] == Dir::R && TTF_GlyphIsProvided32(arabic_font, static_cast<Uint32>(line[i]))))
                face = arabic();
            if (out.empty() || out.back().level != level || out.back().face != face)
                out.push_back({{}, level, face});
            out.back().text += line[i];
        }
        return out;
    }

    int line_width(const std::u32string& line, bool rtl) {
        int w = 0;
        for (const auto& r : runs(line, rtl)) w += width(r);
        return w;
    }

private:
    Fonts& m_fonts;
    int m_px;
    bool m_bold;
};

// Reorders runs for display: reverse every maximal sequence at or above each level, highest first.
void to_display_order(std::vector<Run>& runs) {
    int top = 0;
    for (const auto& r : runs) top = std::max(top, r.level);
    for (int level = top; level >= 1; --level) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= level) ++j;
            std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
            i = j;
        }
    }
}

std::vector<std::u32string> split(const std::u32string& s, char32_t sep) {
    std::vector<std::u32string> out(1);
    for (char32_t c : s) {
        if (c == sep) out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// The first row with ink and the row after the last, in a rendered run (ARGB, 32 bits a pixel).
std::pair<int, int> ink_rows(const SDL_Surface& s) {
    auto row_has_ink = [&](int y) {
        const auto* px = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s.pixels) + y * s.pitch);
        for (int x = 0; x < s.w; ++x)
            if (px[x] & s.format->Amask) return true;
        return false;
    };
    int top = 0, bottom = s.h;
    while (top < bottom && !row_has_ink(top)) ++top;
    while (bottom > top && !row_has_ink(bottom - 1)) --bottom;
    return {top, bottom};
}

}  // namespace

bool starts_right_to_left(const std::string& utf8) {
    for (char32_t c : decode(utf8)) {
        if (c >= '0' && c <= '9') continue;  // digits lead a number, not a paragraph
        const Dir d = direction_of(c);
        if (d != Dir::N) return d == Dir::R;
    }
    return false;
}

TextPainter::~TextPainter() {
    for (auto& [k, b] : m_cache)
        for (auto& p : b.pieces) SDL_DestroyTexture(p.texture);
}

namespace {

constexpr char32_t kEllipsis = 0x2026;

struct Line {
    std::u32string text;
    bool rtl = false;
    int width = 0;
    bool arabic = false;         // has a run in the Arabic face
    int above = 0, below = 0;    // its height over and under the baseline, once measured
    int height() const { return above + below; }
};

// The lines of a text at one size, measured and not drawn, bounded by the box: wrapping stops
// at the first line that does not fit below the others, so a text of any length costs what its
// box holds. `overflows` then says the box did not hold it all; `too_wide`, that a line (an
// unbreakable word, or a line that does not wrap) is wider than the box.
struct Wrapped {
    std::vector<Line> lines;
    bool overflows = false;
    bool too_wide = false;
};

class LineMeasure {
public:
    LineMeasure(Shaper& shaper, int pixel_size) : m_shaper(shaper) {
        TTF_Font* latin = shaper.font(shaper.latin());
        m_latin_ascent = TTF_FontAscent(latin);
        m_latin_below = TTF_FontLineSkip(latin) - m_latin_ascent;
        m_lead = pixel_size / 16;
    }
    // The line's width; its height comes with `measured`.
    Line line(std::u32string text, bool rtl) {
        Line l{std::move(text), rtl};
        for (const auto& r : m_shaper.runs(l.text, rtl)) {
            l.width += m_shaper.width(r);
            if (r.face == m_shaper.arabic()) l.arabic = true;
        }
        return l;
    }
    // A line is as tall as its letters: the Latin face's line, grown to the ink of any Arabic
    // run. Arabic's face reserves room far above and below for marks stacked three high, which a
    // line of ordinary text leaves empty; measuring and drawing with that room would double
    // every Arabic paragraph's height.
    Line measured(Line l) {
        l.above = m_latin_ascent;
        l.below = m_latin_below;
        if (!l.arabic) return l;
        const SDL_Color ink{0, 0, 0, 255};
        for (const auto& run : m_shaper.runs(l.text, l.rtl)) {
            if (run.face != m_shaper.arabic()) continue;
            TTF_Font* f = m_shaper.prepare(run);
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, encode(run.text).c_str(), ink);
            if (!s) continue;
            const int face_ascent = TTF_FontAscent(f);
            const auto [top, bottom] = ink_rows(*s);
            if (top < bottom) {
                l.above = std::max(l.above, face_ascent - top + m_lead);
                l.below = std::max(l.below, bottom - face_ascent + m_lead);
            }
            SDL_FreeSurface(s);
        }
        return l;
    }
    // The line's longest start that fits `width` with an ellipsis after it (the ellipsis alone
    // when no letter does).
    Line cut(const Line& l, int width) {
        std::size_t lo = 0, hi = l.text.size();
        while (lo < hi) {
            const std::size_t mid = (lo + hi + 1) / 2;
            if (line(l.text.substr(0, mid) + kEllipsis, l.rtl).width <= width) lo = mid;
            else hi = mid - 1;
        }
        std::u32string start = l.text.substr(0, lo);
        while (!start.empty() && start.back() == U' ') start.pop_back();
        return measured(line(start + kEllipsis, l.rtl));
    }

private:
    Shaper& m_shaper;
    int m_latin_ascent = 0, m_latin_below = 0, m_lead = 0;
};

Wrapped wrap(LineMeasure& measure, const std::u32string& text, int width, int height, bool wrap_words) {
    Wrapped out;
    int y = 0;
    // False once the box is full.
    const auto add = [&](Line l) {
        l = measure.measured(std::move(l));
        if (!out.lines.empty() && y + l.height() > height) {
            out.overflows = true;
            return false;
        }
        if (l.width > width) out.too_wide = true;
        y += l.height();
        out.lines.push_back(std::move(l));
        if (y > height) out.overflows = true;
        return !out.overflows;
    };
    for (const auto& para : split(text, U'\n')) {
        const bool rtl = starts_right_to_left(encode(para));
        if (!wrap_words || width <= 0) {
            if (!add(measure.line(para, rtl))) return out;
            continue;
        }
        Line cur;
        bool started = false;
        for (const auto& word : split(para, U' ')) {
            if (!started) {
                cur = measure.line(word, rtl);
                started = true;
                continue;
            }
            Line candidate = measure.line(cur.text + U' ' + word, rtl);
            if (candidate.width > width) {
                if (!add(std::move(cur))) return out;
                cur = measure.line(word, rtl);
            } else {
                cur = std::move(candidate);
            }
        }
        if (!add(std::move(cur))) return out;
    }
    return out;
}

}  // namespace

TextPainter::Block TextPainter::layout(SDL_Renderer* renderer, const std::string& text, int width, int height,
                                       const TextStyle& style, bool last_size) {
    Block block;
    Shaper shaper(m_fonts, style.pixel_size, style.bold);
    LineMeasure measure(shaper, style.pixel_size);
    Wrapped wrapped = wrap(measure, decode(text), width, height, style.wrap);
    block.fits = !wrapped.overflows && !wrapped.too_wide && width >= 0;
    // Only what fits is drawn. At a larger size that does not fit nothing is: a smaller one is
    // tried next. At the last, what does not fit is cut: lines past the box go, the last one
    // kept and any line wider than the box end in an ellipsis.
    if (!block.fits && !last_size) return block;
    if (!block.fits && width <= 0) return block;  // a box with no room shows nothing
    if (!block.fits) {
        for (auto& l : wrapped.lines)
            if (l.width > width) l = measure.cut(l, width);
        if (wrapped.overflows) {
            Line& last = wrapped.lines.back();
            const Line with = measure.line(last.text + kEllipsis, last.rtl);
            last = with.width <= width ? measure.measured(with) : measure.cut(last, width);
        }
    }

    const SDL_Color ink{style.color.r, style.color.g, style.color.b, 255};
    int y = 0;
    for (const auto& line : wrapped.lines) {
        auto runs = shaper.runs(line.text, line.rtl);
        to_display_order(runs);
        std::vector<Piece> pieces;
        int x = 0;
        for (const auto& run : runs) {
            TTF_Font* f = shaper.prepare(run);
            const std::string utf8 = encode(run.text);
            SDL_Surface* s = TTF_RenderUTF8_Blended(f, utf8.c_str(), ink);
            if (!s) continue;
            Piece p;
            p.texture = SDL_CreateTextureFromSurface(renderer, s);
            p.w = s->w;
            p.h = s->h;
            p.x = x;
            p.y = y + line.above - TTF_FontAscent(f);
            SDL_FreeSurface(s);
            if (!p.texture) continue;
            x += p.w;
            pieces.push_back(p);
        }
        // Left means "start": a right-to-left line sits against the right edge.
        int offset = 0;
        const int room = std::max(width, x);
        engine::Align a = style.align;
        if (line.rtl && a == engine::Align::Left) a = engine::Align::Right;
        if (a == engine::Align::Center) offset = (room - x) / 2;
        else if (a == engine::Align::Right) offset = room - x;
        for (auto& p : pieces) {
            p.x += offset;
            block.pieces.push_back(p);
        }
        block.w = std::max(block.w, room);
        y += line.height();
    }
    block.h = y;  // measured as drawn
    if (!block.pieces.empty()) {
        block.ink_left = block.pieces.front().x;
        block.ink_right = block.pieces.front().x + block.pieces.front().w;
        for (const auto& p : block.pieces) {
            block.ink_left = std::min(block.ink_left, p.x);
            block.ink_right = std::max(block.ink_right, p.x + p.w);
        }
    }
    return block;
}

float TextPainter::box_left(const Block& b, const SDL_FRect& box, const TextStyle& style) {
    const int width = static_cast<int>(box.w);
    // An unbreakable line wider than the box overflows evenly.
    if (b.w > width && style.align == engine::Align::Center) return box.x - static_cast<float>(b.w - width) / 2;
    return box.x;
}

TextPainter::Block& TextPainter::fitted(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box,
                                        const TextStyle& style) {
    const int width = static_cast<int>(box.w), height = static_cast<int>(box.h);
    std::string key = text;
    key += '\x1f' + std::to_string(style.pixel_size) + ':' + std::to_string(style.bold) + ':' +
           std::to_string(static_cast<int>(style.align)) + ':' + std::to_string(style.wrap) + ':' +
           std::to_string(width) + 'x' + std::to_string(height) + ':' + std::to_string(style.color.r) + ',' +
           std::to_string(style.color.g) + ',' + std::to_string(style.color.b);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) return it->second;
    // Smaller steps until the text fits its box; the smallest size is drawn even when it does not.
    const int smallest = std::max(1, static_cast<int>(style.pixel_size * kSmallestScale));
    TextStyle s = style;
    Block b;
    for (;;) {
        b = layout(renderer, text, width, height, s, s.pixel_size <= smallest);
        b.pixel_size = s.pixel_size;
        if (b.fits || s.pixel_size <= smallest) break;
        s.pixel_size = std::max(smallest, static_cast<int>(s.pixel_size * 0.92));
    }
    return m_cache.emplace(key, std::move(b)).first->second;
}

TextPainter::Fit TextPainter::fit(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box,
                                  const TextStyle& style) {
    const Block& b = fitted(renderer, text, box, style);
    const float left = box_left(b, box, style);
    const float top = box.y + (box.h - static_cast<float>(b.h)) / 2;
    return {b.pixel_size, b.fits,
            {left + static_cast<float>(b.ink_left), top, static_cast<float>(b.ink_right - b.ink_left),
             static_cast<float>(b.h)}};
}

void TextPainter::draw(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box,
                       const TextStyle& style) {
    if (text.empty() || style.color.a == 0) return;
    Block& b = fitted(renderer, text, box, style);
    b.used = true;
    const float top = box.y + (box.h - static_cast<float>(b.h)) / 2;
    const float left = box_left(b, box, style);
    for (const auto& p : b.pieces) {
        SDL_SetTextureAlphaMod(p.texture, style.color.a);
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        const SDL_FRect dst{left + static_cast<float>(p.x), top + static_cast<float>(p.y), static_cast<float>(p.w),
                            static_cast<float>(p.h)};
        SDL_RenderCopyF(renderer, p.texture, nullptr, &dst);
    }
}

SDL_FRect TextPainter::ink(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box,
                           const TextStyle& style) {
    if (text.empty() || style.color.a == 0) return {box.x, box.y, 0, 0};
    Block& b = fitted(renderer, text, box, style);
    b.used = true;
    const float top = box.y + (box.h - static_cast<float>(b.h)) / 2;
    const float left = box_left(b, box, style);
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (std::size_t i = 0; i < b.pieces.size(); ++i) {
        const auto& p = b.pieces[i];
        const float px = left + static_cast<float>(p.x), py = top + static_cast<float>(p.y);
        if (i == 0 || px < x0) x0 = px;
        if (i == 0 || py < y0) y0 = py;
        if (i == 0 || px + static_cast<float>(p.w) > x1) x1 = px + static_cast<float>(p.w);
        if (i == 0 || py + static_cast<float>(p.h) > y1) y1 = py + static_cast<float>(p.h);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

void TextPainter::end_frame() {
    for (auto it = m_cache.begin(); it != m_cache.end();) {
        if (!it->second.used) {
            for (auto& p : it->second.pieces) SDL_DestroyTexture(p.texture);
            it = m_cache.erase(it);
        } else {
            it->second.used = false;
            ++it;
        }
    }
}

}  // namespace platform::desktop::render
