#include "platform/render/renderer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "platform/render/renderer_shared.hpp"

namespace platform::render {

namespace {

// How much of a disabled button's light is taken away.
constexpr float disabled_shade = 0.5f;

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, std::vector<std::string> image_dirs)
    : m_renderer(renderer), m_dirs(std::move(image_dirs)) {
    m_fonts = std::make_unique<Fonts>();
    m_text = std::make_unique<TextPainter>(*m_fonts);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // SDL's own renderer on a window draws into the window's surface, which is at hand.
    SDL_RendererInfo info{};
    m_window_surface = SDL_GetRendererInfo(m_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) &&
                       SDL_RenderGetWindow(m_renderer);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    fit(w, h);
}

Renderer::~Renderer() {
    m_text.reset();
    if (m_still) SDL_DestroyTexture(m_still);
    for (auto& [name, p] : m_pictures) {
        if (p.texture) SDL_DestroyTexture(p.texture);
        if (p.surface) SDL_FreeSurface(p.surface);
    }
}

void Renderer::clear_if_blank() {
    if (!m_blank) return;
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    m_blank = false;
}

void Renderer::draw_into(SDL_Surface* output, std::size_t room) {
    m_output = output;
    m_output_room = room;
}

void Renderer::fit(int out_width, int out_height, float pixel_ratio, SafeArea safe) {
    m_layout = lay_out_screen(out_width, out_height, pixel_ratio, safe);
}

SDL_FRect Renderer::to_pixels(const engine::Rect& r) const { return m_layout.to_pixels(r); }

bool Renderer::covers_output(const SDL_FRect& box) const {
    return box.x <= 0 && box.y <= 0 && box.x + box.w >= static_cast<float>(m_layout.out_width) &&
           box.y + box.h >= static_cast<float>(m_layout.out_height);
}

void Renderer::fill_rect(const SDL_FRect& r, const engine::Color& c, float radius) {
    const SDL_Color k = to_sdl(c);
    if (k.a == 0 || r.w <= 0 || r.h <= 0) return;
    SDL_SetRenderDrawColor(m_renderer, k.r, k.g, k.b, k.a);
    // An opaque fill is a plain fill: blended, it comes out the same, but SDL's own renderer
    // then works it out pixel by pixel, several times slower.
    SDL_SetRenderDrawBlendMode(m_renderer, k.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    radius = std::min({radius, r.w / 2, r.h / 2});
    if (radius < 1) {
        SDL_RenderFillRectF(m_renderer, &r);
        return;
    }
    // Rounded corners one pixel row at a time; the middle is one rectangle. The rows are whole
    // pixel rows: SDL's own renderer cuts a rectangle's place and size to whole pixels each on
    // its own, which at a fractional scale left a row out between the middle and the bottom.
    const float top_row = std::floor(r.y), end_row = std::floor(r.y + r.h);
    const int rows = static_cast<int>(std::ceil(radius));
    for (int i = 0; i < rows; ++i) {
        const float dy = radius - (static_cast<float>(i) + 0.5f);
        const float inset = radius - std::sqrt(std::max(0.0f, radius * radius - dy * dy));
        const SDL_FRect top{r.x + inset, top_row + static_cast<float>(i), r.w - 2 * inset, 1};
        const SDL_FRect bottom{r.x + inset, end_row - static_cast<float>(i) - 1, r.w - 2 * inset, 1};
        SDL_RenderFillRectF(m_renderer, &top);
        SDL_RenderFillRectF(m_renderer, &bottom);
    }
    const SDL_FRect mid{r.x, top_row + static_cast<float>(rows), r.w, end_row - top_row - 2 * static_cast<float>(rows)};
    if (mid.h > 0) SDL_RenderFillRectF(m_renderer, &mid);
}

void Renderer::set_output_format(Uint32 format) {
    if (format == m_format) return;
    m_format = format;
    if (m_still) SDL_DestroyTexture(m_still);
    m_still = nullptr;
    m_still_held = false;
}

void Renderer::look_of(engine::Node& node, Step::Kind part, Look& look) const {
    // The step was another's in an earlier drawing: every field is written afresh (what a part
    // does not use would otherwise count as a change), and the texts keep their storage.
    std::string sprite = std::move(look.sprite), raw_texture = std::move(look.raw_texture), skin = std::move(look.skin),
                words = std::move(look.text);
    look = Look{};
    look.sprite = std::move(sprite);
    look.raw_texture = std::move(raw_texture);
    look.skin = std::move(skin);
    look.text = std::move(words);
    const SDL_FRect box = to_pixels(node.world_rect());
    look.x = box.x;
    look.y = box.y;
    look.w = box.w;
    look.h = box.h;
    look.mirrored = node.mirrored();
    const engine::Button* button = node.button();
    look.pressed = part == Step::Picture && button && button->pressed();
    look.interactable = part != Step::Dim;
    const engine::Image* img = node.image();
    look.has_image = img && (part == Step::Picture || part == Step::Dim);
    if (look.has_image) {
        look.image_color = img->color();
        if (look.sprite != img->sprite()) look.sprite = img->sprite();
        look.fill = img->fill_amount();
        look.filled = img->filled();
        look.radius = img->radius();
        look.keep_aspect = img->keep_aspect();
        look.flip = img->flip_in_rtl;
    } else {
        look.sprite.clear();
    }
    const engine::RawImage* raw = node.raw_image();
    look.has_raw = raw && part == Step::Picture;
    if (look.has_raw) {
        look.raw_color = raw->color();
        if (look.raw_texture != raw->texture()) look.raw_texture = raw->texture();
    } else {
        look.raw_texture.clear();
    }
    const engine::SkinModel* model = node.skin_model();
    look.has_figure = model && part == Step::Figure;
    if (look.has_figure) {
        if (look.skin != model->texture()) look.skin = model->texture();
        look.slim = model->slim();
        look.yaw = model->yaw();
        look.pitch = model->pitch();
    } else {
        look.skin.clear();
    }
    const engine::Text* text = node.text();
    look.has_text = text && part == Step::Label;
    if (look.has_text) {
        // Only the part of the text that can reach the box: a long text costs a drawing no more.
        const std::string& whole = text->text();
        const std::size_t n = std::min(whole.size(), m_text->deciding_bytes(box, style_of(node)));
        if (look.text.size() != n || whole.compare(0, n, look.text) != 0) look.text.assign(whole, 0, n);
        look.text_cut = whole.size() > n;
        look.text_color = text->color();
        look.backdrop = text->backdrop();
        look.font_size = text->font_size();
        look.align = text->align();
        look.wrap = text->wrap();
        look.bold = text->bold();
    } else {
        look.text.clear();
    }
}

// Steps are kept from one drawing to the next, each written over in place, so that their texts
// keep their storage: a drawing of the same tree allocates nothing.
Renderer::Step& Renderer::next_step(std::vector<Step>& out) {
    if (m_used == out.size()) out.emplace_back();
    return out[m_used++];
}

void Renderer::collect(engine::Scene* scene, const std::vector<const Overlay*>& overlays, std::vector<Step>& out) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    const SDL_Rect whole{0, 0, w, h};
    m_used = 0;
    if (scene && scene->root().active_self()) collect_node(scene->root(), whole, out);
    std::size_t items = 0;
    for (const Overlay* o : overlays) {
        if (!o) continue;
        for (const auto& item : o->items) {
            Step& step = next_step(out);
            step.kind = Step::Item;
            step.who = nullptr;
            step.index = items++;
            step.node = nullptr;
            step.item = &item;
            step.clip = whole;
            Look& look = step.look;
            const SDL_FRect box = to_pixels(item.rect);
            look = Look{};
            look.x = box.x;
            look.y = box.y;
            look.w = box.w;
            look.h = box.h;
            look.image_color = item.fill;
            look.radius = item.radius;
            look.has_text = !item.text.empty();
            look.text = item.text;
            look.text_color = item.text_color;
            look.font_size = item.font_size;
            look.bold = item.bold;
            look.align = item.align;
        }
    }
    out.resize(m_used);
}

void Renderer::collect_node(engine::Node& node, const SDL_Rect& clip, std::vector<Step>& out) {
    auto part = [&](Step::Kind kind) {
        Step& step = next_step(out);
        step.kind = kind;
        step.who = &node;
        step.index = 0;
        step.node = &node;
        step.item = nullptr;
        look_of(node, kind, step.look);
        // Inside the safe areas, a scrolled canvas included; what covers the screen goes under them.
        const SDL_Rect content = m_layout.content_pixels();
        if (covers_output({step.look.x, step.look.y, step.look.w, step.look.h})) step.clip = clip;
        else if (!SDL_IntersectRect(&clip, &content, &step.clip)) step.clip = {0, 0, 0, 0};
    };
    if (node.image() || node.raw_image() || node.button()) part(Step::Picture);
    if (node.skin_model()) part(Step::Figure);
    if (node.text()) part(Step::Label);
    SDL_Rect inner = clip;
    if (node.clips()) {
        const SDL_FRect box = to_pixels(node.world_rect());
        const SDL_Rect mine{static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)),
                            static_cast<int>(std::ceil(box.w)), static_cast<int>(std::ceil(box.h))};
        // Nothing of the children shows outside the box (and SDL would take an empty clip for none).
        if (!SDL_IntersectRect(&clip, &mine, &inner)) inner = {0, 0, 0, 0};
    }
    for (const auto& child : node.children())
        if (inner.w > 0 && inner.h > 0 && child->active_self()) collect_node(*child, inner, out);
    if (node.button() && !node.button()->interactable()) part(Step::Dim);
}

void Renderer::draw_step(const Step& step) {
    if (step.clip.w <= 0 || step.clip.h <= 0) return;  // none of it shows (SDL takes an empty clip for none)
    if (step.clip.x != m_clip.x || step.clip.y != m_clip.y || step.clip.w != m_clip.w || step.clip.h != m_clip.h) {
        m_clip = step.clip;
        SDL_RenderSetClipRect(m_renderer, &m_clip);
    }
    const SDL_FRect box{step.look.x, step.look.y, step.look.w, step.look.h};
    if (step.kind != Step::Picture) clear_if_blank();
    switch (step.kind) {
    case Step::Picture: draw_picture(*step.node, box); break;
    case Step::Figure: draw_figure(*step.node->skin_model(), box); break;
    case Step::Label: draw_label(*step.node, box); break;
    case Step::Dim:
        // A button that cannot act yet: everything it draws, dimmed.
        fill_rect(box, {0, 0, 0, disabled_shade}, step.node->image() ? step.node->image()->radius() * m_layout.scale : 0);
        break;
    case Step::Item:
        fill_rect(box, step.item->fill, step.item->radius * m_layout.scale);
        if (!step.item->text.empty()) m_text->draw(m_renderer, step.item->text, box, style_of(*step.item));
        break;
    }
    clear_if_blank();  // one that drew nothing leaves the output cleared all the same
}

void Renderer::draw(engine::Scene* scene, const std::vector<const Overlay*>& overlays) {
    collect(scene, overlays, m_next);
    draw_whole();
    m_text->end_frame();
}

void Renderer::draw_label(engine::Node& node, const SDL_FRect& box) {
    if (const engine::Text* text = node.text()) {
        const TextStyle style = style_of(node);
        if (text->backdrop().a > 0 && !text->text().empty()) {
            const TextPainter::Fit fit = m_text->fit(m_renderer, text->text(), box, style);
            const float pad = backdrop_margin * m_layout.scale;
            fill_rect({fit.drawn.x - pad, fit.drawn.y - pad, fit.drawn.w + 2 * pad, fit.drawn.h + 2 * pad},
                      text->backdrop(), pad);
        }
        m_text->draw(m_renderer, text->text(), box, style);
    }
}

TextStyle Renderer::style_of(engine::Node& node) const {
    const engine::Text* text = node.text();
    TextStyle style;
    style.pixel_size = std::max(m_layout.min_text_pixels, static_cast<int>(std::lround(text->font_size() * m_layout.scale)));
    style.min_pixel_size = m_layout.min_text_pixels;
    style.bold = text->bold();
    style.align = text->align();
    // Text starts on the reading side: left and right swap in a right-to-left layout.
    if (node.mirrored() && style.align == engine::Align::Left) style.align = engine::Align::Right;
    else if (node.mirrored() && style.align == engine::Align::Right) style.align = engine::Align::Left;
    style.wrap = text->wrap();
    style.color = to_sdl(text->color());
    return style;
}

TextStyle Renderer::style_of(const OverlayItem& item) const {
    TextStyle style;
    style.pixel_size = std::max(m_layout.min_text_pixels, static_cast<int>(std::lround(item.font_size * m_layout.scale)));
    style.min_pixel_size = m_layout.min_text_pixels;
    style.bold = item.bold;
    style.align = item.align;
    style.color = to_sdl(item.text_color);
    return style;
}

TextPainter::Fit Renderer::label_fit(engine::Node& node) {
    return m_text->fit(m_renderer, node.text()->text(), to_pixels(node.world_rect()), style_of(node));
}

TextPainter::Fit Renderer::label_fit(const OverlayItem& item) {
    return m_text->fit(m_renderer, item.text, to_pixels(item.rect), style_of(item));
}

}  // namespace platform::render
