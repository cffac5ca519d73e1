#include "platform/render/text_shaping.hpp"

#include <SDL_ttf.h>

#include <algorithm>

namespace platform::render::text_detail {

std::u32string decode(std::string_view s, std::size_t max_chars, TextWork* work, bool* rest) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size() && out.size() < max_chars) {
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
        if (i + len > s.size()) {  // a sequence cut by the text's end ends it
            out.push_back(0xFFFD);
            i = s.size();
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
    if (work) work->chars_decoded += out.size();
    if (rest) *rest = i < s.size();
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

bool starts_right_to_left(std::u32string_view text) {
    for (char32_t c : text) {
        if (c >= '0' && c <= '9') continue;  // digits lead a number, not a paragraph
        const Dir d = direction_of(c);
        if (d != Dir::N) return d == Dir::R;
    }
    return false;
}

namespace {
bool is_cyrillic(char32_t c) { return c >= 0x0400 && c <= 0x052F; }
}  // namespace

TTF_Font* Shaper::prepare(const Run& run) {
    TTF_Font* f = m_fonts.get(run.face, m_px);
    TTF_SetFontDirection(f, run.level % 2 ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    const char* script = "Latn";
    if (run.face == Face::Arabic || run.face == Face::ArabicBold) script = "Arab";
    else if (std::any_of(run.text.begin(), run.text.end(), is_cyrillic)) script = "Cyrl";
    TTF_SetFontScriptName(f, script);
    return f;
}

int Shaper::width(const Run& run) {
    ++m_work.runs_shaped;
    m_work.chars_shaped += run.text.size();
    int w = 0, h = 0;
    TTF_SizeUTF8(prepare(run), encode(run.text).c_str(), &w, &h);
    return w;
}

SDL_Surface* Shaper::render(const Run& run, SDL_Color ink) {
    ++m_work.runs_shaped;
    m_work.chars_shaped += run.text.size();
    return TTF_RenderUTF8_Blended(prepare(run), encode(run.text).c_str(), ink);
}

std::vector<Run> Shaper::runs(const std::u32string& line, bool rtl) {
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
    // The Arabic face is opened only for a line with a right-to-left letter: a Latin or
    // Cyrillic screen never loads it.
    TTF_Font* arabic_font = nullptr;
    std::vector<Run> out;
    for (std::size_t i = 0; i < n; ++i) {
        const int level = rtl ? (dir[i] == Dir::R ? 1 : 2) : (dir[i] == Dir::R ? 1 : 0);
        Face face = latin();
        if (is_arabic_script(line[i])) {
            face = arabic();
        } else if (dir[i] == Dir::R) {
            if (!arabic_font) arabic_font = font(arabic());
            if (TTF_GlyphIsProvided32(arabic_font, static_cast<Uint32>(line[i]))) face = arabic();
        }
        if (out.empty() || out.back().level != level || out.back().face != face) out.push_back({{}, level, face});
        out.back().text += line[i];
    }
    return out;
}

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

}  // namespace platform::render::text_detail
