#pragma once
// The renderer drawing into a memory surface: headless screenshots and pixel checks.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/renderer.hpp"

namespace platform::render {

// Pixels as the bytes R, G, B and one SDL leaves alone. SDL's fast blits (scaled pictures,
// text) write to this format and not to RGBA bytes, which take a per-pixel road several times
// slower; the offscreen sets the fourth byte opaque wherever it draws, so its pixels are RGBA
// bytes all the same.
inline constexpr Uint32 rgbx_format = SDL_BYTEORDER == SDL_BIG_ENDIAN ? SDL_PIXELFORMAT_RGBX8888 : SDL_PIXELFORMAT_XBGR8888;

class Offscreen {
public:
    // `format`: SDL_PIXELFORMAT_RGBA32 or rgbx_format. Throws std::runtime_error (FontError when
    // the fonts are missing).
    Offscreen(int width, int height, std::vector<std::string> image_dirs, Uint32 format = SDL_PIXELFORMAT_RGBA32);
    ~Offscreen();
    Offscreen(const Offscreen&) = delete;
    Offscreen& operator=(const Offscreen&) = delete;

    void draw(engine::Scene* scene, const std::vector<const Overlay*>& overlays = {});
    // Only what changed since the last drawing (Renderer::draw_changes); returns what was redrawn.
    SDL_Rect draw_changes(engine::Scene* scene, const std::vector<const Overlay*>& overlays = {});
    // Writes the last drawing as PNG (beside the target first, then renamed over it).
    bool save_png(const std::string& path, std::string& error);
    // The last drawing's pixels, RGBA rows without padding (to encode elsewhere).
    std::vector<std::uint8_t> rgba() const;
    // The same into `out`, whose memory is reused: no fresh pages to fault in for each picture.
    void rgba(std::vector<std::uint8_t>& out) const;
    SDL_Color pixel(int x, int y) const;
    // The drawing's own pixels (RGBA bytes), for a caller that shows them elsewhere.
    const SDL_Surface& surface() const { return *m_surface; }
    int width() const { return m_surface->w; }
    int height() const { return m_surface->h; }
    Renderer& renderer() { return *m_renderer; }

private:
    void make_opaque(const SDL_Rect& r);

    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_sdl = nullptr;
    std::unique_ptr<Renderer> m_renderer;
};

}  // namespace platform::render
