// Words a user can read and buttons a finger can hit, from the screen design alone: every label's
// colour against what it is drawn on (4.5:1; 3:1 for large text), and every button at least
// 48 x 48 CSS pixels on a phone 360 CSS pixels wide, the narrowest the design is made for.
#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include "engine/color.hpp"
#include "engine/node.hpp"
#include "engine/scene.hpp"
#include "product_tools/product_rules.hpp"

namespace tools {
namespace fs = std::filesystem;
using engine::Color;
using engine::Node;

namespace {

// The design's 1080 units across a 360 CSS pixel phone.
constexpr float kUnitsPerCssPixel = 1080.0f / 360.0f;
constexpr float kMinTargetCss = 48;

std::string hex(const Color& c) {
    char s[8];
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    std::snprintf(s, sizeof s, "#%02X%02X%02X", b(c.r), b(c.g), b(c.b));
    return s;
}

std::string ratio_text(double r) {
    char s[16];
    std::snprintf(s, sizeof s, "%.2f", std::floor(r * 100) / 100);
    return s;
}

// A picture's pixels, decoded once per check.
class Pictures {
public:
    explicit Pictures(std::vector<fs::path> dirs) : m_dirs(std::move(dirs)) {}
    ~Pictures() {
        for (auto& [name, s] : m_loaded)
            if (s) SDL_FreeSurface(s);
    }
    // The mean colour (its alpha the mean coverage) of the part of `name` that the share `part`
    // (0..1 of its width and height) covers; nullopt when the picture cannot be read.
    std::optional<Color> mean(const std::string& name, const engine::Rect& part) {
        SDL_Surface* s = load(name);
        if (!s) return std::nullopt;
        const int x0 = std::clamp(static_cast<int>(part.x * s->w), 0, s->w - 1);
        const int y0 = std::clamp(static_cast<int>(part.y * s->h), 0, s->h - 1);
        const int x1 = std::clamp(static_cast<int>(std::ceil((part.x + part.w) * s->w)), x0 + 1, s->w);
        const int y1 = std::clamp(static_cast<int>(std::ceil((part.y + part.h) * s->h)), y0 + 1, s->h);
        double r = 0, g = 0, b = 0, a = 0, n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
                const double alpha = p[3] / 255.0;
                r += p[0] / 255.0 * alpha;
                g += p[1] / 255.0 * alpha;
                b += p[2] / 255.0 * alpha;
                a += alpha;
                n += 1;
            }
        if (a <= 0) return Color{0, 0, 0, 0};
        return Color{static_cast<float>(r / a), static_cast<float>(g / a), static_cast<float>(b / a), static_cast<float>(a / n)};
    }

private:
    SDL_Surface* load(const std::string& name) {
        auto [it, fresh] = m_loaded.try_emplace(name, nullptr);
        if (!fresh) return it->second;
        static const bool png_ready = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
        if (!png_ready) return nullptr;
        for (const auto& dir : m_dirs)
            for (const std::string& file : {name, name + ".png"}) {
                std::error_code ec;
                if (!fs::is_regular_file(dir / file, ec)) continue;
                SDL_RWops* rw = SDL_RWFromFile((dir / file).c_str(), "rb");
                if (!rw) continue;
                if (SDL_Surface* raw = IMG_Load_RW(rw, 1)) {
                    it->second = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
                    SDL_FreeSurface(raw);
                    return it->second;
                }
            }
        return nullptr;
    }
    std::vector<fs::path> m_dirs;
    std::map<std::string, SDL_Surface*> m_loaded;
};

bool ancestor_of(const Node* a, const Node* n) {
    for (const Node* up = n; up; up = up->parent())
        if (up == a) return true;
    return false;
}

// What lies under `box` of `text` when it is drawn: the nearest thing drawn before it there (its
// own picture first), its colour as the eye mixes it, down to a ground of black.
Color ground_under(const std::vector<Node*>& order, std::size_t index, const engine::Rect& box, Pictures& pictures) {
    const engine::Vec2 mid{box.x + box.w / 2, box.y + box.h / 2};
    for (std::size_t i = index + 1; i-- > 0;) {
        Node* n = order[i];
        engine::Image* img = n->image();
        if (!img || !n->world_rect().contains(mid)) continue;
        // Something hidden at the start that is not around the label is another state's picture.
        if (!n->active_self() && !ancestor_of(n, order[index])) continue;
        Color top = img->color();
        if (!img->sprite().empty()) {
            const engine::Rect r = n->world_rect();
            const engine::Rect part{(box.x - r.x) / r.w, (box.y - r.y) / r.h, box.w / r.w, box.h / r.h};
            const auto seen = pictures.mean(img->sprite(), part);
            if (!seen) continue;
            top = {seen->r * top.r, seen->g * top.g, seen->b * top.b, seen->a * top.a};
        }
        if (top.a <= 0) continue;
        if (top.a >= 0.999f) return top;
        return engine::blend_over(top, ground_under(order, i - (i > 0 ? 1 : 0), box, pictures));
    }
    return {0, 0, 0, 1};
}

}  // namespace

void check_scene_readability(engine::Scene& scene, const std::vector<fs::path>& picture_dirs, const std::string& file,
                             Problems& out) {
    Pictures pictures(picture_dirs);
    const std::vector<Node*> order = scene.nodes();
    for (std::size_t i = 0; i < order.size(); ++i) {
        Node* n = order[i];
        const engine::Rect r = n->world_rect();
        if (engine::Text* t = n->text()) {
            Color under = ground_under(order, i, r, pictures);
            if (t->backdrop().a > 0) under = engine::blend_over(t->backdrop(), under);
            const Color ink = engine::blend_over(t->color(), under);
            // Large text: 24 CSS pixels, or 18.7 bold, at three units a pixel.
            const bool large = t->font_size() >= 72 || (t->bold() && t->font_size() >= 56);
            const double need = large ? 3.0 : 4.5;
            const double got = engine::contrast_ratio(ink, under);
            if (got < need)
                out.push_back("scene " + file + ": node '" + n->path() + "': text " + hex(ink) + " on " + hex(under) + " has a contrast of " +
                              ratio_text(got) + ":1, below " + (large ? "3:1 for large text" : "4.5:1"));
        }
        if (n->button()) {
            const float w = r.w / kUnitsPerCssPixel, h = r.h / kUnitsPerCssPixel;
            if (w < kMinTargetCss || h < kMinTargetCss)
                out.push_back("scene " + file + ": node '" + n->path() + "': button of " + std::to_string(std::lround(r.w)) + "x" +
                              std::to_string(std::lround(r.h)) + " is " + ratio_text(w) + "x" + ratio_text(h) +
                              " CSS px on a 360 px wide phone, smaller than 48x48");
        }
    }
}

}  // namespace tools
