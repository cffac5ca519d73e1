#include "landscape.hpp"

#include <cmath>

#include "blocks.hpp"
#include "noise.hpp"

namespace art {

void sky(Canvas& canvas, int height, const std::vector<SkyStop>& stops) {
  for (int y = 0; y < height; ++y) {
    float t = float(y) / float(std::max(1, height - 1));
    std::size_t i = 0;
    while (i + 2 < stops.size() && t > stops[i + 1].at) ++i;
    float span = stops[i + 1].at - stops[i].at;
    float k = span > 0 ? std::clamp((t - stops[i].at) / span, 0.0f, 1.0f) : 0.0f;
    canvas.fill_rect(0, y, canvas.width(), 1, mix(stops[i].color, stops[i + 1].color, k));
  }
}

void square_light(Canvas& canvas, int cx, int cy, int size, Color core, Color halo, bool craters) {
  for (int ring = 5; ring >= 1; --ring) {
    int s = size + ring * size / 3;
    canvas.fill_rect(cx - s / 2, cy - s / 2, s, s, with_alpha(halo, std::uint8_t(14 + 8 * (5 - ring))));
  }
  canvas.fill_rect(cx - size / 2, cy - size / 2, size, size, core);
  int texel = std::max(1, size / 8);
  for (int ty = 0; ty < 8; ++ty)
    for (int tx = 0; tx < 8; ++tx) {
      float n = hash01(tx, ty, std::uint32_t(size));
      Color c = core;
      if (craters && n < 0.22f) c = shade(core, 0.8f);
      else if (!craters && (tx == 0 || ty == 0 || tx == 7 || ty == 7)) c = mix(core, halo, 0.35f);
      canvas.fill_rect(cx - size / 2 + tx * texel, cy - size / 2 + ty * texel, texel, texel, c);
    }
}

void clouds(Canvas& canvas, std::uint32_t seed, int count, int y_min, int y_max, int cell, Color color) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    int cols = rng.range(5, 11), x = rng.range(-cell * 3, canvas.width()), y = rng.range(y_min, y_max);
    y -= y % cell;
    x -= x % cell;
    for (int c = 0; c < cols; ++c) {
      // Thicker in the middle, two or three cells high.
      int rows = (c > 0 && c < cols - 1 && rng.chance(0.7f)) ? 2 : 1;
      if (c > 1 && c < cols - 2 && rng.chance(0.4f)) rows = 3;
      for (int r = 0; r < rows; ++r) {
        Color k = r == 0 && rows > 1 ? color : shade(color, 0.92f);
        canvas.fill_rect(x + c * cell, y - r * cell, cell, cell, k);
      }
    }
  }
}

void stars(Canvas& canvas, std::uint32_t seed, int count, int y_max) {
  Rng rng(seed);
  for (int i = 0; i < count; ++i) {
    int x = rng.range(0, canvas.width() - 1);
    // More stars high up, fewer near the horizon.
    float t = rng.uniform();
    int y = int(t * t * float(y_max));
    float bright = rng.uniform(0.35f, 1.0f) * (1.0f - 0.6f * float(y) / float(y_max));
    int size = rng.chance(0.08f) ? 6 : (rng.chance(0.3f) ? 4 : 2);
    Color c = mix(rgb(0xbcd4ff), rgb(0xffffff), rng.uniform());
    canvas.fill_rect(x, y, size, size, with_alpha(c, clamp_byte(255 * bright)));
    if (size == 6) {  // a sparkle cross on the big ones
      canvas.fill_rect(x - 6, y + 2, 18, 2, with_alpha(c, clamp_byte(120 * bright)));
      canvas.fill_rect(x + 2, y - 6, 2, 18, with_alpha(c, clamp_byte(120 * bright)));
    }
  }
}

void aurora(Canvas& canvas, std::uint32_t seed, int y_center, int amplitude, int band) {
  Rng rng(seed);
  float p1 = rng.uniform(0, 6.28f), p2 = rng.uniform(0, 6.28f);
  const int strip = 8;
  for (int x = 0; x < canvas.width(); x += strip) {
    float fx = float(x) / float(canvas.width());
    int top = y_center + int(amplitude * (0.6f * std::sin(fx * 5.1f + p1) + 0.4f * std::sin(fx * 11.3f + p2)));
    float intensity = 0.55f + 0.45f * std::sin(fx * 17.0f + p2);
    int h = int(band * (0.7f + 0.3f * std::sin(fx * 7.0f + p1)));
    for (int y = 0; y < h; y += 4) {
      float t = float(y) / float(h);
      // Bright green lower edge fading to violet at the top of the curtain.
      Color c = t > 0.75f ? rgb(0x7dffb0) : mix(rgb(0x7a4dff), rgb(0x36e0a0), t / 0.75f);
      float a = intensity * (t < 0.8f ? t / 0.8f : (1 - t) / 0.2f) * 0.55f;
      for (int yy = 0; yy < 4; ++yy)
        for (int xx = 0; xx < strip; ++xx) canvas.add(x + xx, top - h + y + yy, c, a * 0.6f);
    }
  }
}

void mountains(Canvas& canvas, std::uint32_t seed, int base_y, int peak, int step, Color top, Color bottom,
               bool snow) {
  Rng rng(seed);
  float p1 = rng.uniform(0, 6.28f), p2 = rng.uniform(0, 6.28f), p3 = rng.uniform(0, 6.28f);
  for (int x = 0; x < canvas.width(); x += step) {
    float fx = float(x) / float(canvas.width());
    float h = 0.5f + 0.3f * std::sin(fx * 4.0f + p1) + 0.15f * std::sin(fx * 9.0f + p2) +
              0.05f * std::sin(fx * 23.0f + p3);
    int height = int(h * float(peak));
    height -= height % step;
    int y0 = base_y - height;
    for (int y = y0; y < canvas.height(); y += step) {
      float t = std::clamp(float(y - y0) / float(std::max(1, peak)), 0.0f, 1.0f);
      Color c = mix(top, bottom, t);
      if (snow && y - y0 < step * 2 && height > peak * 6 / 10) c = mix(c, rgb(0xf4f8ff), 0.75f);
      canvas.fill_rect(x, y, step, step, c);
    }
  }
}

namespace {

void tree(Canvas& canvas, int b, int col, int surface, std::uint32_t seed, const Texture& log,
          const Texture& leaf) {
  int trunk = 4 + int(hash2(col, 0, seed) % 2);
  for (int i = 1; i <= trunk; ++i) draw_block(canvas, col * b, (surface - i) * b, b, log);
  int top = surface - trunk;
  // Leaves: two wide layers and a narrow crown, with random corners missing.
  struct Layer {
    int row, half;
  };
  for (Layer layer : {Layer{top + 1, 2}, Layer{top, 2}, Layer{top - 1, 1}, Layer{top - 2, 1}}) {
    for (int dx = -layer.half; dx <= layer.half; ++dx) {
      bool corner = std::abs(dx) == layer.half;
      if (corner && hash2(col + dx, layer.row, seed) % 3 == 0) continue;
      if (dx == 0 && layer.row > top) continue;  // the trunk shows through the lower layers
      float light = 0.9f + 0.15f * float(layer.row < top);
      draw_block(canvas, (col + dx) * b, layer.row * b, b, leaf, light, (col + dx) % 2 == 0);
    }
  }
}

}  // namespace

std::vector<int> terrain(Canvas& canvas, const TerrainStyle& style) {
  const int b = style.block;
  const int cols = canvas.width() / b + 2, rows = canvas.height() / b + 2;
  Rng rng(style.seed);
  float p1 = rng.uniform(0, 6.28f), p2 = rng.uniform(0, 6.28f);
  std::vector<int> surface(static_cast<std::size_t>(cols));
  for (int c = 0; c < cols; ++c) {
    float h = 0.65f * std::sin(c * 0.35f + p1) + 0.35f * std::sin(c * 0.9f + p2);
    surface[std::size_t(c)] = style.surface_row + int(std::lround(h * style.hills));
  }
  const Texture grass = style.snow ? snow_side() : grass_side(), dirt_t = dirt(), stone_t = stone(),
                sand_t = sand(), water_t = water(), log_t = log_oak(), leaf_t = leaves();
  std::array<Texture, all_ores.size()> ores;
  for (std::size_t i = 0; i < all_ores.size(); ++i) ores[i] = ore(all_ores[i], false);

  auto near_water = [&](int c) {
    if (style.sea_row < 0) return false;
    for (int d = -1; d <= 1; ++d) {
      int k = std::clamp(c + d, 0, cols - 1);
      if (surface[std::size_t(k)] >= style.sea_row) return true;
    }
    return false;
  };

  for (int c = 0; c < cols; ++c) {
    int s = surface[std::size_t(c)];
    bool beach = near_water(c);
    for (int r = s; r < rows; ++r) {
      int depth = r - s;
      const Texture* t = &stone_t;
      if (depth == 0) t = beach ? &sand_t : &grass;
      else if (depth <= 3) t = beach && depth <= 2 ? &sand_t : &dirt_t;
      else if (hash01(c, r, style.seed + 5) < style.ore_chance)
        t = &ores[hash2(c, r, style.seed + 6) % ores.size()];
      // Deeper is darker, as if lit from the sky.
      float light = std::max(0.38f, 1.0f - 0.075f * float(std::max(0, depth - 1)));
      draw_block(canvas, c * b, r * b, b, *t, light, hash2(c, r, style.seed) % 2 == 0);
    }
    if (style.sea_row >= 0 && s > style.sea_row)
      for (int r = style.sea_row; r < s; ++r) draw_block(canvas, c * b, r * b, b, water_t, r == style.sea_row ? 1.15f : 0.95f);
  }
  for (int c = 1; c < cols - 1; ++c) {
    int s = surface[std::size_t(c)];
    bool flat_enough = std::abs(surface[std::size_t(c - 1)] - s) <= 1 && std::abs(surface[std::size_t(c + 1)] - s) <= 1;
    if (!near_water(c) && flat_enough && hash01(c, 0, style.seed + 9) < style.trees) {
      tree(canvas, b, c, s, style.seed, log_t, leaf_t);
      ++c;  // keep trees apart
    }
  }
  return surface;
}

void cave(Canvas& canvas, int block, std::uint32_t seed, bool glowing_ores, float ambient) {
  const int b = block, cols = canvas.width() / b + 1, rows = canvas.height() / b + 1;
  const Texture stone_t = stone(), deep_t = deepslate();
  // The lower part of the picture lies in the deep layers, with the deepslate variants of the ores.
  auto deep = [&](int r) { return r > rows * 0.62f; };
  auto open = [&](int c, int r) {
    // A winding tunnel through the middle plus noise pockets.
    float mid = float(rows) * 0.5f + 1.6f * std::sin(float(c) * 0.45f + float(seed));
    float tunnel = 1.0f - std::abs(float(r) - mid) / (float(rows) * 0.28f);
    float n = value_noise(c * 0.35f, r * 0.35f, seed);
    return tunnel + 0.6f * (n - 0.5f) > 0.25f;
  };
  struct Light {
    float x, y, radius;
    Color color;
  };
  std::vector<Light> lights;
  std::vector<std::array<int, 3>> ore_blocks;  // col, row, kind
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      if (open(c, r)) continue;
      bool exposed = open(c - 1, r) || open(c + 1, r) || open(c, r - 1) || open(c, r + 1);
      if (exposed && hash01(c, r, seed + 1) < 0.22f) {
        int kind = int(hash2(c, r, seed + 2) % all_ores.size());
        ore_blocks.push_back({c, r, kind});
        if (glowing_ores)
          lights.push_back({(c + 0.5f) * b, (r + 0.5f) * b, b * 3.2f, ore_light(all_ores[std::size_t(kind)])});
      }
    }
  // Two torches on the tunnel floor.
  for (int c : {cols / 4, cols * 3 / 4}) {
    int r = 0;
    while (r < rows && !open(c, r)) ++r;
    while (r < rows && open(c, r + 1)) ++r;
    lights.push_back({(c + 0.5f) * b, (r + 0.3f) * b, b * 4.5f, rgb(0xffc070)});
  }
  auto light_at = [&](float x, float y) {
    float l = ambient;  // a cave you can see into, as the pictures must show the ores
    for (auto& li : lights) {
      float d = std::hypot(x - li.x, y - li.y) / li.radius;
      if (d < 1) l += 0.9f * (1 - d) * (1 - d);
    }
    return std::min(l, 1.1f);
  };
  for (int c = 0; c < cols; ++c)
    for (int r = 0; r < rows; ++r) {
      float l = light_at((c + 0.5f) * b, (r + 0.5f) * b);
      const Texture& rock = deep(r) ? deep_t : stone_t;
      if (open(c, r)) draw_block(canvas, c * b, r * b, b, rock, l * 0.7f, (c + r) % 2 == 0);
      else draw_block(canvas, c * b, r * b, b, rock, l, hash2(c, r, seed) % 2 == 0);
    }
  for (auto& o : ore_blocks) {
    float l = glowing_ores ? 1.0f : light_at((o[0] + 0.5f) * b, (o[1] + 0.5f) * b);
    draw_block(canvas, o[0] * b, o[1] * b, b, ore(all_ores[std::size_t(o[2])], glowing_ores, deep(o[1])), l);
  }
  for (auto& li : lights) glow(canvas, li.x, li.y, li.radius * 0.7f, li.color, 0.35f);
  // The torches themselves.
  for (std::size_t i = lights.size() - 2; i < lights.size(); ++i) {
    int x = int(lights[i].x), y = int(lights[i].y);
    canvas.fill_rect(x - b / 16, y - b / 4, b / 8, b / 2, rgb(0x6b4a2e));
    canvas.fill_rect(x - b / 16, y - b / 4 - b / 8, b / 8, b / 8, rgb(0xffe080));
    glow(canvas, float(x), float(y - b / 4), b * 0.9f, rgb(0xffb040), 0.8f);
  }
}

void vignette(Canvas& canvas, float strength) {
  float cx = canvas.width() / 2.0f, cy = canvas.height() / 2.0f, r = std::hypot(cx, cy);
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      float d = std::hypot(x - cx, y - cy) / r;
      float k = 1 - strength * std::max(0.0f, d - 0.55f) / 0.45f;
      canvas.blend(x, y, rgb(0x000000, clamp_byte((1 - k) * 255)));
    }
}

}  // namespace art
