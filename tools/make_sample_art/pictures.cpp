#include "pictures.hpp"

#include <cmath>
#include <numbers>

#include "blocks.hpp"
#include "items.hpp"
#include "landscape.hpp"
#include "noise.hpp"
#include "skins.hpp"

namespace art {
namespace {

constexpr Color theme_dark = rgb(0x0f1e31), theme_deep = rgb(0x0e122c), theme_teal = rgb(0x08596d),
                theme_accent = rgb(0x05cbc0);

const std::vector<SkyStop> sunset_sky{{0.0f, rgb(0x1b1446)}, {0.3f, rgb(0x4e2a7e)}, {0.55f, rgb(0xb8437a)},
                                      {0.75f, rgb(0xff8a50)}, {1.0f, rgb(0xffc46b)}};
const std::vector<SkyStop> day_sky{{0.0f, rgb(0x3a7bd5)}, {0.7f, rgb(0x8cc4f0)}, {1.0f, rgb(0xd6ecff)}};
const std::vector<SkyStop> night_sky{{0.0f, rgb(0x040714)}, {0.45f, rgb(0x0b1740)}, {0.8f, rgb(0x1b2a66)},
                                     {1.0f, rgb(0x2c3d7a)}};

// A scene of sunset sky, mountains and terrain sized to the canvas; block is the terrain's block size.
void sunset_scene(Canvas& canvas, int block, std::uint32_t seed, float ground = 0.72f) {
  const int w = canvas.width(), h = canvas.height();
  int horizon = int(h * ground);
  sky(canvas, horizon + block * 2, sunset_sky);
  square_light(canvas, w / 2, int(horizon - h * 0.1f), block * 3, rgb(0xfff1b8), rgb(0xffb25a), false);
  clouds(canvas, seed, 4 + w / 300, int(h * 0.12f), int(h * 0.45f), std::max(8, block / 3),
         rgb(0xffc2d6, 190));
  mountains(canvas, seed + 1, horizon, int(h * 0.22f), std::max(8, block / 3), rgb(0x83428f), rgb(0xc25a80),
            false);
  mountains(canvas, seed + 2, horizon + block, int(h * 0.14f), std::max(8, block / 2), rgb(0x4f2768),
            rgb(0x74306f), false);
  TerrainStyle style;
  style.block = block;
  style.surface_row = horizon / block + 1;
  style.sea_row = style.surface_row + 1;
  style.trees = 0.3f;
  style.seed = seed + 3;
  terrain(canvas, style);
  // Warm evening light over everything near the ground.
  for (int y = horizon - block * 4; y < h; ++y) {
    float t = std::clamp(float(y - (horizon - block * 4)) / float(block * 6), 0.0f, 1.0f);
    canvas.fill_rect(0, y, w, 1, rgb(0xff8040, clamp_byte(40 * (1 - t) + 10)));
  }
}

void day_scene(Canvas& canvas, int block, std::uint32_t seed) {
  const int w = canvas.width(), h = canvas.height();
  int horizon = int(h * 0.7f);
  sky(canvas, horizon + block * 2, day_sky);
  square_light(canvas, int(w * 0.8f), int(h * 0.18f), block * 2, rgb(0xfffbe0), rgb(0xfff0a0), false);
  clouds(canvas, seed, 3 + w / 250, int(h * 0.1f), int(h * 0.4f), std::max(8, block / 3), rgb(0xffffff, 220));
  mountains(canvas, seed + 1, horizon, int(h * 0.2f), std::max(8, block / 3), rgb(0x8aa7c8), rgb(0xa9c2dc),
            true);
  TerrainStyle style;
  style.block = block;
  style.surface_row = horizon / block + 1;
  style.hills = 1;
  style.trees = 0.35f;
  style.seed = seed + 3;
  terrain(canvas, style);
}

// Terrain under a night sky: drawn apart, then tinted blue, then laid over the sky.
std::vector<int> night_terrain(Canvas& canvas, const TerrainStyle& style) {
  Canvas ground(canvas.width(), canvas.height());
  std::vector<int> surface = terrain(ground, style);
  ground.multiply(rgb(0x3c4c90), 0.72f);
  canvas.blit(ground, 0, 0, 1);
  return surface;
}

void night_scene(Canvas& canvas, int block, std::uint32_t seed) {
  const int w = canvas.width(), h = canvas.height();
  int horizon = int(h * 0.7f);
  sky(canvas, horizon + block * 2, night_sky);
  stars(canvas, seed, w * h / 3000, horizon);
  aurora(canvas, seed + 1, int(h * 0.42f), int(h * 0.08f), int(h * 0.28f));
  square_light(canvas, int(w * 0.78f), int(h * 0.17f), block * 2, rgb(0xeef2ff), rgb(0x9fb4ff), true);
  mountains(canvas, seed + 2, horizon, int(h * 0.24f), std::max(8, block / 3), rgb(0x18234a), rgb(0x222f5c), true);
  TerrainStyle style;
  style.block = block;
  style.surface_row = horizon / block + 1;
  style.hills = 1;
  style.trees = 0.3f;
  style.seed = seed + 3;
  night_terrain(canvas, style);
}

// The two weapons crossed, centred on (cx, cy), 16 * scale pixels wide.
void crossed_weapons(Canvas& canvas, int cx, int cy, int scale) {
  Canvas sword(16, 16), axe(16, 16);
  draw_raider_sword(sword);
  draw_raider_axe(axe);
  int x = cx - 8 * scale, y = cy - 8 * scale;
  glow(canvas, float(cx), float(cy), 11.0f * scale, rgb(0xffd070), 0.55f);
  canvas.blit(axe, x + scale / 2, y + scale, scale, true, 0.0f, 0.35f);
  canvas.blit(sword, x + scale / 2, y + scale, scale, false, 0.0f, 0.35f);
  canvas.blit(axe, x, y, scale, true);
  canvas.blit(sword, x, y, scale);
}

// The character seen from the front with a soft shadow under the feet.
void standing_character(Canvas& canvas, int skin_index, int x, int feet_y, int scale) {
  Canvas skin(64, 64);
  draw_skin(skin_index, false, skin);  // the add-on pictures' figures keep classic arms
  canvas.fill_sdf(x - scale * 2, feet_y - scale * 2, x + scale * 18, feet_y + scale * 2,
                  [&](float px, float py) {
                    float dx = (px - (x + 8.0f * scale)) / (9.0f * scale), dy = (py - feet_y) / (1.2f * scale);
                    return (std::hypot(dx, dy) - 1) * scale;
                  },
                  [](float, float) { return rgb(0x000000, 90); });
  draw_skin_front(skin, false, canvas, x, feet_y - 32 * scale, scale);
}

void theme_background(Canvas& canvas) {
  const int w = canvas.width(), h = canvas.height();
  canvas.vertical_gradient(0, 0, w, h, theme_teal, theme_deep);
  // A faint grid of squares, like blocks far away.
  int cell = std::max(16, w / 24);
  for (int y = 0; y < h; y += cell)
    for (int x = 0; x < w; x += cell)
      if (hash01(x, y, 401) < 0.35f)
        canvas.fill_rect(x + 2, y + 2, cell - 4, cell - 4, rgb(0xffffff, std::uint8_t(6 + hash2(x, y, 402) % 10)));
}

void slot(Canvas& canvas, int x, int y, int size) {
  canvas.fill_rect(x, y, size, size, rgb(0x8b8b8b));
  canvas.fill_rect(x, y, size, 4, rgb(0x373737));
  canvas.fill_rect(x, y, 4, size, rgb(0x373737));
  canvas.fill_rect(x + 4, y + size - 4, size - 4, 4, rgb(0xffffff));
  canvas.fill_rect(x + size - 4, y + 4, 4, size - 4, rgb(0xffffff));
}

float star_sdf(float x, float y, float cx, float cy, float outer, float inner) {
  // Distance to the ten-sided outline; negative inside (even-odd test).
  float best = 1e9f;
  bool inside = false;
  auto vertex = [&](int i) {
    float a = -std::numbers::pi_v<float> / 2 + float(i) * std::numbers::pi_v<float> / 5;
    float r = i % 2 == 0 ? outer : inner;
    return std::pair{cx + r * std::cos(a), cy + r * std::sin(a)};
  };
  for (int i = 0; i < 10; ++i) {
    auto [ax, ay] = vertex(i);
    auto [bx, by] = vertex(i + 1);
    float ex = bx - ax, ey = by - ay;
    float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
    best = std::min(best, std::hypot(x - ax - t * ex, y - ay - t * ey));
    if ((ay > y) != (by > y) && x < ax + (y - ay) * ex / ey) inside = !inside;
  }
  return inside ? -best : best;
}

}  // namespace

void wallpaper_sunset(Canvas& canvas) {
  sunset_scene(canvas, 64, 1000, 0.7f);
  vignette(canvas, 0.35f);
}

void wallpaper_night(Canvas& canvas) {
  const int w = canvas.width(), h = canvas.height(), b = 64;
  int horizon = int(h * 0.72f);
  sky(canvas, horizon + b * 2, night_sky);
  stars(canvas, 2000, 420, horizon);
  aurora(canvas, 2001, int(h * 0.36f), 110, 520);
  square_light(canvas, int(w * 0.72f), int(h * 0.14f), 150, rgb(0xeef2ff), rgb(0x9fb4ff), true);
  mountains(canvas, 2002, horizon - b, 520, 24, rgb(0x1b2852), rgb(0x25335f), true);
  mountains(canvas, 2003, horizon + b / 2, 300, 32, rgb(0x0f1838), rgb(0x152044), false);
  TerrainStyle style;
  style.block = b;
  style.surface_row = horizon / b + 1;
  style.hills = 1;
  style.trees = 0.4f;
  style.seed = 2004;
  std::vector<int> surface = night_terrain(canvas, style);

  // A small cabin with warm windows on the left, standing on a stone foundation.
  const int first = 2, width = 5;
  int floor = 1 << 20;
  for (int c = first; c < first + width; ++c) floor = std::min(floor, surface[std::size_t(c)]);
  Canvas house(w, h);
  const Texture planks = planks_oak(), cobble = cobblestone(), log = log_oak();
  for (int c = first; c < first + width; ++c) {
    for (int r = floor; r < surface[std::size_t(c)]; ++r) draw_block(house, c * b, r * b, b, cobble);
    for (int r = floor - 3; r < floor; ++r)
      draw_block(house, c * b, r * b, b, (c == first || c == first + width - 1) ? log : planks);
  }
  for (int i = 0; i < 3; ++i)
    for (int c = first - 1 + i; c <= first + width - i; ++c) draw_block(house, c * b, (floor - 4 - i) * b, b, cobble, 0.8f);
  house.multiply(rgb(0x3c4c90), 0.6f);
  canvas.blit(house, 0, 0, 1);
  for (int c : {first + 1, first + 3}) {
    int x = c * b + b / 4, y = (floor - 2) * b + b / 4;
    canvas.fill_rect(x, y, b / 2, b / 2, rgb(0xffd27a));
    canvas.fill_rect(x + b / 4 - 2, y, 4, b / 2, rgb(0x6b4a2e));
    canvas.fill_rect(x, y + b / 4 - 2, b / 2, 4, rgb(0x6b4a2e));
    glow(canvas, float(x + b / 4), float(y + b / 4), b * 2.2f, rgb(0xffb050), 0.45f);
  }
  // Fireflies over the meadow.
  Rng rng(2005);
  for (int i = 0; i < 40; ++i) {
    int x = rng.range(0, w - 1), y = rng.range(horizon - b * 3, horizon + b * 2);
    canvas.fill_rect(x, y, 4, 4, rgb(0xe8ff8a));
    glow(canvas, float(x + 2), float(y + 2), 22, rgb(0xc8ff60), 0.5f);
  }
  vignette(canvas, 0.45f);
}

void addon1_card(Canvas& canvas) {
  sunset_scene(canvas, 36, 3000, 0.78f);
  canvas.vertical_gradient(0, 0, canvas.width(), canvas.height() / 2, rgb(0x000000, 90), rgb(0x000000, 0));
  crossed_weapons(canvas, canvas.width() / 2, canvas.height() / 2 - 20, 20);
  vignette(canvas, 0.4f);
}

// The Glow-Ores pictures: a well-lit cave seen from close by, so each glowing ore reads at a
// glance on a phone.
constexpr float kGlowAmbient = 0.9f;

void addon2_card(Canvas& canvas) {
  cave(canvas, 68, 3100, true, kGlowAmbient);
  const int cx = canvas.width() / 2, cy = canvas.height() / 2;
  glow(canvas, float(cx), float(cy), 300, rgb(0x40ffe0), 0.35f);
  const Texture diamond = ore(OreKind::Diamond, true), emerald = ore(OreKind::Emerald, true),
                gold = ore(OreKind::Gold, true);
  draw_iso_cube(canvas, float(cx - 100), float(cy - 10), 90, gold, gold, gold);
  draw_iso_cube(canvas, float(cx + 100), float(cy - 10), 90, emerald, emerald, emerald);
  draw_iso_cube(canvas, float(cx), float(cy - 150), 110, diamond, diamond, diamond);
  vignette(canvas, 0.4f);
}

void addon1_large(Canvas& canvas) {
  sunset_scene(canvas, 48, 3200, 0.74f);
  int feet = int(canvas.height() * 0.74f) + 48;
  standing_character(canvas, 0, 120, feet, 8);
  standing_character(canvas, 2, 290, feet + 10, 7);
  crossed_weapons(canvas, canvas.width() * 2 / 3 + 40, canvas.height() / 2 - 30, 16);
  vignette(canvas, 0.35f);
}

void addon2_large(Canvas& canvas) {
  cave(canvas, 96, 3300, true, kGlowAmbient);
  vignette(canvas, 0.15f);
}

void addon3_large(Canvas& canvas) {
  theme_background(canvas);
  const float cx = canvas.width() / 2.0f, s = 110, front = canvas.height() / 2.0f;
  glow(canvas, cx, canvas.height() / 2.0f, 420, theme_accent, 0.3f);
  const Texture grass_t = grass_top(), grass_s = grass_side(), planks = planks_oak(), cobble = cobblestone(),
                stone_t = stone();
  // A little pyramid of blocks, drawn back to front and bottom to top.
  draw_iso_cube(canvas, cx, front - s, s, stone_t, stone_t, stone_t);
  draw_iso_cube(canvas, cx - s, front - s / 2, s, cobble, cobble, cobble);
  draw_iso_cube(canvas, cx + s, front - s / 2, s, planks, planks, planks);
  draw_iso_cube(canvas, cx, front, s, stone_t, stone_t, stone_t);
  draw_iso_cube(canvas, cx, front - 2 * s, s, grass_t, grass_s, grass_s);
  vignette(canvas, 0.4f);
}

void addon4_large(Canvas& canvas) {
  night_scene(canvas, 48, 3400);
  vignette(canvas, 0.4f);
}

void addon1_shot1(Canvas& canvas) {
  day_scene(canvas, 40, 3500);
  int feet = int(canvas.height() * 0.7f) + 40;
  standing_character(canvas, 0, 260, feet, 7);
  // The sword hovers over the grass like a dropped item.
  Canvas sword(16, 16);
  draw_raider_sword(sword);
  glow(canvas, 560, float(feet - 90), 90, rgb(0xffe080), 0.5f);
  canvas.blit(sword, 512, feet - 138, 6);
}

void addon1_shot2(Canvas& canvas) {
  day_scene(canvas, 40, 3600);
  canvas.fill_rect(0, 0, canvas.width(), canvas.height(), rgb(0x000000, 110));
  // The crafting window: a 3x3 grid holding the sword's recipe, an arrow and the result.
  const int px = 110, py = 65, pw = 580, ph = 320;
  canvas.fill_rect(px - 4, py - 4, pw + 8, ph + 8, rgb(0x000000));
  canvas.fill_rect(px, py, pw, ph, rgb(0xc6c6c6));
  canvas.fill_rect(px, py, pw, 6, rgb(0xffffff));
  canvas.fill_rect(px, py, 6, ph, rgb(0xffffff));
  canvas.fill_rect(px, py + ph - 6, pw, 6, rgb(0x555555));
  canvas.fill_rect(px + pw - 6, py, 6, ph, rgb(0x555555));
  const int cell = 80, gx = px + 40, gy = py + 40;
  Canvas ingot(16, 16), sword(16, 16);
  draw_gold_ingot(ingot);
  draw_raider_sword(sword);
  const Texture obs = obsidian();
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      int x = gx + c * cell, y = gy + r * cell;
      slot(canvas, x, y, cell);
      if (c != 1) continue;
      if (r < 2) canvas.blit(ingot, x + 8, y + 8, 4);
      else draw_iso_cube(canvas, x + cell / 2.0f, y + 10.0f, 30, obs, obs, obs);
    }
  // Arrow.
  const int ax = gx + 3 * cell + 30, ay = gy + cell + cell / 2;
  canvas.fill_rect(ax, ay - 10, 60, 20, rgb(0x8b8b8b));
  for (int i = 0; i < 24; ++i) canvas.fill_rect(ax + 60 + i, ay - 24 + i, 2, 48 - 2 * i, rgb(0x8b8b8b));
  const int rx = ax + 110, ry = gy + cell - 8;
  slot(canvas, rx, ry, cell + 16);
  glow(canvas, rx + (cell + 16) / 2.0f, ry + (cell + 16) / 2.0f, 70, rgb(0xffe080), 0.35f);
  canvas.blit(sword, rx + 8, ry + 8, 5);
}

void addon2_shot1(Canvas& canvas) {
  cave(canvas, 80, 3700, true, kGlowAmbient);
  vignette(canvas, 0.15f);
}

void addon2_shot2(Canvas& canvas) {
  // The same cave without the pack and with it, two pictures side by side with a plain gap
  // between them (nothing in it looks like a control).
  const int w = canvas.width(), h = canvas.height(), gap = 12, half = (w - gap) / 2;
  Canvas plain(w, h), lit(w, h);
  cave(plain, 80, 3800, false, kGlowAmbient);
  cave(lit, 80, 3800, true, kGlowAmbient);
  canvas.fill_rect(0, 0, w, h, rgb(0x0f1e31));
  canvas.blit_region(plain, (w - half) / 2, 0, half, h, 0, 0, 1);
  canvas.blit_region(lit, (w - half) / 2, 0, half, h, w - half, 0, 1);
  vignette(canvas, 0.15f);
}

void app_icon(Canvas& canvas) {
  const float size = float(canvas.width());
  canvas.fill_sdf(0, 0, canvas.width(), canvas.height(),
                  [&](float x, float y) { return rounded_rect_sdf(x, y, size / 2, size / 2, size / 2, size / 2, size * 0.2f); },
                  [&](float, float y) { return mix(theme_teal, theme_dark, y / size); });
  Canvas light(canvas.width(), canvas.height());
  glow(light, size / 2, size * 0.42f, size * 0.48f, theme_accent, 0.6f);
  // Light only where the icon is: keep the rounded corners clear.
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x)
      if (canvas.get(x, y).a == 255) canvas.add(x, y, light.get(x, y), 1.0f);
  const Texture top = grass_top(), side = grass_side();
  draw_iso_cube(canvas, size * 0.45f, size * 0.14f, size * 0.3f, top, side, side);
  Canvas sword(16, 16);
  draw_raider_sword(sword);
  canvas.blit(sword, int(size * 0.42f) + 6, int(size * 0.4f) + 8, 16, false, 0.0f, 0.35f);
  canvas.blit(sword, int(size * 0.42f), int(size * 0.4f), 16);
}

void rating_star(Canvas& canvas, bool on) {
  const float c = canvas.width() / 2.0f, outer = c * 0.92f, inner = outer * 0.45f, line = c * 0.1f;
  auto sdf = [&](float x, float y) { return star_sdf(x, y + c * 0.05f, c, c, outer, inner); };
  if (on) {
    canvas.fill_sdf(0, 0, canvas.width(), canvas.height(), sdf,
                    [&](float, float y) { return mix(rgb(0xffe36e), rgb(0xf5a623), y / (2 * c)); });
    canvas.fill_sdf(0, 0, canvas.width(), canvas.height(),
                    [&](float x, float y) { return std::abs(sdf(x, y) + line / 2) - line / 2; },
                    [](float, float) { return rgb(0xc47a12); });
  } else {
    canvas.fill_sdf(0, 0, canvas.width(), canvas.height(),
                    [&](float x, float y) { return std::abs(sdf(x, y) + line / 2) - line / 2; },
                    [](float, float) { return rgb(0x9aa0a6); });
  }
}

void pack_icon(Canvas& canvas, PackIcon which) {
  const float size = float(canvas.width());
  switch (which) {
    case PackIcon::RaidersBehaviour:
      sunset_scene(canvas, 16, 4000, 0.78f);
      crossed_weapons(canvas, canvas.width() / 2, canvas.height() / 2 - 10, 10);
      break;
    case PackIcon::RaidersResources: {
      theme_background(canvas);
      const Texture obs = obsidian();
      draw_iso_cube(canvas, size / 2, size * 0.3f, size * 0.3f, obs, obs, obs);
      Canvas axe(16, 16);
      draw_raider_axe(axe);
      canvas.blit(axe, int(size * 0.1f), int(size * 0.1f), 10);
      break;
    }
    case PackIcon::GlowOres: {
      cave(canvas, 32, 4100, true);
      canvas.fill_rect(0, 0, canvas.width(), canvas.height(), rgb(0x000000, 90));
      glow(canvas, size / 2, size / 2, size * 0.55f, rgb(0x40ffe0), 0.4f);
      const Texture diamond = ore(OreKind::Diamond, true);
      draw_iso_cube(canvas, size / 2, size * 0.18f, size * 0.32f, diamond, diamond, diamond);
      break;
    }
    case PackIcon::Starter: {
      theme_background(canvas);
      const Texture planks = planks_oak(), cobble = cobblestone();
      draw_iso_cube(canvas, size * 0.36f, size * 0.34f, size * 0.24f, planks, planks, planks);
      draw_iso_cube(canvas, size * 0.64f, size * 0.34f, size * 0.24f, cobble, cobble, cobble);
      break;
    }
  }
}

void background(Canvas& canvas) { theme_background(canvas); }

void skin_preview(Canvas& canvas, int skin_index, bool slim) {
  // 256x512: the character 16x32 texels at 16 pixels each, on a transparent ground.
  Canvas skin(64, 64);
  draw_skin(skin_index, slim, skin);
  draw_skin_front(skin, slim, canvas, 0, 0, canvas.width() / 16);
}

namespace {

// Icons are white glyphs on a transparent 128x128 square, so the screens can tint them.
constexpr Color glyph = rgb(0xffffff);

float segment_sdf(float x, float y, float ax, float ay, float bx, float by, float half_width) {
  float ex = bx - ax, ey = by - ay;
  float t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
  return std::hypot(x - ax - t * ex, y - ay - t * ey) - half_width;
}

// Negative inside the triangle a, b, c whichever way round it is given; roughly the distance outside.
float triangle_sdf(float x, float y, float ax, float ay, float bx, float by, float cx, float cy) {
  auto edge = [&](float px, float py, float qx, float qy) {
    float ex = qx - px, ey = qy - py, len = std::hypot(ex, ey);
    return ((x - px) * ey - (y - py) * ex) / len;
  };
  float d1 = edge(ax, ay, bx, by), d2 = edge(bx, by, cx, cy), d3 = edge(cx, cy, ax, ay);
  float inside_pos = std::max({d1, d2, d3}), inside_neg = std::max({-d1, -d2, -d3});
  return std::min(inside_pos, inside_neg);
}

void shape(Canvas& c, const std::function<float(float, float)>& sdf) {
  c.fill_sdf(0, 0, c.width(), c.height(), sdf, [](float, float) { return glyph; });
}

void ring(Canvas& c, float cx, float cy, float r, float w) {
  shape(c, [=](float x, float y) { return std::abs(circle_sdf(x, y, cx, cy, r)) - w / 2; });
}

}  // namespace

void icon(Canvas& c, Icon which) {
  const float s = float(c.width()) / 128.0f;  // drawn on a 128 grid
  auto line = [&](float ax, float ay, float bx, float by, float w) {
    shape(c, [=](float x, float y) { return segment_sdf(x, y, ax * s, ay * s, bx * s, by * s, w * s / 2); });
  };
  auto box = [&](float cx, float cy, float hw, float hh, float r) {
    shape(c, [=](float x, float y) { return rounded_rect_sdf(x, y, cx * s, cy * s, hw * s, hh * s, r * s); });
  };
  auto frame = [&](float cx, float cy, float hw, float hh, float r, float w) {
    shape(c, [=](float x, float y) {
      return std::abs(rounded_rect_sdf(x, y, cx * s, cy * s, hw * s, hh * s, r * s)) - w * s / 2;
    });
  };
  auto tri = [&](float ax, float ay, float bx, float by, float cx, float cy) {
    shape(c, [=](float x, float y) { return triangle_sdf(x, y, ax * s, ay * s, bx * s, by * s, cx * s, cy * s); });
  };
  switch (which) {
    case Icon::Addons:  // a block seen from above a corner
      tri(64, 14, 112, 40, 64, 66);
      tri(64, 14, 16, 40, 64, 66);
      frame(40, 80, 20, 26, 2, 8);
      frame(88, 80, 20, 26, 2, 8);
      break;
    case Icon::Skins:  // a figure: head, body, arms, legs
      box(64, 26, 16, 16, 3);
      box(64, 66, 16, 22, 3);
      box(38, 64, 7, 20, 3);
      box(90, 64, 7, 20, 3);
      box(55, 104, 7, 16, 3);
      box(73, 104, 7, 16, 3);
      break;
    case Icon::Wallpapers:  // a frame with mountains and a sun
      frame(64, 64, 48, 40, 8, 8);
      tri(26, 94, 56, 50, 84, 94);
      tri(62, 94, 84, 66, 102, 94);
      shape(c, [=](float x, float y) { return circle_sdf(x, y, 88 * s, 44 * s, 9 * s); });
      break;
    case Icon::Rate:
      shape(c, [=](float x, float y) { return star_sdf(x, y, 64 * s, 68 * s, 56 * s, 24 * s); });
      break;
    case Icon::Share:  // three linked dots
      line(36, 64, 92, 32, 8);
      line(36, 64, 92, 96, 8);
      for (auto [x0, y0] : {std::pair{36.0f, 64.0f}, {92.0f, 32.0f}, {92.0f, 96.0f}})
        shape(c, [=](float x, float y) { return circle_sdf(x, y, x0 * s, y0 * s, 16 * s); });
      break;
    case Icon::Policy:  // a page with lines
      frame(64, 64, 34, 46, 6, 8);
      for (float y : {42.0f, 58.0f, 74.0f}) line(46, y, 82, y, 7);
      line(46, 90, 68, 90, 7);
      break;
    case Icon::Back:  // an arrow pointing left
      line(28, 64, 100, 64, 12);
      line(28, 64, 60, 32, 12);
      line(28, 64, 60, 96, 12);
      break;
    case Icon::Tick:
      line(22, 68, 50, 96, 14);
      line(50, 96, 106, 36, 14);
      break;
    case Icon::Close:
      line(32, 32, 96, 96, 12);
      line(96, 32, 32, 96, 12);
      break;
    case Icon::Video:  // play sign in a ring
      ring(c, 64 * s, 64 * s, 50 * s, 8 * s);
      tri(52, 40, 52, 88, 92, 64);
      break;
    case Icon::Install:  // arrow down into a tray
      line(64, 16, 64, 78, 12);
      line(64, 82, 38, 56, 12);
      line(64, 82, 90, 56, 12);
      line(22, 104, 106, 104, 12);
      line(22, 84, 22, 104, 12);
      line(106, 84, 106, 104, 12);
      break;
    case Icon::Save:  // a picture with an arrow down
      frame(64, 74, 44, 34, 6, 8);
      line(64, 12, 64, 70, 12);
      line(64, 74, 44, 54, 12);
      line(64, 74, 84, 54, 12);
      break;
    case Icon::Notice:  // an i in a ring
      ring(c, 64 * s, 64 * s, 50 * s, 9 * s);
      box(64, 38, 8, 8, 8);
      line(64, 58, 64, 94, 15);
      break;
    case Icon::Failure:  // a cross in a ring
      ring(c, 64 * s, 64 * s, 50 * s, 9 * s);
      line(45, 45, 83, 83, 13);
      line(83, 45, 45, 83, 13);
      break;
    case Icon::Retry: {  // a ring open at the top right, its end an arrowhead turning clockwise
      const float r = 40 * s, w = 12 * s;
      shape(c, [=](float x, float y) {
        const float a = std::atan2(y - 64 * s, x - 64 * s);  // y down: -pi/2 is the top
        if (a > -1.40f && a < -0.15f) return 1e9f;
        return std::abs(circle_sdf(x, y, 64 * s, 64 * s, r)) - w / 2;
      });
      tri(62, 4, 62, 44, 90, 24);
      break;
    }
  }
}

}  // namespace art
