#include "platform/render/text.hpp"

#include <SDL_ttf.h>

#include <algorithm>

#include "platform/render/text_wrap.hpp"

namespace platform::render {
using namespace text_detail;

bool starts_right_to_left(const std::string& utf8) {
    return text_detail::starts_right_to_left(decode(utf8, utf8.size()));
}

TextPainter::~TextPainter() { forget_all(); }

TextPainter::Block TextPainter::layout(SDL_Renderer* renderer, const Letters& letters, int width, int height,
                                       const TextStyle& style, bool last_size) {
    Block block;
    Shaper shaper(m_fonts, style.pixel_size, style.bold, m_work);
    LineMeasure measure(shaper, style.pixel_size);
    Wrapped wrapped =
        wrap(measure, letters.text, letters.more, width, height, style.wrap, letters.line_chars, m_work);
    block.fits = !wrapped.overflows && !wrapped.too_wide && width >= 0;
    // Only what fits is drawn. At a larger size that does not fit nothing is: a smaller one is
    // tried next. At the last, what does not fit is cut: lines past the box go, the last one
    // kept and any line wider than the box end in an ellipsis.
    if (!block.fits && !last_size) return block;
    if (!block.fits && width <= 0) return block;  // a box with no room shows nothing
    if (!block.fits) {
        for (auto& l : wrapped.lines)
            if (l.width > width || l.clipped) l = measure.cut(l, width);
        if (wrapped.overflows && !wrapped.lines.empty() &&
            (wrapped.lines.back().text.empty() || wrapped.lines.back().text.back() != kEllipsis)) {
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
            SDL_Surface* s = shaper.render(run, ink);
            if (!s) continue;
            TTF_Font* f = shaper.prepare(run);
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

TextPainter::Letters TextPainter::bound(int width, int height, const TextStyle& style) {
    // The most letters the box could show at the smallest size: as many lines as its height
    // holds, none longer than twice its width in pixels (a letter thinner than half a pixel
    // shows nothing). Nothing past them is read, at any size.
    const int smallest = std::max(1, static_cast<int>(style.pixel_size * kSmallestScale));
    const int line_skip = m_fonts.line_skip(style.bold ? Face::SansBold : Face::Sans, smallest);
    const std::size_t lines = static_cast<std::size_t>(std::max(0, height) / std::max(1, line_skip)) + 2;
    Letters letters;
    letters.line_chars = 2 * static_cast<std::size_t>(std::max(0, width)) + 64;
    letters.most = lines * letters.line_chars;
    return letters;
}

std::size_t TextPainter::deciding_bytes(const SDL_FRect& box, const TextStyle& style) {
    // A letter takes at most four bytes.
    return 4 * bound(static_cast<int>(box.w), static_cast<int>(box.h), style).most;
}

TextPainter::Block& TextPainter::fitted(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box,
                                        const TextStyle& style) {
    const int width = static_cast<int>(box.w), height = static_cast<int>(box.h);
    // Smaller steps until the text fits its box; the smallest size is drawn even when it does not.
    const int smallest = std::min(style.pixel_size, std::max(style.min_pixel_size, static_cast<int>(style.pixel_size * kSmallestScale)));
    Letters letters = bound(width, height, style);
    // Two texts that agree in every byte those letters can take are laid out alike: the key
    // holds no more of the text than that.
    const std::size_t key_bytes = 4 * letters.most;
    std::string key = text.substr(0, key_bytes);
    if (text.size() > key_bytes) key += "\x1e+";
    key += '\x1f' + std::to_string(style.pixel_size) + '/' + std::to_string(style.min_pixel_size) + ':' + std::to_string(style.bold) + ':' +
           std::to_string(static_cast<int>(style.align)) + ':' + std::to_string(style.wrap) + ':' +
           std::to_string(width) + 'x' + std::to_string(height) + ':' + std::to_string(style.color.r) + ',' +
           std::to_string(style.color.g) + ',' + std::to_string(style.color.b);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) return it->second;
    // Decoded once for every size tried.
    letters.text = decode(text, letters.most, &m_work, &letters.more);
    std::vector<int> sizes{style.pixel_size};
    while (sizes.back() > smallest) sizes.push_back(std::max(smallest, static_cast<int>(sizes.back() * 0.92)));
    const std::size_t last = sizes.size() - 1;
    const auto at = [&](std::size_t i) {
        TextStyle s = style;
        s.pixel_size = sizes[i];
        Block b = layout(renderer, letters, width, height, s, i == last);
        b.pixel_size = s.pixel_size;
        return b;
    };
    // The largest size that fits. A smaller size never takes more room, so a text that does not
    // fit at the smallest fits at none: it is drawn there after two tries, not one per size.
    Block b = at(0);
    if (!b.fits && last > 0) {
        b = at(last);
        for (std::size_t lo = 0, hi = last; b.fits && hi - lo > 1;) {
            const std::size_t mid = (lo + hi) / 2;
            Block m = at(mid);
            if (!m.fits) {
                lo = mid;  // a size that does not fit draws nothing
                continue;
            }
            for (auto& p : b.pieces) SDL_DestroyTexture(p.texture);
            b = std::move(m);
            hi = mid;
        }
    }
    return m_cache.emplace(std::move(key), std::move(b)).first->second;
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

void TextPainter::forget_all() {
    for (auto& [k, b] : m_cache)
        for (auto& p : b.pieces) SDL_DestroyTexture(p.texture);
    m_cache.clear();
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

}  // namespace platform::render
