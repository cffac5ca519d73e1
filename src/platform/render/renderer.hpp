#pragma once
// Draws a scene tree, in tree order, into the 1080x1920 reference canvas scaled to an SDL
// renderer's output, then the overlays on top. The same code draws the window and the
// offscreen screenshots.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

#include "engine/node.hpp"
#include "platform/render/fonts.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/picture_prefetch.hpp"
#include "platform/render/screen_layout.hpp"
#include "platform/render/text.hpp"

namespace engine {
class Scene;
}

namespace platform::render {

inline constexpr float canvas_width = engine::kCanvasWidth;
inline constexpr float canvas_height = engine::kCanvasHeight;

class Renderer {
public:
    // `image_dirs`: where sprite and texture names are looked up, in order. Throws FontError.
    Renderer(SDL_Renderer* renderer, std::vector<std::string> image_dirs);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Lays the canvas out for an output of this many pixels (lay_out_screen). The scene's
    // runtime must be given the layout's canvas height (Runtime::set_canvas_height).
    void fit(int out_width, int out_height, float pixel_ratio = 1, SafeArea safe = {});
    const ScreenLayout& layout() const { return m_layout; }
    float scale() const { return m_layout.scale; }
    engine::Vec2 to_canvas(float px, float py) const { return m_layout.to_canvas(px, py); }

    // Clears the output and draws; the caller presents or reads back.
    void draw(engine::Scene* scene, const std::vector<const Overlay*>& overlays);
    // Draws what changed since the last drawing into an output that still holds it, the same
    // pixels `draw` gives: what lies below the first change is kept as a picture of its own,
    // copied back under the changed boxes, and the changed parts and whatever overlaps them are
    // drawn again over it. Draws everything when the tree's shape changed (a node shown or
    // hidden) or most of the output would be redrawn. Returns the output pixels redrawn; empty
    // when nothing changed. An output whose pixels do not last after a present (a GPU's) takes
    // `draw` instead.
    SDL_Rect draw_changes(engine::Scene* scene, const std::vector<const Overlay*>& overlays);
    // The output no longer holds the last drawing (resized, shown anew): the next one is whole.
    void forget_output() { m_output_held = false; }
    // Where pictures are fetched when first drawn (the web app's big ones): `fetch` is asked for
    // a picture file that is not there, and says whether it is on its way. The process's one.
    static void set_fetch_missing(bool (*fetch)(const std::string& path));
    // A file asked for has come (or failed): the pictures awaited are looked for again, and the
    // next drawing is whole.
    void file_arrived();
    // The output will be left as it is for a while (the window sleeps): what only speeds up
    // the next change (the kept picture under the changes, the open faces) is let go, and made
    // again when next needed, to the same pixels.
    void rest();
    // The output's pixel format, which the kept picture takes (default RGBA32).
    void set_output_format(Uint32 format);
    // The surface a software renderer draws into, `room` bytes at its pixels: pictures are drawn
    // from their own decoded pixels, not copied into textures first, and one that covers it whole
    // may be decoded straight into it. (A software renderer on a window finds its own.)
    void draw_into(SDL_Surface* output, std::size_t room);

    // Pictures decoded ahead, taken as the first whole drawing draws them (and let go after it).
    void take_prefetched(std::unique_ptr<PicturePrefetch> ahead) { m_prefetch = std::move(ahead); }

    // How a label's text is drawn in its box (size taken, whether it fits), in output pixels.
    TextPainter::Fit label_fit(engine::Node& node);
    TextPainter::Fit label_fit(const OverlayItem& item);

private:
    // What decides the pixels of one step of a drawing.
    struct Look {
        float x = 0, y = 0, w = 0, h = 0;  // the box, output pixels
        bool mirrored = false, pressed = false, interactable = true;
        bool has_image = false, filled = false, keep_aspect = false, flip = false;
        engine::Color image_color;
        std::string sprite;
        float fill = 1, radius = 0;
        bool has_raw = false;
        engine::Color raw_color;
        std::string raw_texture;
        bool has_figure = false, slim = false;
        std::string skin;
        float yaw = 0, pitch = 0;
        bool has_text = false, wrap = true, bold = false;
        std::string text;  // as far as it decides the drawing
        bool text_cut = false;  // the text goes on past that
        engine::Color text_color, backdrop;
        int font_size = 0;
        engine::Align align = engine::Align::Center;
        friend bool operator==(const Look&, const Look&) = default;
    };
    // One step of a drawing, in drawing order: a node's picture (or fill, or pressed shade), its
    // figure, its label, the dimming of a disabled button over its children, or an item of the
    // device's screens. A node's parts are steps of their own, so that a turning figure leaves
    // the box under it to the kept picture.
    struct Step {
        enum Kind : std::uint8_t { Picture, Figure, Label, Dim, Item } kind = Picture;
        const void* who = nullptr;  // the node (an item has none)
        std::size_t index = 0;      // an item's place among the items
        SDL_Rect clip{};            // in force while it draws
        SDL_Rect ink{};             // the pixels it may touch (inside the clip)
        Look look;
        engine::Node* node = nullptr;        // this drawing's only
        const OverlayItem* item = nullptr;   // this drawing's only
    };
    void collect(engine::Scene* scene, const std::vector<const Overlay*>& overlays, std::vector<Step>& out);
    Step& next_step(std::vector<Step>& out);
    void collect_node(engine::Node& node, const SDL_Rect& clip, std::vector<Step>& out);
    void look_of(engine::Node& node, Step::Kind part, Look& look) const;
    SDL_Rect ink_of(const Step& step);
    void draw_steps(const std::vector<Step>& steps, std::size_t from, std::size_t to, const SDL_Rect* only);
    void draw_step(const Step& step);
    void draw_picture(engine::Node& node, const SDL_FRect& box);
    void draw_label(engine::Node& node, const SDL_FRect& box);
    void draw_whole();
    bool keep_still(std::size_t upto);

    TextStyle style_of(engine::Node& node) const;
    TextStyle style_of(const OverlayItem& item) const;
    void draw_figure(const engine::SkinModel& model, const SDL_FRect& box);
    SDL_Texture* figure_vertices(const engine::SkinModel& model, const SDL_FRect& box);
    SDL_FRect to_pixels(const engine::Rect& r) const;
    bool covers_output(const SDL_FRect& box) const;
    void fill_rect(const SDL_FRect& r, const engine::Color& c, float radius_px);
    // A picture, decoded when first drawn: its own pixels where the output is a surface, else
    // (or once drawn into a texture) a texture. One much larger than `box` (output pixels) is
    // kept at the size it is drawn at; no box: at its own size.
    struct Picture {
        SDL_Texture* texture = nullptr;
        SDL_Surface* surface = nullptr;  // neither: could not be loaded (or not kept, below)
        int width = 0, height = 0;       // the picture's own size
        int kept_width = 0, kept_height = 0;
        float kept = 1;                  // the kept size over the picture's
        std::uint64_t drawn = 0;         // the whole drawing that last used it
        bool opaque = false;             // no clear pixel
        bool again = false;              // decoded straight into the output, or let go at rest: decoded when next drawn
        float least_kept = 0;            // let go at rest: decoded again at no less than the size it had
        std::vector<Uint8> alpha;        // each texel's, for the small pictures (skins)
        std::vector<Uint8> texels;       // the small pictures' RGBA texels as their texture holds them
        bool held() const { return texture || surface; }
    };
    Picture& picture(const std::string& name, const SDL_FRect* box = nullptr);
    bool load(const std::string& name, const SDL_FRect* box, Picture& into);
    // Pictures not drawn in the last whole drawing, beyond a small cache, are let go.
    void forget_unseen_pictures();
    SDL_Texture* texture_of(Picture& p);
    // Draws the part `src` of a picture into `dst` tinted by `k`: from its pixels where the output
    // is a surface (the same pixels SDL's software renderer draws from a texture of them).
    void copy_picture(Picture& p, const SDL_Rect* src, const SDL_FRect& dst, SDL_Color k, bool flip);
    // A picture that covers the blank output whole, opaque and untinted, decoded straight into
    // the output (not kept: a later drawing decodes it again, then keeps it). False: not drawn.
    bool decode_into_output(const std::string& name, const SDL_FRect& box);
    std::string find_picture(const std::string& name);
    void clear_if_blank();  // the output cleared to black before the drawing's first step draws
    SDL_Surface* output_surface() const;

    SDL_Renderer* m_renderer;
    std::vector<std::string> m_dirs;
    std::unique_ptr<Fonts> m_fonts;
    std::unique_ptr<TextPainter> m_text;
    std::map<std::string, Picture> m_pictures;
    std::set<std::string> m_pictures_awaited;  // asked for where they are fetched
    std::uint64_t m_drawing = 0;  // whole drawings so far
    bool m_loaded = false;        // a picture was decoded since the last whole drawing
    ScreenLayout m_layout;
    SDL_Rect m_clip{};                   // where drawing may go now, in output pixels
    std::vector<SDL_Vertex> m_vertices;  // kept between figures, so drawing one allocates nothing
    std::vector<Step> m_steps, m_next;   // the last drawing's steps; the next one's
    bool m_output_held = false;          // the output still shows m_steps
    SDL_Texture* m_still = nullptr;      // the output after the first m_still_upto steps of m_steps
    std::size_t m_still_upto = 0;
    std::size_t m_used = 0;  // steps written by the collection under way
    bool m_still_held = false;
    Uint32 m_format = SDL_PIXELFORMAT_RGBA32;
    SDL_Surface* m_output = nullptr;  // draw_into's
    std::size_t m_output_room = 0;
    bool m_window_surface = false;    // a software renderer drawing into its window's surface
    bool m_blank = false;             // a whole drawing under way, nothing drawn yet (not even the clear)
    std::unique_ptr<PicturePrefetch> m_prefetch;
};

}  // namespace platform::render
