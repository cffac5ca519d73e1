#pragma once

#include <cstdint>
#include <vector>

#include "canvas.hpp"

// Side views of a blocky world: sky, mountains, terrain with trees, and caves.
namespace art {

struct SkyStop {
  float at;  // 0 top .. 1 bottom of the sky
  Color color;
};
void sky(Canvas& canvas, int height, const std::vector<SkyStop>& stops);
// A square sun or moon with a stepped halo.
void square_light(Canvas& canvas, int cx, int cy, int size, Color core, Color halo, bool craters);
void clouds(Canvas& canvas, std::uint32_t seed, int count, int y_min, int y_max, int cell, Color color);
void stars(Canvas& canvas, std::uint32_t seed, int count, int y_max);
void aurora(Canvas& canvas, std::uint32_t seed, int y_center, int amplitude, int band);
// A stepped mountain range standing on base_y.
void mountains(Canvas& canvas, std::uint32_t seed, int base_y, int peak, int step, Color top, Color bottom,
               bool snow);

struct TerrainStyle {
  int block = 64;
  int surface_row = 20;  // average surface, in blocks from the top
  int hills = 2;         // amplitude in blocks
  int sea_row = -1;      // water fills columns whose surface is below this row; -1 none
  float trees = 0.2f;    // chance of a tree on a grassy column
  float ore_chance = 0.06f;
  std::uint32_t seed = 1;
  bool snow = false;
};
// Draws the terrain and returns each column's surface row.
std::vector<int> terrain(Canvas& canvas, const TerrainStyle& style);

// A wall of stone with a cave carved into it, lit by glowing ores and torches.
// `ambient`: the light everywhere before torches and ores add theirs (0.62: dim but readable).
void cave(Canvas& canvas, int block, std::uint32_t seed, bool glowing_ores, float ambient = 0.62f);

// Darkens the edges.
void vignette(Canvas& canvas, float strength);

}  // namespace art
