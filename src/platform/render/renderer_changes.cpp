// What a drawing changed: each step's ink, the steps that differ from the last drawing, and
// the output kept still under the steps that change, so a frame redraws only its changed
// rectangle.
#include "platform/render/renderer.hpp"

#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "platform/render/renderer_shared.hpp"

namespace platform::render {

namespace {

SDL_Rect outward(const SDL_FRect& r, int margin) {
    const int x0 = static_cast<int>(std::floor(r.x)) - margin, y0 = static_cast<int>(std::floor(r.y)) - margin;
    const int x1 = static_cast<int>(std::ceil(r.x + r.w)) + margin, y1 = static_cast<int>(std::ceil(r.y + r.h)) + margin;
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect joined(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

// Pixels a step may reach past its box by rounding (SDL rounds float rectangles to pixels).
constexpr int ink_margin = 2;

}  // namespace

SDL_Rect Renderer::ink_of(const Step& step) {
    const Look& look = step.look;
    const SDL_FRect box{look.x, look.y, look.w, look.h};
    SDL_Rect ink{0, 0, 0, 0};
    // Pictures, fills, the pressed shade and the dimming stay inside the box.
    if (step.kind == Step::Dim || look.has_image || look.has_raw || look.pressed ||
        (step.kind == Step::Item && look.image_color.a > 0))
        ink = outward(box, ink_margin);
    // The figure where its corners fall, turned and tipped as it is.
    if (look.has_figure && figure_vertices(*step.node->skin_model(), box)) {
        float x0 = m_vertices.front().position.x, x1 = x0, y0 = m_vertices.front().position.y, y1 = y0;
        for (const SDL_Vertex& v : m_vertices) {
            x0 = std::min(x0, v.position.x);
            x1 = std::max(x1, v.position.x);
            y0 = std::min(y0, v.position.y);
            y1 = std::max(y1, v.position.y);
        }
        ink = joined(ink, outward({x0, y0, x1 - x0, y1 - y0}, ink_margin));
    }
    if (look.has_text && !look.text.empty()) {
        const TextStyle style = step.kind == Step::Item ? style_of(*step.item) : style_of(*step.node);
        SDL_FRect text = m_text->ink(m_renderer, look.text, box, style);
        if (step.kind == Step::Label && look.backdrop.a > 0) {
            const TextPainter::Fit fit = m_text->fit(m_renderer, look.text, box, style);
            const float pad = backdrop_margin * m_layout.scale;
            const SDL_Rect back = outward({fit.drawn.x - pad, fit.drawn.y - pad, fit.drawn.w + 2 * pad, fit.drawn.h + 2 * pad},
                                          ink_margin);
            ink = joined(ink, back);
        }
        ink = joined(ink, outward(text, ink_margin));
    }
    SDL_Rect inside{0, 0, 0, 0};
    if (!SDL_IntersectRect(&ink, &step.clip, &inside)) return {0, 0, 0, 0};
    return inside;
}

void Renderer::draw_steps(const std::vector<Step>& steps, std::size_t from, std::size_t to, const SDL_Rect* only) {
    for (std::size_t i = from; i < to; ++i)
        if (!only || overlap(steps[i].ink, *only)) draw_step(steps[i]);
}

void Renderer::draw_whole() {
    ++m_drawing;
    SDL_RenderSetClipRect(m_renderer, nullptr);
    // Cleared as the first step draws: a picture decoded straight over all of it needs none.
    m_blank = true;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    m_clip = {0, 0, w, h};
    draw_steps(m_next, 0, m_next.size(), nullptr);
    clear_if_blank();
    for (auto& step : m_next) step.ink = ink_of(step);
    m_steps.swap(m_next);
    m_output_held = true;
    // The kept picture is made again when something moves: a screen at rest keeps none.
    if (m_still) SDL_DestroyTexture(m_still);
    m_still = nullptr;
    m_still_held = false;
    forget_unseen_pictures();
    m_prefetch.reset();  // what it drew is taken; the rest is decoded when drawn
    if (m_loaded) {
        // A picture is decoded at its full size first: give the pages it took back.
        malloc_trim(0);
        m_loaded = false;
    }
}

void Renderer::rest() {
    const bool pictures = std::any_of(m_pictures.begin(), m_pictures.end(), [](const auto& p) { return p.second.held(); });
    if (!m_still && !m_fonts->opened() && !pictures && !m_text->holds_layouts()) return;
    if (m_still) SDL_DestroyTexture(m_still);
    m_still = nullptr;
    m_still_held = false;
    m_text->forget_all();
    m_fonts->close_open();
    // Pictures too: the output shows them already, and the next change decodes what it draws,
    // at the size it was kept at (a smaller copy would draw other pixels).
    for (auto& [name, p] : m_pictures) {
        if (!p.held()) continue;
        if (p.texture) SDL_DestroyTexture(p.texture);
        if (p.surface) SDL_FreeSurface(p.surface);
        p.texture = nullptr;
        p.surface = nullptr;
        p.alpha.clear();
        p.alpha.shrink_to_fit();
        p.again = true;
        p.least_kept = p.kept;
    }
    malloc_trim(0);
}

// The output after the first `upto` steps, drawn into the kept picture.
bool Renderer::keep_still(std::size_t upto) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    if (m_still) {
        int tw = 0, th = 0;
        SDL_QueryTexture(m_still, nullptr, nullptr, &tw, &th);
        if (tw != w || th != h) {
            SDL_DestroyTexture(m_still);
            m_still = nullptr;
        }
    }
    if (!m_still) m_still = SDL_CreateTexture(m_renderer, m_format, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!m_still || SDL_SetRenderTarget(m_renderer, m_still) != 0) return false;
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderClear(m_renderer);
    m_clip = {0, 0, w, h};
    draw_steps(m_next, 0, upto, nullptr);
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_SetTextureBlendMode(m_still, SDL_BLENDMODE_NONE);
    m_still_upto = upto;
    m_still_held = true;
    return true;
}

SDL_Rect Renderer::draw_changes(engine::Scene* scene, const std::vector<const Overlay*>& overlays) {
    collect(scene, overlays, m_next);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    const SDL_Rect whole{0, 0, w, h};
    auto redraw_all = [&] {
        draw_whole();
        m_text->end_frame();
        return whole;
    };
    bool same_shape = m_output_held && m_next.size() == m_steps.size();
    for (std::size_t i = 0; same_shape && i < m_next.size(); ++i) {
        const Step &a = m_next[i], &b = m_steps[i];
        same_shape = a.kind == b.kind && a.who == b.who && a.index == b.index && a.clip.x == b.clip.x && a.clip.y == b.clip.y &&
                     a.clip.w == b.clip.w && a.clip.h == b.clip.h;
    }
    if (!same_shape) return redraw_all();

    // The changed steps' boxes, before and after.
    std::size_t first = m_next.size();
    SDL_Rect area{0, 0, 0, 0};
    for (std::size_t i = 0; i < m_next.size(); ++i) {
        Step& step = m_next[i];
        if (step.look == m_steps[i].look) {
            step.ink = m_steps[i].ink;
            continue;
        }
        step.ink = ink_of(step);
        first = std::min(first, i);
        area = joined(area, joined(step.ink, m_steps[i].ink));
    }
    if (first == m_next.size()) {
        m_steps.swap(m_next);
        return {0, 0, 0, 0};
    }
    const std::size_t base = m_still_held && m_still_upto <= first ? m_still_upto : first;
    // Whatever drawn over the kept picture touches the area is drawn again whole, so the area
    // takes in all of it.
    for (bool grew = true; grew;) {
        grew = false;
        for (std::size_t i = base; i < m_next.size(); ++i)
            if (overlap(m_next[i].ink, area)) {
                const SDL_Rect more = joined(area, m_next[i].ink);
                if (more.x != area.x || more.y != area.y || more.w != area.w || more.h != area.h) {
                    area = more;
                    grew = true;
                }
            }
    }
    SDL_Rect on_output{0, 0, 0, 0};
    if (!SDL_IntersectRect(&area, &whole, &on_output)) on_output = {0, 0, 0, 0};
    // Most of the output: drawing it all costs no more, and keeps nothing.
    if (static_cast<long>(on_output.w) * on_output.h * 2 > static_cast<long>(w) * h) return redraw_all();
    if (!(m_still_held && m_still_upto == base) && !keep_still(base)) return redraw_all();

    SDL_RenderSetClipRect(m_renderer, nullptr);
    m_clip = whole;
    SDL_RenderCopy(m_renderer, m_still, &on_output, &on_output);
    draw_steps(m_next, base, m_next.size(), &area);
    m_steps.swap(m_next);
    return on_output;
}

}  // namespace platform::render
