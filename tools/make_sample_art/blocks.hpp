#pragma once

#include <array>

#include "canvas.hpp"

// 16x16 block textures in the game's style and ways to draw them flat or as a cube.
namespace art {

using Texture = std::array<Color, 16 * 16>;

enum class OreKind { Coal, Iron, Gold, Lapis, Redstone, Diamond, Emerald };
constexpr std::array<OreKind, 7> all_ores{OreKind::Coal,     OreKind::Iron,    OreKind::Gold,   OreKind::Lapis,
                                          OreKind::Redstone, OreKind::Diamond, OreKind::Emerald};
// The game's texture file stem for the ore, e.g. "diamond_ore".
const char* ore_texture_name(OreKind kind);
// The ore's brightest colour, used for light around glowing ores.
Color ore_light(OreKind kind);

Texture grass_top();
Texture grass_side();
Texture dirt();
Texture stone();
// The dark, streaked stone of the deep layers, where the ores have their deepslate variants.
Texture deepslate();
Texture cobblestone();
Texture planks_oak();
Texture log_oak();
Texture leaves();
Texture sand();
Texture water();
Texture obsidian();
Texture snow_side();
// glowing = with the bright outline that the Glow-Ores pack adds.
Texture ore(OreKind kind, bool glowing, bool deep = false);

// The texture as a 16x16 picture (for the packs).
void texture_to_canvas(const Texture& texture, Canvas& canvas);

// Draws a texture flat into a size x size square; light scales brightness.
void draw_block(Canvas& canvas, int x, int y, int size, const Texture& texture, float light = 1.0f,
                bool flip_x = false);

// Isometric cube with its top corner at (cx, top); half_width is half its width on screen.
void draw_iso_cube(Canvas& canvas, float cx, float top, float half_width, const Texture& top_face,
                   const Texture& left_face, const Texture& right_face);

}  // namespace art
