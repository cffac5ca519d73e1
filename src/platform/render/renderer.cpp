#include "platform/render/renderer.hpp"

#include <SDL_image.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "platform/render/png_size.hpp"
#include "platform/render/png_file.hpp"
#include "platform/render/skin_figure.hpp"

namespace platform::render {
namespace fs = std::filesystem;

namespace {

// Every pixel of an RGBA picture fully opaque (other formats are not looked into).
bool opaque(const SDL_Surface& s) {
    if (s.format->format != SDL_PIXELFORMAT_RGBA32) return false;
    for (int y = 0; y < s.h; ++y) {
        const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
        for (int x = 0; x < s.w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_Color to_sdl(const engine::Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

engine::Color times(engine::Color c, float k) {
    c.r *= k;
    c.g *= k;
    c.b *= k;
    return c;
}

// A name from a scene stays inside the image folders.
bool safe_relative(const std::string& name) {
    if (name.empty()) return false;
    const fs::path p(name);
    if (p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// The largest rectangle of a picture's proportions inside `box`, centred in it.
SDL_FRect fit_inside(const SDL_FRect& box, int width, int height) {
    if (width <= 0 || height <= 0 || box.w <= 0 || box.h <= 0) return box;
    const float k = std::min(box.w / static_cast<float>(width), box.h / static_cast<float>(height));
    const float w = static_cast<float>(width) * k, h = static_cast<float>(height) * k;
    return {box.x + (box.w - w) / 2, box.y + (box.h - h) / 2, w, h};
}

// Pictures up to this many texels (a skin's 64x64) keep their alpha beside their texture.
constexpr int kSkinTexels = 64 * 64;

// Every texel of a face (six corners over one rectangle of the layout) fully clear: drawn, it
// would change no pixel (an overlay layer the skin leaves empty).
bool clear_texels(const std::vector<Uint8>& alpha, int tw, int th, const FigureVertex* corners) {
    float u0 = corners[0].u, u1 = u0, v0 = corners[0].v, v1 = v0;
    for (int k = 1; k < 6; ++k) {
        u0 = std::min(u0, corners[k].u);
        u1 = std::max(u1, corners[k].u);
        v0 = std::min(v0, corners[k].v);
        v1 = std::max(v1, corners[k].v);
    }
    const int x0 = std::max(0, static_cast<int>(std::floor(u0 * static_cast<float>(tw))));
    const int x1 = std::min(tw, static_cast<int>(std::ceil(u1 * static_cast<float>(tw))));
    const int y0 = std::max(0, static_cast<int>(std::floor(v0 * static_cast<float>(th))));
    const int y1 = std::min(th, static_cast<int>(std::ceil(v1 * static_cast<float>(th))));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (alpha[static_cast<std::size_t>(y * tw + x)] != 0) return false;
    return true;
}

// How much darker a pressed button draws.
constexpr float pressed_shade = 0.78f;
// Canvas units a text's backdrop stands out around its lines.
constexpr float backdrop_margin = 28;
// How much of a disabled button's light is taken away.
constexpr float disabled_shade = 0.5f;

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer, std::vector<std::string> image_dirs)
    : m_renderer(renderer), m_dirs(std::move(image_dirs)) {
    m_fonts = std::make_unique<Fonts>();
    m_text = std::make_unique<TextPainter>(*m_fonts);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    fit(w, h);
}

Renderer::~Renderer() {
    m_text.reset();
    if (m_still) SDL_DestroyTexture(m_still);
    for (auto& [name, p] : m_pictures)
        if (p.texture) SDL_DestroyTexture(p.texture);
}

void Renderer::fit(int out_width, int out_height) {
    m_scale = std::min(static_cast<float>(out_width) / canvas_width, static_cast<float>(out_height) / canvas_height);
    m_off_x = (static_cast<float>(out_width) - canvas_width * m_scale) / 2;
    m_off_y = (static_cast<float>(out_height) - canvas_height * m_scale) / 2;
}

engine::Vec2 Renderer::to_canvas(float px, float py) const {
    return {(px - m_off_x) / m_scale, (py - m_off_y) / m_scale};
}

SDL_FRect Renderer::to_pixels(const engine::Rect& r) const {
    return {m_off_x + r.x * m_scale, m_off_y + r.y * m_scale, r.w * m_scale, r.h * m_scale};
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

namespace {

// A picture drawn at under three quarters of its size is kept at the size drawn (the largest
// asked for): a quarter of the memory for the window's background.
float kept_for(int width, int height, const SDL_FRect* box) {
    if (!box || width <= 0 || height <= 0) return 1;
    const float k = std::max(box->w / static_cast<float>(width), box->h / static_cast<float>(height));
    return k > 0.75f ? 1 : k;
}

}  // namespace

const Renderer::Picture& Renderer::picture(const std::string& name, const SDL_FRect* box) {
    auto [it, fresh] = m_pictures.try_emplace(name);
    Picture& p = it->second;
    p.drawn = m_drawing;
    if (fresh || (p.texture && kept_for(p.width, p.height, box) > p.kept * 1.001f)) load(name, box, p);
    return p;  // without a texture when it cannot be loaded, which is said once
}

bool Renderer::load(const std::string& name, const SDL_FRect* box, Picture& into) {
    if (into.texture) SDL_DestroyTexture(into.texture);
    into.texture = nullptr;
    into.alpha.clear();
    if (!safe_relative(name)) {
        engine::log_error("Image '" + name + "' is not a name inside the image folders");
        return false;
    }
    std::string found;
    for (const auto& d : m_dirs) {
        for (const std::string& candidate : {name, name + std::string(".png")}) {
            std::error_code ec;
            if (fs::is_regular_file(fs::path(d) / candidate, ec)) {
                found = (fs::path(d) / candidate).string();
                break;
            }
        }
        if (!found.empty()) break;
    }
    int w = 0, h = 0;
    if (found.empty()) {
        engine::log_error("Image '" + name + "' not found");
        return false;
    }
    if (read_png_size(found, w, h) && (w > kMaxPictureSide || h > kMaxPictureSide)) {
        // Refused from its header: decoding would allocate what the header claims.
        engine::log_error("Image " + found + " is " + std::to_string(w) + "x" + std::to_string(h) +
                          "; a picture must be at most " + std::to_string(kMaxPictureSide) + " on a side");
        return false;
    }
    const float kept = kept_for(w, h, box);
    SDL_Surface* s = load_picture(found);
    if (!s) {
        engine::log_error("Image " + found + " cannot be read: " + IMG_GetError());
        return false;
    }
    // A preloaded picture's pixels are shared, not decoded here: nothing to give back after.
    const bool decoded = !(s->flags & SDL_PREALLOC);
    into.width = s->w;
    into.height = s->h;
    into.opaque = opaque(*s);
    into.kept = 1;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32 && s->w * s->h <= kSkinTexels)
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) into.alpha.push_back(static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3]);
    if (kept < 1) {
        const int sw = std::max(1, static_cast<int>(std::ceil(static_cast<float>(s->w) * kept)));
        const int sh = std::max(1, static_cast<int>(std::ceil(static_cast<float>(s->h) * kept)));
        if (SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, s->format->format)) {
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            if (SDL_BlitScaled(s, nullptr, small, nullptr) == 0) {
                SDL_FreeSurface(s);
                s = small;
                into.kept = kept;
            } else {
                SDL_FreeSurface(small);
            }
        }
    }
    into.texture = SDL_CreateTextureFromSurface(m_renderer, s);
    SDL_FreeSurface(s);
    m_loaded = m_loaded || decoded;
    if (into.texture) SDL_SetTextureBlendMode(into.texture, SDL_BLENDMODE_BLEND);
    return into.texture != nullptr;
}

void Renderer::forget_unseen_pictures() {
    // A few megabytes of pictures not on screen stay, the latest seen first: the way back
    // to the screen before costs no decoding.
    constexpr std::size_t cache_bytes = 4u << 20;
    std::vector<std::pair<std::uint64_t, std::map<std::string, Picture>::iterator>> unseen;
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it)
        if (it->second.texture && it->second.drawn != m_drawing) unseen.emplace_back(it->second.drawn, it);
    std::sort(unseen.begin(), unseen.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::size_t kept = 0;
    for (auto& [drawn, it] : unseen) {
        int w = 0, h = 0;
        SDL_QueryTexture(it->second.texture, nullptr, nullptr, &w, &h);
        kept += static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        if (kept > cache_bytes) {
            SDL_DestroyTexture(it->second.texture);
            m_pictures.erase(it);
        }
    }
}

void Renderer::set_blend(const Picture& p, Uint8 alpha) const {
    SDL_SetTextureBlendMode(p.texture, alpha == 255 && p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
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
        step.clip = clip;
        look_of(node, kind, step.look);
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
            const float pad = backdrop_margin * m_scale;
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

void Renderer::draw_step(const Step& step) {
    if (step.clip.x != m_clip.x || step.clip.y != m_clip.y || step.clip.w != m_clip.w || step.clip.h != m_clip.h) {
        m_clip = step.clip;
        SDL_RenderSetClipRect(m_renderer, &m_clip);
    }
    const SDL_FRect box{step.look.x, step.look.y, step.look.w, step.look.h};
    switch (step.kind) {
    case Step::Picture: draw_picture(*step.node, box); break;
    case Step::Figure: draw_figure(*step.node->skin_model(), box); break;
    case Step::Label: draw_label(*step.node, box); break;
    case Step::Dim:
        // A button that cannot act yet: everything it draws, dimmed.
        fill_rect(box, {0, 0, 0, disabled_shade}, step.node->image() ? step.node->image()->radius() * m_scale : 0);
        break;
    case Step::Item:
        fill_rect(box, step.item->fill, step.item->radius * m_scale);
        if (!step.item->text.empty()) m_text->draw(m_renderer, step.item->text, box, style_of(*step.item));
        break;
    }
}

void Renderer::draw_steps(const std::vector<Step>& steps, std::size_t from, std::size_t to, const SDL_Rect* only) {
    for (std::size_t i = from; i < to; ++i)
        if (!only || overlap(steps[i].ink, *only)) draw_step(steps[i]);
}

void Renderer::draw(engine::Scene* scene, const std::vector<const Overlay*>& overlays) {
    collect(scene, overlays, m_next);
    draw_whole();
    m_text->end_frame();
}

void Renderer::draw_whole() {
    ++m_drawing;
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_RenderClear(m_renderer);
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    m_clip = {0, 0, w, h};
    draw_steps(m_next, 0, m_next.size(), nullptr);
    for (auto& step : m_next) step.ink = ink_of(step);
    m_steps.swap(m_next);
    m_output_held = true;
    // The kept picture is made again when something moves: a screen at rest keeps none.
    if (m_still) SDL_DestroyTexture(m_still);
    m_still = nullptr;
    m_still_held = false;
    forget_unseen_pictures();
    if (m_loaded) {
        // A picture is decoded at its full size first: give the pages it took back.
        malloc_trim(0);
        m_loaded = false;
    }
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

void Renderer::draw_picture(engine::Node& node, const SDL_FRect& box) {
    const engine::Button* button = node.button();
    const bool pressed = button && button->pressed();
    const bool mirrored = node.mirrored();
    if (const engine::Image* img = node.image()) {
        engine::Color c = img->color();
        if (pressed) c = times(c, pressed_shade);
        SDL_FRect dst = box;
        const float fill = img->filled() ? std::clamp(img->fill_amount(), 0.0f, 1.0f) : 1.0f;
        const Picture* p = img->sprite().empty() ? nullptr : &picture(img->sprite(), &box);
        SDL_Texture* t = p ? p->texture : nullptr;
        int tw = 0, th = 0;
        if (t) SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
        if (t && img->keep_aspect()) dst = fit_inside(box, p->width, p->height);
        const SDL_FRect whole = dst;
        dst.w *= fill;
        if (mirrored) dst.x = whole.x + whole.w - dst.w;  // a bar fills from the reading side
        if (t) {
            SDL_Rect src{0, 0, std::max(0, static_cast<int>(std::lround(tw * fill))), th};
            if (mirrored) src.x = tw - src.w;
            const SDL_Color k = to_sdl(c);
            SDL_SetTextureColorMod(t, k.r, k.g, k.b);
            SDL_SetTextureAlphaMod(t, k.a);
            set_blend(*p, k.a);
            const bool flip = mirrored && img->flip_in_rtl;
            if (src.w > 0 && dst.w > 0)
                SDL_RenderCopyExF(m_renderer, t, &src, &dst, 0, nullptr, flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
        } else {
            fill_rect(dst, c, img->radius() * m_scale);
        }
    } else if (pressed) {
        fill_rect(box, {0, 0, 0, 0.22f}, 0);
    }
    if (const engine::RawImage* raw = node.raw_image()) {
        const Picture* p = raw->texture().empty() ? nullptr : &picture(raw->texture(), &box);
        SDL_Texture* t = p ? p->texture : nullptr;
        const SDL_Color k = to_sdl(raw->color());
        if (t) {
            SDL_SetTextureColorMod(t, k.r, k.g, k.b);
            SDL_SetTextureAlphaMod(t, k.a);
            set_blend(*p, k.a);
            SDL_RenderCopyF(m_renderer, t, nullptr, &box);
        } else {
            fill_rect(box, raw->color(), 0);
        }
    }
}

void Renderer::draw_label(engine::Node& node, const SDL_FRect& box) {
    if (const engine::Text* text = node.text()) {
        const TextStyle style = style_of(node);
        if (text->backdrop().a > 0 && !text->text().empty()) {
            const TextPainter::Fit fit = m_text->fit(m_renderer, text->text(), box, style);
            const float pad = backdrop_margin * m_scale;
            fill_rect({fit.drawn.x - pad, fit.drawn.y - pad, fit.drawn.w + 2 * pad, fit.drawn.h + 2 * pad},
                      text->backdrop(), pad);
        }
        m_text->draw(m_renderer, text->text(), box, style);
    }
}

TextStyle Renderer::style_of(engine::Node& node) const {
    const engine::Text* text = node.text();
    TextStyle style;
    style.pixel_size = std::max(1, static_cast<int>(std::lround(text->font_size() * m_scale)));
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
    style.pixel_size = std::max(1, static_cast<int>(std::lround(item.font_size * m_scale)));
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

// The figure's corners in output pixels into m_vertices; its texture, or null when it has none
// (and no corners).
SDL_Texture* Renderer::figure_vertices(const engine::SkinModel& model, const SDL_FRect& box) {
    m_vertices.clear();
    const Picture* p = model.texture().empty() ? nullptr : &picture(model.texture());
    SDL_Texture* t = p ? p->texture : nullptr;
    if (!t) return nullptr;
    // Room for the figure turned any way: its height with the hat, and its arms across.
    const float s = std::min(box.h / (2 * figure_half_height), box.w / 18);
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    const std::vector<FigureVertex> figure = skin_figure(model.slim(), model.yaw(), model.pitch(), th * 2 == tw);
    const bool see_through = p->alpha.size() == static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
    // A face is two triangles, six corners, over one rectangle of texels.
    for (std::size_t face = 0; face + 6 <= figure.size(); face += 6) {
        if (see_through && clear_texels(p->alpha, tw, th, &figure[face])) continue;
        for (std::size_t k = face; k < face + 6; ++k) {
            const FigureVertex& v = figure[k];
            const Uint8 light = channel(v.shade);
            // Whole pixels: the software renderer draws a face seen square on as a rectangle
            // whose start and width it cuts to whole pixels apart, which leaves a pixel of
            // background between faces that meet at a fraction of a pixel.
            m_vertices.push_back(
                {{std::round(cx + v.x * s), std::round(cy - v.y * s)}, {light, light, light, 255}, {v.u, v.v}});
        }
    }
    return m_vertices.empty() ? nullptr : t;
}

void Renderer::draw_figure(const engine::SkinModel& model, const SDL_FRect& box) {
    SDL_Texture* t = figure_vertices(model, box);
    if (!t) return;
    // Skins are pixel art: every skin pixel stays a sharp square however large it is drawn.
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(t, 255, 255, 255);
    SDL_SetTextureAlphaMod(t, 255);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);  // its faces are shaded through their vertices
    if (!m_vertices.empty())
        SDL_RenderGeometry(m_renderer, t, m_vertices.data(), static_cast<int>(m_vertices.size()), nullptr, 0);
}

}  // namespace platform::render
