// The renderer's pictures: found in the image folders, loaded once and kept while seen (a few
// megabytes of the unseen too), drawn fitted, tinted or as a turning skin figure.
#include "platform/render/renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "platform/render/png_file.hpp"
#include "platform/render/picture_prefetch.hpp"
#include "platform/render/png_size.hpp"
#include "platform/render/renderer_shared.hpp"
#include "platform/render/skin_figure.hpp"
#include "platform/render/soft_geometry.hpp"
#include "platform/render/surface_blit.hpp"

namespace platform::render {
namespace fs = std::filesystem;

namespace {

bool (*g_fetch_missing)(const std::string&) = nullptr;


// The middle part of a tw x th picture with the proportions of a w x h box.
SDL_Rect cover_crop(int tw, int th, float w, float h) {
    if (tw <= 0 || th <= 0 || w <= 0 || h <= 0) return {0, 0, tw, th};
    const float box = w / h, pic = static_cast<float>(tw) / static_cast<float>(th);
    if (std::abs(box - pic) < 0.002f) return {0, 0, tw, th};
    if (box < pic) {
        const int cw = std::max(1, static_cast<int>(std::lround(static_cast<float>(th) * box)));
        return {(tw - cw) / 2, 0, cw, th};
    }
    const int ch = std::max(1, static_cast<int>(std::lround(static_cast<float>(tw) / box)));
    return {0, (th - ch) / 2, tw, ch};
}


engine::Color times(engine::Color c, float k) {
    c.r *= k;
    c.g *= k;
    c.b *= k;
    return c;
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

// A picture drawn at under three quarters of its size is kept at the size drawn (the largest
// asked for): a quarter of the memory for the window's background.
float kept_for(int width, int height, const SDL_FRect* box) {
    if (!box || width <= 0 || height <= 0) return 1;
    const float k = std::max(box->w / static_cast<float>(width), box->h / static_cast<float>(height));
    return k > 0.75f ? 1 : k;
}

}  // namespace

void Renderer::set_fetch_missing(bool (*fetch)(const std::string& path)) { g_fetch_missing = fetch; }

void Renderer::file_arrived() {
    for (const auto& name : m_pictures_awaited) m_pictures.erase(name);
    m_pictures_awaited.clear();
    forget_output();
}

Renderer::Picture& Renderer::picture(const std::string& name, const SDL_FRect* box) {
    auto [it, fresh] = m_pictures.try_emplace(name);
    Picture& p = it->second;
    p.drawn = m_drawing;
    if (fresh || p.again || (p.held() && kept_for(p.width, p.height, box) > p.kept * 1.001f)) load(name, box, p);
    return p;  // holding nothing when it cannot be loaded, which is said once
}

std::string Renderer::find_picture(const std::string& name) {
    if (std::string found = locate_picture(m_dirs, name); !found.empty()) return found;
    const fs::path p(name);
    if (name.empty() || p.is_absolute() || std::find(p.begin(), p.end(), "..") != p.end()) {
        engine::log_error("Image '" + name + "' is not a name inside the image folders");
        return {};
    }
    // A device that fetches its pictures when first drawn: not there yet, asked for, drawn once
    // it has come (file_arrived).
    if (g_fetch_missing && !m_dirs.empty() && g_fetch_missing((fs::path(m_dirs.front()) / name).string())) {
        m_pictures_awaited.insert(name);
        return {};
    }
    engine::log_error("Image '" + name + "' not found");
    return {};
}

bool Renderer::load(const std::string& name, const SDL_FRect* box, Picture& into) {
    if (into.texture) SDL_DestroyTexture(into.texture);
    if (into.surface) SDL_FreeSurface(into.surface);
    into.texture = nullptr;
    into.surface = nullptr;
    into.again = false;
    into.alpha.clear();
    into.texels.clear();
    const std::string found = find_picture(name);
    if (found.empty()) return false;
    // Decoded ahead (the first screen's, while the window opened), else below.
    PicturePrefetch::Decoded ahead = m_prefetch ? m_prefetch->take(found) : PicturePrefetch::Decoded{};
    int w = ahead.full ? ahead.full->w : 0, h = ahead.full ? ahead.full->h : 0;
    if (!ahead.full && read_png_size(found, w, h) && (w > kMaxPictureSide || h > kMaxPictureSide)) {
        // Refused from its header: decoding would allocate what the header claims.
        engine::log_error("Image " + found + " is " + std::to_string(w) + "x" + std::to_string(h) +
                          "; a picture must be at most " + std::to_string(kMaxPictureSide) + " on a side");
        return false;
    }
    const float kept = std::max(kept_for(w, h, box), into.least_kept);
    into.least_kept = 0;
    SDL_Surface* s = ahead.full ? ahead.full : load_picture(found);
    if (!s) {
        engine::log_error("Image " + found + " cannot be read: " + IMG_GetError());
        return false;
    }
    // A preloaded picture's pixels are shared, not decoded here: nothing to give back after.
    const bool decoded = !(s->flags & SDL_PREALLOC);
    into.width = s->w;
    into.height = s->h;
    into.opaque = ahead.full ? ahead.opaque : opaque_picture(*s);
    into.kept = 1;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32 && s->w * s->h <= kSkinTexels)
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) into.alpha.push_back(static_cast<const Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3]);
    if (kept < 1) {
        const int sw = std::max(1, static_cast<int>(std::ceil(static_cast<float>(s->w) * kept)));
        const int sh = std::max(1, static_cast<int>(std::ceil(static_cast<float>(s->h) * kept)));
        if (ahead.small && ahead.small->w == sw && ahead.small->h == sh) {
            // Scaled ahead by the same blit, to the same size.
            SDL_FreeSurface(s);
            s = std::exchange(ahead.small, nullptr);
            into.kept = kept;
        } else if (SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, s->format->format)) {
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
    if (ahead.small) SDL_FreeSurface(ahead.small);
    into.kept_width = s->w;
    into.kept_height = s->h;
    // A skin's texels as its texture will hold them, for the figure's faces drawn straight.
    if (s->format->format == SDL_PIXELFORMAT_RGBA32 && s->w * s->h <= kSkinTexels)
        for (int y = 0; y < s->h; ++y) {
            const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
            into.texels.insert(into.texels.end(), row, row + s->w * 4);
        }
    m_loaded = m_loaded || decoded;
    // Drawn from its own pixels where the output is a surface: the texture SDL's software
    // renderer would make of them is a copy of them in the same format, so the same pixels come
    // of it. Another format would be converted for the texture: that one takes a texture.
    into.surface = s;
    if ((m_output || m_window_surface) && s->format->format == SDL_PIXELFORMAT_RGBA32) return true;
    return texture_of(into) != nullptr;
}

SDL_Texture* Renderer::texture_of(Picture& p) {
    if (!p.texture && p.surface) {
        // Its pixels are in the texture now: one copy of them is enough.
        p.texture = SDL_CreateTextureFromSurface(m_renderer, p.surface);
        SDL_FreeSurface(p.surface);
        p.surface = nullptr;
        if (p.texture) SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    }
    return p.texture;
}

SDL_Surface* Renderer::output_surface() const {
    // Not while the kept picture is drawn: it is a texture, whose pixels are the renderer's.
    if (SDL_GetRenderTarget(m_renderer)) return nullptr;
    if (m_output) return m_output;
    return m_window_surface ? SDL_GetWindowSurface(SDL_RenderGetWindow(m_renderer)) : nullptr;
}

void Renderer::copy_picture(Picture& p, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color k, bool flip) {
    // Blending only where it can change a pixel: an opaque picture drawn at full alpha is copied.
    const SDL_BlendMode blend = k.a == 255 && p.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    // A flipped picture goes through SDL's turning code, which works on a copy of its own anyway.
    if (SDL_Surface* out = p.surface && !flip ? output_surface() : nullptr) {
        SDL_RenderFlush(m_renderer);  // what is queued lies under it
        blit_as_renderer(p.surface, src, dst, out, &m_clip, k, blend);
        return;
    }
    SDL_Texture* t = texture_of(p);
    if (!t) return;
    SDL_SetTextureColorMod(t, k.r, k.g, k.b);
    SDL_SetTextureAlphaMod(t, k.a);
    SDL_SetTextureBlendMode(t, blend);
    SDL_RenderCopyExF(m_renderer, t, src, &dst, 0, nullptr, flip ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
}

bool Renderer::decode_into_output(const std::string& name, const SDL_FRect& box) {
    SDL_Surface* out = m_blank ? output_surface() : nullptr;
    // Only the output given, whose bytes are the picture's own (RGBA), rows without padding.
    if (!out || out != m_output || out->format->format != SDL_PIXELFORMAT_RGBA32 || out->pitch != out->w * 4) return false;
    // Drawn at one texel a pixel over all of it, as the renderer would cut the box to pixels.
    if (static_cast<int>(box.x) != 0 || static_cast<int>(box.y) != 0 || static_cast<int>(box.w) != out->w ||
        static_cast<int>(box.h) != out->h || m_clip.x > 0 || m_clip.y > 0 || m_clip.x + m_clip.w < out->w ||
        m_clip.y + m_clip.h < out->h)
        return false;
    if (m_pictures.count(name)) return false;  // kept, or to be kept now, or failed before
    Picture& p = m_pictures[name];
    p.drawn = m_drawing;
    const std::string found = find_picture(name);
    if (found.empty()) return false;  // said; drawn as its colour
    p.again = true;  // whatever comes of it, a later drawing decodes it as its own
    SDL_RenderFlush(m_renderer);
    if (decode_png_into(found, out->w, out->h, out->pixels, m_output_room) == Straight::done) {
        p.width = out->w;
        p.height = out->h;
        p.opaque = true;
        m_blank = false;  // no clear needed: every pixel is the picture's
        return true;
    }
    // Something lay under it after all (or it could not be read): the clear, still to come,
    // writes over whatever it left.
    return false;
}

void Renderer::forget_unseen_pictures() {
    // A few megabytes of pictures not on screen stay, the latest seen first: the way back
    // to the screen before costs no decoding.
    constexpr std::size_t cache_bytes = 4u << 20;
    std::vector<std::pair<std::uint64_t, std::map<std::string, Picture>::iterator>> unseen;
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it)
        if (it->second.held() && it->second.drawn != m_drawing) unseen.emplace_back(it->second.drawn, it);
    std::sort(unseen.begin(), unseen.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::size_t kept = 0;
    for (auto& [drawn, it] : unseen) {
        Picture& p = it->second;
        kept += static_cast<std::size_t>(p.kept_width) * static_cast<std::size_t>(p.kept_height) * 4;
        if (kept > cache_bytes) {
            if (p.texture) SDL_DestroyTexture(p.texture);
            if (p.surface) SDL_FreeSurface(p.surface);
            m_pictures.erase(it);
        }
    }
}

void Renderer::draw_picture(engine::Node& node, const SDL_FRect& box) {
    const engine::Button* button = node.button();
    const bool pressed = button && button->pressed();
    const bool mirrored = node.mirrored();
    const engine::Image* img = node.image();
    engine::Color c = img ? img->color() : engine::Color{};
    if (pressed) c = times(c, pressed_shade);
    const float fill = img && img->filled() ? std::clamp(img->fill_amount(), 0.0f, 1.0f) : 1.0f;
    const SDL_Color k = to_sdl(c);
    const bool flip = img && mirrored && img->flip_in_rtl;
    // A background over the whole of a blank output needs no pixels of its own.
    const bool straight = img && !img->sprite().empty() && fill == 1 && !img->keep_aspect() && !flip &&
                          (k.r & k.g & k.b & k.a) == 255 && decode_into_output(img->sprite(), box);
    clear_if_blank();
    if (img && !straight) {
        SDL_FRect dst = box;
        Picture* p = img->sprite().empty() ? nullptr : &picture(img->sprite(), &box);
        if (p && !p->held()) p = nullptr;
        const int tw = p ? p->kept_width : 0, th = p ? p->kept_height : 0;
        if (p && img->keep_aspect()) dst = fit_inside(box, p->width, p->height);
        const SDL_FRect whole = dst;
        dst.w *= fill;
        if (mirrored) dst.x = whole.x + whole.w - dst.w;  // a bar fills from the reading side
        if (p) {
            SDL_Rect src{0, 0, std::max(0, static_cast<int>(std::lround(tw * fill))), th};
            if (mirrored) src.x = tw - src.w;
            // A background laid over a whole screen of another shape keeps its proportions: the
            // middle of it covers the screen.
            if (!img->filled() && !img->keep_aspect() && covers_output(box)) src = cover_crop(tw, th, box.w, box.h);
            if (src.w > 0 && dst.w > 0) copy_picture(*p, &src, dst, k, flip);
        } else {
            fill_rect(dst, c, img->radius() * m_layout.scale);
        }
    } else if (!img && pressed) {
        fill_rect(box, {0, 0, 0, 0.22f}, 0);
    }
    if (const engine::RawImage* raw = node.raw_image()) {
        Picture* p = raw->texture().empty() ? nullptr : &picture(raw->texture(), &box);
        if (p && p->held()) copy_picture(*p, nullptr, box, to_sdl(raw->color()), false);
        else fill_rect(box, raw->color(), 0);
    }
}

// The figure's corners in output pixels into m_vertices; its texture, or null when it has none
// (and no corners).
SDL_Texture* Renderer::figure_vertices(const engine::SkinModel& model, const SDL_FRect& box) {
    m_vertices.clear();
    Picture* p = model.texture().empty() ? nullptr : &picture(model.texture());
    SDL_Texture* t = p ? texture_of(*p) : nullptr;  // drawn as triangles, which only a texture can be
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
    if (m_vertices.empty()) return;
    Texels texels;
    const auto it = m_pictures.find(model.texture());
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    if (it != m_pictures.end() && it->second.texels.size() == static_cast<std::size_t>(tw) * static_cast<std::size_t>(th) * 4)
        texels = {it->second.texels.data(), tw, th};
    render_geometry(m_renderer, t, texels, output_surface(), m_vertices.data(), static_cast<int>(m_vertices.size()));
}

}  // namespace platform::render
