#pragma once
// What the renderer's files share: colour conversions and the room a text's backdrop takes.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/color.hpp"

namespace platform::render {

inline Uint8 channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

inline SDL_Color to_sdl(const engine::Color& c) { return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)}; }

// Canvas units a text's backdrop stands out around its lines.
inline constexpr float backdrop_margin = 28;

}  // namespace platform::render
