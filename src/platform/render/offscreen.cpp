#include "platform/render/offscreen.hpp"

#include "platform/posix/posix_io.hpp"
#include "platform/render/png_file.hpp"

#include <cstring>
#include <stdexcept>

namespace platform::render {

Offscreen::Offscreen(int width, int height, std::vector<std::string> image_dirs, Uint32 format) {
    // Cleared by calloc, which takes fresh pages from the system as they are (zero) instead of
    // writing zeros over them as SDL's own surfaces do: the first frame draws every pixel anyway.
    // A byte a row more than the pixels: room for a picture decoded straight into them.
    const std::size_t pitch = static_cast<std::size_t>(width > 0 ? width : 0) * 4;
    const std::size_t room = (pitch + 1) * static_cast<std::size_t>(height > 0 ? height : 0);
    if (void* pixels = SDL_calloc(room + 1, 1)) {
        m_surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, static_cast<int>(pitch), format);
        if (m_surface) m_surface->flags &= ~static_cast<Uint32>(SDL_PREALLOC);  // freed with the surface
        else SDL_free(pixels);
    }
    if (!m_surface) throw std::runtime_error(std::string("cannot make an offscreen surface: ") + SDL_GetError());
    m_sdl = SDL_CreateSoftwareRenderer(m_surface);
    if (!m_sdl) {
        SDL_FreeSurface(m_surface);
        throw std::runtime_error(std::string("cannot draw offscreen: ") + SDL_GetError());
    }
    try {
        m_renderer = std::make_unique<Renderer>(m_sdl, std::move(image_dirs));
        m_renderer->set_output_format(format);
        m_renderer->draw_into(m_surface, room);
    } catch (...) {
        SDL_DestroyRenderer(m_sdl);
        SDL_FreeSurface(m_surface);
        throw;
    }
}

Offscreen::~Offscreen() {
    m_renderer.reset();
    SDL_DestroyRenderer(m_sdl);
    SDL_FreeSurface(m_surface);
}

void Offscreen::draw(engine::Scene* scene, const std::vector<const Overlay*>& overlays) {
    m_renderer->draw(scene, overlays);
    SDL_RenderPresent(m_sdl);
    make_opaque({0, 0, m_surface->w, m_surface->h});
}

SDL_Rect Offscreen::draw_changes(engine::Scene* scene, const std::vector<const Overlay*>& overlays) {
    const SDL_Rect changed = m_renderer->draw_changes(scene, overlays);
    SDL_RenderPresent(m_sdl);
    make_opaque(changed);
    return changed;
}

// What was drawn lies inside `r`: the rest keeps the opaque bytes it was given.
void Offscreen::make_opaque(const SDL_Rect& r) {
    if (m_surface->format->Amask != 0) return;
    SDL_Rect in{};
    const SDL_Rect all{0, 0, m_surface->w, m_surface->h};
    if (!SDL_IntersectRect(&r, &all, &in)) return;
    // Whole pixels at a time (the fourth byte is the top one of each), which the compiler
    // turns into vector operations where it can.
    const Uint32 opaque = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 0xFFu : 0xFF000000u;
    for (int y = in.y; y < in.y + in.h; ++y) {
        auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(m_surface->pixels) + y * m_surface->pitch) + in.x;
        for (int x = 0; x < in.w; ++x) p[x] |= opaque;
    }
}

bool Offscreen::save_png(const std::string& path, std::string& error) {
    error = posix::replace_file(path, encode_png(static_cast<const std::uint8_t*>(m_surface->pixels), m_surface->w,
                                          m_surface->h, m_surface->pitch, 0, Alpha::dropped));
    return error.empty();
}

std::vector<std::uint8_t> Offscreen::rgba() const {
    std::vector<std::uint8_t> out;
    rgba(out);
    return out;
}

void Offscreen::rgba(std::vector<std::uint8_t>& out) const {
    const auto* p = static_cast<const std::uint8_t*>(m_surface->pixels);
    const std::size_t row = static_cast<std::size_t>(m_surface->w) * 4;
    const std::size_t pitch = static_cast<std::size_t>(m_surface->pitch);
    out.resize(row * static_cast<std::size_t>(m_surface->h));
    for (int y = 0; y < m_surface->h; ++y) std::memcpy(out.data() + y * row, p + y * pitch, row);
}

SDL_Color Offscreen::pixel(int x, int y) const {
    SDL_Color c{0, 0, 0, 0};
    if (x < 0 || y < 0 || x >= m_surface->w || y >= m_surface->h) return c;
    const auto* row = static_cast<const Uint8*>(m_surface->pixels) + y * m_surface->pitch;
    Uint32 v;
    SDL_memcpy(&v, row + x * 4, 4);
    SDL_GetRGBA(v, m_surface->format, &c.r, &c.g, &c.b, &c.a);
    return c;
}

}  // namespace platform::render
