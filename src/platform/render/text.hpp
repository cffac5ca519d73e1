#pragma once
// Text labels: lines broken to the box width, mixed left-to-right and right-to-left runs put in
// display order, each run shaped with its script's face. Laid-out lines are kept as textures
// while they stay in use, so a redraw of an unchanged screen renders no glyphs.
#include <SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/elements.hpp"
#include "platform/render/fonts.hpp"
#include "platform/render/text_shaping.hpp"

namespace platform::render {

struct TextStyle {
    int pixel_size = 48;
    int min_pixel_size = 1;  // fitting a text into its box shrinks it no further
    bool bold = false;
    engine::Align align = engine::Align::Center;
    bool wrap = true;
    SDL_Color color{0, 0, 0, 255};
};

// True when the first letter with a direction is written right to left.
bool starts_right_to_left(const std::string& utf8);

class TextPainter {
public:
    explicit TextPainter(Fonts& fonts) : m_fonts(fonts) {}
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Draws `text` into `box` (pixels), centred vertically. `align` Left means the start of the
    // paragraph: a right-to-left paragraph set Left is drawn against the right edge. Text that
    // does not fit the box at its size is drawn smaller, down to kSmallestScale of it; what still
    // does not fit is cut there, ending in an ellipsis. No text draws or lays out more than its
    // box holds, whatever its length.
    void draw(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box, const TextStyle& style);

    static constexpr double kSmallestScale = 0.6;
    struct Fit {
        int pixel_size = 0;  // the size drawn
        bool fits = false;   // inside the box, at pixel_size
        SDL_FRect drawn{};   // where the glyphs' lines lie, in output pixels
    };
    // How `text` is drawn into `box`: the size it takes and whether it fits there.
    Fit fit(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box, const TextStyle& style);
    // The pixels `draw` would cover, in output pixels (an empty text covers none).
    SDL_FRect ink(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box, const TextStyle& style);
    // Frees the layouts not drawn since the last call.
    void end_frame();
    // Frees every layout: a text drawn again is laid out anew.
    void forget_all();
    bool holds_layouts() const { return !m_cache.empty(); }
    // How many bytes of a text decide how it is drawn into `box`: no byte past them is read, and
    // two texts alike up to there (and both longer, or both not) are drawn alike.
    std::size_t deciding_bytes(const SDL_FRect& box, const TextStyle& style);
    // What laying out has cost since this painter was made.
    const TextWork& work() const { return m_work; }

    struct Piece {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;
        int x = 0, y = 0;  // within the block
    };
    struct Block {
        std::vector<Piece> pieces;
        int w = 0, h = 0;
        int ink_left = 0, ink_right = 0;  // horizontal extent of the pieces
        int pixel_size = 0;
        bool fits = true;
        bool used = true;
    };

private:
    // The start of a text, as far as its box could show it at the smallest size.
    struct Letters {
        std::u32string text;
        bool more = false;          // the text goes on past it
        std::size_t line_chars = 0;  // the most letters a line shows
        std::size_t most = 0;        // the most letters the box shows
    };
    Letters bound(int width, int height, const TextStyle& style);
    static float box_left(const Block& b, const SDL_FRect& box, const TextStyle& style);
    Block& fitted(SDL_Renderer* renderer, const std::string& text, const SDL_FRect& box, const TextStyle& style);
    // The lines that fit `width` x `height` drawn into textures. A text that does not fit is
    // drawn only when `last_size`, cut to the box.
    Block layout(SDL_Renderer* renderer, const Letters& letters, int width, int height, const TextStyle& style,
                 bool last_size);

    Fonts& m_fonts;
    std::unordered_map<std::string, Block> m_cache;
    TextWork m_work;
};

}  // namespace platform::render
