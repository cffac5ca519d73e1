#pragma once
// Draws a scene tree, in tree order, into the 1080x1920 reference canvas scaled to an SDL
// renderer's output, then the overlays on top. The same code draws the window and the
// offscreen screenshots.
#include <SDL.h>

#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.hpp"
#include "platform/desktop/render/fonts.hpp"
#include "platform/desktop/render/overlay.hpp"
#include "platform/desktop/render/text.hpp"

namespace engine {
class Scene;
}

namespace platform::desktop::render {

inline constexpr float canvas_width = 1080;
inline constexpr float canvas_height = 1920;

class Renderer {
public:
    // `image_dirs`: where sprite and texture names are looked up, in order. Throws FontError.
    Renderer(SDL_Renderer* renderer, std::vector<std::string> image_dirs);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Places the canvas in an output of this many pixels, as large as fits, centred.
    void fit(int out_width, int out_height);
    float scale() const { return m_scale; }
    engine::Vec2 to_canvas(float px, float py) const;

    // Clears the output and draws; the caller presents or reads back.
    void draw(engine::Scene* scene, const std::vector<const Overlay*>& overlays);

    // How a label's text is drawn in its box (size taken, whether it fits), in output pixels.
    TextPainter::Fit label_fit(engine::Node& node);
    TextPainter::Fit label_fit(const OverlayItem& item);

private:
    TextStyle style_of(engine::Node& node) const;
    TextStyle style_of(const OverlayItem& item) const;
    void draw_node(engine::Node& node);
    void draw_overlay(const Overlay& overlay);
    void draw_figure(const engine::SkinModel& model, const SDL_FRect& box);
    SDL_FRect to_pixels(const engine::Rect& r) const;
    void fill_rect(const SDL_FRect& r, const engine::Color& c, float radius_px);
    SDL_Texture* texture(const std::string& name);
    // Blending only where it can change a pixel: an opaque picture drawn at full alpha is copied.
    void set_blend(SDL_Texture* t, Uint8 alpha) const;

    SDL_Renderer* m_renderer;
    std::vector<std::string> m_dirs;
    std::unique_ptr<Fonts> m_fonts;
    std::unique_ptr<TextPainter> m_text;
    std::map<std::string, SDL_Texture*> m_textures;  // null: could not be loaded
    std::set<const SDL_Texture*> m_opaque;            // of those, the ones without a clear pixel
    float m_scale = 1, m_off_x = 0, m_off_y = 0;
    SDL_Rect m_clip{};                   // where drawing may go now, in output pixels
    std::vector<SDL_Vertex> m_vertices;  // kept between figures, so drawing one allocates nothing
};

}  // namespace platform::desktop::render
