#include "blocks.hpp"

#include <cmath>
#include <vector>

#include "noise.hpp"

namespace art {
namespace {

Color& at(Texture& t, int x, int y) { return t[std::size_t(y * 16 + x)]; }

// Picks a colour from a palette by a noise value so each texel varies a little.
Color pick(std::initializer_list<Color> palette, float v) {
  std::size_t i = std::min(palette.size() - 1, std::size_t(v * float(palette.size())));
  return palette.begin()[i];
}

Texture noisy(std::initializer_list<Color> palette, std::uint32_t seed, float smooth = 0.5f) {
  Texture t;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float v = (1 - smooth) * hash01(x, y, seed) + smooth * value_noise(x * 0.45f, y * 0.45f, seed + 7);
      at(t, x, y) = pick(palette, std::clamp(v, 0.0f, 0.999f));
    }
  return t;
}

struct OreColors {
  Color dark, main, light;
};

OreColors ore_colors(OreKind kind) {
  switch (kind) {
    case OreKind::Coal: return {rgb(0x1c1c1c), rgb(0x2f2f2f), rgb(0x4d4d4d)};
    case OreKind::Iron: return {rgb(0xa1775a), rgb(0xd2a98a), rgb(0xecd3bf)};
    case OreKind::Gold: return {rgb(0xc29512), rgb(0xf5d93a), rgb(0xfff7a6)};
    case OreKind::Lapis: return {rgb(0x12328a), rgb(0x2452c4), rgb(0x5b8cf0)};
    case OreKind::Redstone: return {rgb(0x8a0000), rgb(0xd01010), rgb(0xff5a4a)};
    case OreKind::Diamond: return {rgb(0x128f80), rgb(0x3fe0cc), rgb(0xb0fff2)};
    case OreKind::Emerald: return {rgb(0x07803a), rgb(0x17cf5e), rgb(0x8bf7ad)};
  }
  return {};
}

}  // namespace

const char* ore_texture_name(OreKind kind) {
  switch (kind) {
    case OreKind::Coal: return "coal_ore";
    case OreKind::Iron: return "iron_ore";
    case OreKind::Gold: return "gold_ore";
    case OreKind::Lapis: return "lapis_ore";
    case OreKind::Redstone: return "redstone_ore";
    case OreKind::Diamond: return "diamond_ore";
    case OreKind::Emerald: return "emerald_ore";
  }
  return "";
}

Color ore_light(OreKind kind) {
  // Coal has no bright colour of its own; its outline glows a warm white.
  return kind == OreKind::Coal ? rgb(0xfff0d0) : ore_colors(kind).light;
}

Texture dirt() {
  return noisy({rgb(0x5e4029), rgb(0x6f4c32), rgb(0x866043), rgb(0x8f6a4a), rgb(0x9e7a56)}, 11, 0.35f);
}

Texture grass_top() {
  return noisy({rgb(0x4a8a2c), rgb(0x5a9e36), rgb(0x67ad3f), rgb(0x74bb48), rgb(0x82c553)}, 12, 0.3f);
}

Texture grass_side() {
  Texture t = dirt();
  Texture g = grass_top();
  for (int x = 0; x < 16; ++x) {
    int depth = 3 + int(hash2(x, 0, 13) % 3 == 0) + int(hash2(x, 1, 13) % 5 == 0) * 2;
    for (int y = 0; y < depth; ++y) at(t, x, y) = at(g, x, y);
    at(t, x, depth - 1) = shade(at(g, x, depth - 1), 0.8f);
  }
  return t;
}

Texture stone() {
  return noisy({rgb(0x6a6a6a), rgb(0x767676), rgb(0x7f7f7f), rgb(0x888888), rgb(0x949494)}, 14, 0.55f);
}

Texture deepslate() {
  Texture t = noisy({rgb(0x3a3a40), rgb(0x434349), rgb(0x4b4b52), rgb(0x54545b), rgb(0x5d5d64)}, 15, 0.6f);
  // Its layers run across the block.
  for (int y = 2; y < 16; y += 5)
    for (int x = 0; x < 16; ++x)
      if (hash01(x, y, 16) < 0.7f) at(t, x, y) = shade(at(t, x, y), 0.78f);
  return t;
}

Texture cobblestone() {
  // Stones are the cells of a few fixed centres; the gaps between cells are mortar.
  static constexpr int centres[][2] = {{3, 3},   {10, 2},  {14, 8}, {6, 8},  {2, 12},
                                       {10, 12}, {15, 15}, {0, 6},  {13, 0}, {7, 15}};
  Texture t;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float best = 1e9f, second = 1e9f;
      for (auto& c : centres)
        for (int oy = -16; oy <= 16; oy += 16)
          for (int ox = -16; ox <= 16; ox += 16) {
            float d = std::hypot(float(x - c[0] - ox), float(y - c[1] - oy));
            if (d < best) {
              second = best;
              best = d;
            } else if (d < second) {
              second = d;
            }
          }
      float n = hash01(x, y, 15);
      if (second - best < 1.2f)
        at(t, x, y) = shade(rgb(0x4e4e4e), 0.9f + 0.2f * n);
      else
        at(t, x, y) = shade(rgb(0x8a8a8a), 0.85f + 0.3f * n - 0.03f * best);
    }
  return t;
}

Texture planks_oak() {
  Texture t;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      int board = y / 4;
      int seam = (board % 2 == 0) ? 5 : 12;
      float grain = 0.88f + 0.18f * hash01(x / 3, y, 16 + std::uint32_t(board));
      Color c = shade(rgb(0xa8864f), grain);
      if (y % 4 == 3) c = rgb(0x6e5531);
      if (x == seam && y % 4 != 3) c = rgb(0x7a5f38);
      at(t, x, y) = c;
    }
  return t;
}

Texture log_oak() {
  Texture t;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float stripe = value_noise(x * 0.9f, y * 0.15f, 17);
      at(t, x, y) = pick({rgb(0x3f2f1c), rgb(0x4f3b24), rgb(0x5f4a2e), rgb(0x6b5436)}, std::min(stripe, 0.999f));
    }
  return t;
}

Texture leaves() {
  Texture t = noisy({rgb(0x23561a), rgb(0x2e6b22), rgb(0x3a7f2b), rgb(0x479232), rgb(0x56a53d)}, 18, 0.4f);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (hash01(x, y, 19) < 0.12f) at(t, x, y) = rgb(0x163a10);
  return t;
}

Texture sand() { return noisy({rgb(0xcfc084), rgb(0xd9cb8f), rgb(0xe0d49b), rgb(0xe8dca6)}, 20, 0.4f); }

Texture water() {
  Texture t;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      float v = value_noise(x * 0.35f + y * 0.2f, y * 0.6f, 21);
      at(t, x, y) = with_alpha(mix(rgb(0x2f5fc4), rgb(0x5d8ef0), v), 200);
    }
  return t;
}

Texture obsidian() {
  Texture t = noisy({rgb(0x0e0a16), rgb(0x140f20), rgb(0x1b1430), rgb(0x261c40)}, 22, 0.6f);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (hash01(x, y, 23) < 0.07f) at(t, x, y) = rgb(0x4b3578);
  return t;
}

Texture snow_side() {
  Texture t = dirt();
  for (int x = 0; x < 16; ++x) {
    int depth = 4 + int(hash2(x, 2, 24) % 3);
    for (int y = 0; y < depth; ++y) at(t, x, y) = shade(rgb(0xf0f6fa), 0.93f + 0.07f * hash01(x, y, 25));
  }
  return t;
}

Texture ore(OreKind kind, bool glowing, bool deep) {
  Texture t = deep ? deepslate() : stone();
  OreColors c = ore_colors(kind);
  // Four clusters of a few texels each, placed by the ore's own seed.
  std::uint32_t seed = 100 + std::uint32_t(kind);
  std::array<std::array<bool, 16>, 16> vein{};
  static constexpr int anchors[4][2] = {{3, 3}, {11, 4}, {4, 11}, {11, 11}};
  for (int i = 0; i < 4; ++i) {
    int ax = anchors[i][0] + int(hash2(i, 0, seed) % 3) - 1;
    int ay = anchors[i][1] + int(hash2(i, 1, seed) % 3) - 1;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        bool core = dx == 0 || dy == 0;
        if (core ? hash01(dx + 5 * i, dy, seed) < 0.85f : hash01(dx + 5 * i, dy, seed + 1) < 0.25f)
          vein[std::size_t(ay + dy)][std::size_t(ax + dx)] = true;
      }
  }
  auto in_vein = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < 16 && y < 16 && vein[std::size_t(y)][std::size_t(x)];
  };
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      if (in_vein(x, y)) {
        // Lit from the top left: upper-left texels of a vein are the light ones.
        bool lit = !in_vein(x - 1, y) || !in_vein(x, y - 1);
        bool dark = !in_vein(x + 1, y) || !in_vein(x, y + 1);
        Color v = lit ? c.light : (dark ? c.dark : c.main);
        at(t, x, y) = glowing ? mix(v, c.light, 0.35f) : v;
      } else if (glowing) {
        bool edge = in_vein(x - 1, y) || in_vein(x + 1, y) || in_vein(x, y - 1) || in_vein(x, y + 1);
        at(t, x, y) = edge ? mix(ore_light(kind), rgb(0xffffff), 0.25f) : shade(at(t, x, y), 0.8f);
      }
    }
  return t;
}

void texture_to_canvas(const Texture& texture, Canvas& canvas) {
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) canvas.set(x, y, texture[std::size_t(y * 16 + x)]);
}

void draw_block(Canvas& canvas, int x, int y, int size, const Texture& texture, float light, bool flip_x) {
  for (int ty = 0; ty < 16; ++ty) {
    int y0 = y + ty * size / 16, y1 = y + (ty + 1) * size / 16;
    for (int tx = 0; tx < 16; ++tx) {
      int x0 = x + tx * size / 16, x1 = x + (tx + 1) * size / 16;
      Color c = shade(texture[std::size_t(ty * 16 + (flip_x ? 15 - tx : tx))], light);
      canvas.fill_rect(x0, y0, x1 - x0, y1 - y0, c);
    }
  }
}

void draw_iso_cube(Canvas& canvas, float cx, float top, float half_width, const Texture& top_face,
                   const Texture& left_face, const Texture& right_face) {
  const float s = half_width;
  // Corners: T top, R right, C centre, L left; sides drop by s.
  const float tx = cx, ty = top, rx = cx + s, ry = top + s / 2, lx = cx - s, ly = top + s / 2, ccx = cx,
              ccy = top + s;
  auto sample = [](const Texture& t, float u, float v, float light) {
    int iu = std::clamp(int(u * 16), 0, 15), iv = std::clamp(int(v * 16), 0, 15);
    return shade(t[std::size_t(iv * 16 + iu)], light);
  };
  // Solves p = origin + u*e1 + v*e2 for u, v.
  auto solve = [](float px, float py, float ox, float oy, float e1x, float e1y, float e2x, float e2y, float& u,
                  float& v) {
    float det = e1x * e2y - e1y * e2x;
    u = ((px - ox) * e2y - (py - oy) * e2x) / det;
    v = (e1x * (py - oy) - e1y * (px - ox)) / det;
    return u >= 0 && u < 1 && v >= 0 && v < 1;
  };
  constexpr int n = 3;  // supersampling per axis for smooth edges
  for (int y = int(top) - 1; y <= int(top + 2 * s) + 1; ++y)
    for (int x = int(cx - s) - 1; x <= int(cx + s) + 1; ++x) {
      float r = 0, g = 0, b = 0, hits = 0;
      for (int sy = 0; sy < n; ++sy)
        for (int sx = 0; sx < n; ++sx) {
          float px = x + (sx + 0.5f) / n, py = y + (sy + 0.5f) / n, u, v;
          Color c;
          if (solve(px, py, tx, ty, rx - tx, ry - ty, lx - tx, ly - ty, u, v))
            c = sample(top_face, u, v, 1.0f);
          else if (solve(px, py, lx, ly, ccx - lx, ccy - ly, 0, s, u, v))
            c = sample(left_face, u, v, 0.78f);
          else if (solve(px, py, ccx, ccy, rx - ccx, ry - ccy, 0, s, u, v))
            c = sample(right_face, u, v, 0.6f);
          else
            continue;
          r += c.r;
          g += c.g;
          b += c.b;
          hits += 1;
        }
      if (hits == 0) continue;
      canvas.blend(x, y, Color{clamp_byte(r / hits), clamp_byte(g / hits), clamp_byte(b / hits), 255},
                   hits / (n * n));
    }
}

}  // namespace art
