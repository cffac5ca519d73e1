#pragma once

#include "canvas.hpp"

// Character skins in the game's 64x64 layout.
namespace art {

constexpr int skin_count = 6;

// Draws character `index` (0..5) into a 64x64 canvas; unused parts stay transparent. Slim skins
// have arms 3 texels wide instead of 4, as the game's slim model maps them.
void draw_skin(int index, bool slim, Canvas& skin);

// Front view of a skin (16x32 texels: head, body, arms, legs) at (x, y), each texel scale pixels;
// slim arms are drawn 3 texels wide against the body.
void draw_skin_front(const Canvas& skin, bool slim, Canvas& out, int x, int y, int scale);

}  // namespace art
