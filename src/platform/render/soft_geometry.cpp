#include "platform/render/soft_geometry.hpp"

#include <algorithm>
#include <array>

namespace platform::render {
namespace {

bool same_color(const SDL_Color& a, const SDL_Color& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// A corner equal to one of the previous triangle's is taken as that one, as SDL does before it
// looks for two triangles sharing an edge.
int remap(const std::array<int, 3>& prev, int k, const SDL_Vertex* v) {
    if (prev[0] == -1) return k;
    for (int p : prev) {
        const SDL_Vertex &a = v[p], &b = v[k];
        if (a.position.x == b.position.x && a.position.y == b.position.y && a.tex_coord.x == b.tex_coord.x &&
            a.tex_coord.y == b.tex_coord.y && same_color(a.color, b.color))
            return p;
    }
    return k;
}

void draw_triangle(SDL_Renderer* r, SDL_Texture* t, const SDL_Vertex* v, const std::array<int, 3>& k) {
    const SDL_Vertex three[3] = {v[k[0]], v[k[1]], v[k[2]]};
    SDL_RenderGeometry(r, t, three, 3, nullptr, 0);
}

// Where a scaled copy can go straight into the output: the default target, unscaled, the whole
// output as its viewport. The clip the copy must stay inside, or false.
bool straight_output(SDL_Renderer* r, SDL_Surface* out, SDL_Rect& clip) {
    if (SDL_GetRenderTarget(r) != nullptr) return false;
    float sx = 0, sy = 0;
    SDL_RenderGetScale(r, &sx, &sy);
    SDL_Rect view{};
    SDL_RenderGetViewport(r, &view);
    if (sx != 1 || sy != 1 || view.x != 0 || view.y != 0 || view.w != out->w || view.h != out->h) return false;
    clip = view;
    if (SDL_RenderIsClipEnabled(r)) {
        SDL_Rect c{};
        SDL_RenderGetClipRect(r, &c);
        if (!SDL_IntersectRect(&c, &view, &clip)) return false;
    }
    return true;
}

bool inside(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
}

}  // namespace

bool copy_scaled(const Texels& texels, const SDL_Rect& src, SDL_Surface* out, const SDL_Rect& dst, SDL_Color tint) {
    if (!texels.rgba || !out || out->format->format != SDL_PIXELFORMAT_XBGR8888 || tint.a != 255) return false;
    if (src.w <= 0 || src.h <= 0 || dst.w <= 0 || dst.h <= 0 || src.w > 0x7fff || src.h > 0x7fff || dst.w > 0xffff ||
        dst.h > 0xffff)
        return false;
    if (!inside(src, {0, 0, texels.w, texels.h}) || !inside(dst, {0, 0, out->w, out->h})) return false;

    // Each texel of the rectangle tinted and made ready once: opaque ones are a pixel value to
    // fill with, clear ones leave the colour and clear the fourth byte, the rest blend.
    struct Ink {
        Uint32 value;     // opaque: the pixel
        Uint32 r, g, b;   // see-through: premultiplied
        Uint32 keep;      // 255 - alpha
    };
    std::vector<Ink> inks(static_cast<std::size_t>(src.w) * static_cast<std::size_t>(src.h));
    const bool tinted = (tint.r & tint.g & tint.b) != 0xFF;
    for (int y = 0; y < src.h; ++y)
        for (int x = 0; x < src.w; ++x) {
            const std::uint8_t* p = texels.rgba + (static_cast<std::size_t>(src.y + y) * texels.w + src.x + x) * 4;
            Uint32 r = p[0], g = p[1], b = p[2];
            const Uint32 a = p[3];
            if (tinted) {
                r = r * tint.r / 255;
                g = g * tint.g / 255;
                b = b * tint.b / 255;
            }
            if (a < 255) {
                r = r * a / 255;
                g = g * a / 255;
                b = b * a / 255;
            }
            inks[static_cast<std::size_t>(y) * src.w + x] = {(b << 16) | (g << 8) | r, r, g, b, 255 - a};
        }

    // Which texel column each output column takes, as runs: the copy steps through the source
    // in 16.16 fixed point from half a step in.
    struct Run {
        int column, count;
    };
    std::vector<Run> runs;
    const int incx = (src.w << 16) / dst.w, incy = (src.h << 16) / dst.h;
    Uint32 posx = static_cast<Uint32>(incx / 2);
    for (int n = 0; n < dst.w; ++n, posx += static_cast<Uint32>(incx)) {
        const int column = static_cast<int>(posx >> 16);
        if (!runs.empty() && runs.back().column == column) ++runs.back().count;
        else runs.push_back({column, 1});
    }

    Uint32 posy = static_cast<Uint32>(incy / 2);
    for (int y = 0; y < dst.h; ++y, posy += static_cast<Uint32>(incy)) {
        const Ink* row_inks = inks.data() + static_cast<std::size_t>(posy >> 16) * src.w;
        auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(out->pixels) + static_cast<std::size_t>(dst.y + y) * out->pitch) + dst.x;
        for (const Run& run : runs) {
            const Ink& ink = row_inks[run.column];
            if (ink.keep == 0) {
                std::fill_n(p, run.count, ink.value);
            } else if (ink.keep == 255) {
                for (int i = 0; i < run.count; ++i) p[i] &= 0x00FFFFFFu;
            } else {
                for (int i = 0; i < run.count; ++i) {
                    const Uint32 d = p[i];
                    const Uint32 r = ink.r + ink.keep * (d & 0xFF) / 255;
                    const Uint32 g = ink.g + ink.keep * ((d >> 8) & 0xFF) / 255;
                    const Uint32 b = ink.b + ink.keep * ((d >> 16) & 0xFF) / 255;
                    p[i] = (b << 16) | (g << 8) | r;
                }
            }
            p += run.count;
        }
    }
    return true;
}

void render_geometry(SDL_Renderer* renderer, SDL_Texture* texture, const Texels& texels, SDL_Surface* output,
                     const SDL_Vertex* v, int n) {
    Uint32 format = 0;
    int tw = 0, th = 0;
    SDL_BlendMode blend = SDL_BLENDMODE_NONE;
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    SDL_RendererInfo info{};
    SDL_Rect clip{};
    bool ours = texture && texels.rgba && output && n >= 3 && n % 3 == 0 && SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) && SDL_QueryTexture(texture, &format, nullptr, &tw, &th) == 0 &&
                format == SDL_PIXELFORMAT_ABGR8888 && tw == texels.w && th == texels.h &&
                SDL_GetTextureBlendMode(texture, &blend) == 0 && blend == SDL_BLENDMODE_BLEND &&
                SDL_GetTextureScaleMode(texture, &scale) == 0 && scale == SDL_ScaleModeNearest &&
                straight_output(renderer, output, clip);
    for (int i = 0; ours && i < n; ++i)
        ours = v[i].tex_coord.x >= 0 && v[i].tex_coord.y >= 0 && v[i].tex_coord.x <= 1 && v[i].tex_coord.y <= 1;
    if (!ours) {
        SDL_RenderGeometry(renderer, texture, v, n, nullptr, 0);
        return;
    }
    // SDL's software renderer walks the triangles in pairs: two that share an edge and make an
    // upright rectangle of one colour are drawn as a scaled copy of a rectangle of the texture,
    // any other triangle as a triangle. The same walk here, the copies done straight.
    std::array<int, 3> prev{-1, -1, -1};
    for (int i = 0; i < n; i += 3) {
        const int k0 = remap(prev, i, v), k1 = remap(prev, i + 1, v), k2 = remap(prev, i + 2, v);
        if (prev[0] == -1) {
            prev = {k0, k1, k2};
            continue;
        }
        int shared = 0;
        for (int p : prev) shared += p == k0 || p == k1 || p == k2;
        bool quad = shared == 2;
        int a = -1, b = -1;
        if (quad) {
            const float x0 = v[k0].position.x, y0 = v[k0].position.y, x1 = v[k1].position.x, y1 = v[k1].position.y;
            const float x2 = v[k2].position.x, y2 = v[k2].position.y;
            // Top left and bottom right corners, the third of this triangle and of the previous.
            if (x0 <= x1 && y0 <= y1) a = x0 <= x2 && y0 <= y2 ? k0 : k2;
            else a = x1 <= x2 && y1 <= y2 ? k1 : k2;
            if (x0 >= x1 && y0 >= y1) b = x0 >= x2 && y0 >= y2 ? k0 : k2;
            else b = x1 >= x2 && y1 >= y2 ? k1 : k2;
            const int c = k0 != a && k0 != b ? k0 : k1 != a && k1 != b ? k1 : k2;
            const int c2 = prev[0] != a && prev[0] != b ? prev[0] : prev[1] != a && prev[1] != b ? prev[1] : prev[2];
            const SDL_FPoint pa = v[a].position, pb = v[b].position;
            for (int third : {c, c2}) {
                const SDL_FPoint pc = v[third].position;
                if (!((pa.x == pc.x && pb.y == pc.y) || (pa.y == pc.y && pb.x == pc.x))) quad = false;
            }
            quad = quad && same_color(v[a].color, v[b].color) && same_color(v[a].color, v[c].color) &&
                   same_color(v[a].color, v[c2].color);
        }
        if (!quad) {
            draw_triangle(renderer, texture, v, prev);
            prev = {k0, k1, k2};
            continue;
        }
        const SDL_Color tint = v[k0].color;
        SDL_Rect s{static_cast<int>(v[a].tex_coord.x * tw), static_cast<int>(v[a].tex_coord.y * th), 0, 0};
        s.w = static_cast<int>(v[b].tex_coord.x * tw - s.x);
        s.h = static_cast<int>(v[b].tex_coord.y * th - s.y);
        const SDL_FRect d{v[a].position.x, v[a].position.y, v[b].position.x - v[a].position.x,
                          v[b].position.y - v[a].position.y};
        if (s.w > 0 && s.h > 0) {
            SDL_SetTextureAlphaMod(texture, tint.a);
            SDL_SetTextureColorMod(texture, tint.r, tint.g, tint.b);
            const SDL_Rect to{static_cast<int>(d.x), static_cast<int>(d.y), static_cast<int>(d.w), static_cast<int>(d.h)};
            // Whole pixels inside the output and its clip, scaled: the copy SDL would make there.
            const bool whole = static_cast<float>(to.x) == d.x && static_cast<float>(to.y) == d.y &&
                               static_cast<float>(to.w) == d.w && static_cast<float>(to.h) == d.h;
            bool done = false;
            if (whole && to.w > 0 && to.h > 0 && (to.w != s.w || to.h != s.h) && inside(to, clip)) {
                SDL_RenderFlush(renderer);
                done = copy_scaled(texels, s, output, to, tint);
            }
            if (!done) SDL_RenderCopyF(renderer, texture, &s, &d);
        } else {
            // A mirrored or empty rectangle: SDL's own way with these two triangles.
            const SDL_Vertex six[6] = {v[prev[0]], v[prev[1]], v[prev[2]], v[k0], v[k1], v[k2]};
            SDL_RenderGeometry(renderer, texture, six, 6, nullptr, 0);
        }
        prev[0] = -1;
    }
    if (prev[0] != -1) draw_triangle(renderer, texture, v, prev);
}

}  // namespace platform::render
