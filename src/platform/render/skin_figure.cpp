#include "platform/render/skin_figure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace platform::render {
namespace {

struct Vec3 {
    float x, y, z;
};

// One box of the figure: where it stands (skin pixels, feet at y 0, the figure's right at -x,
// its front at +z), its size, and where its faces start in the layout.
struct Part {
    Vec3 min;
    Vec3 size;
    float u, v;
    float inflate;        // the overlay layer stands this far out on every side
    bool mirror = false;  // takes its faces from the layout mirrored (a legacy skin's left limbs)
};

// Base layers first, each followed by its overlay, so equal depths draw the overlay on top.
std::vector<Part> parts(bool slim, bool legacy) {
    if (legacy)
        return {
            {{-4, 24, -4}, {8, 8, 8}, 0, 0, 0},      {{-4, 24, -4}, {8, 8, 8}, 32, 0, 0.5f},  // head, hat
            {{-4, 12, -2}, {8, 12, 4}, 16, 16, 0},   {{-8, 12, -2}, {4, 12, 4}, 40, 16, 0},   // body, right arm
            {{4, 12, -2}, {4, 12, 4}, 40, 16, 0, true},                                          // left arm
            {{-4, 0, -2}, {4, 12, 4}, 0, 16, 0},     {{0, 0, -2}, {4, 12, 4}, 0, 16, 0, true},  // legs
        };
    const float arm = slim ? 3.0f : 4.0f;
    return {
        {{-4, 24, -4}, {8, 8, 8}, 0, 0, 0},          {{-4, 24, -4}, {8, 8, 8}, 32, 0, 0.5f},     // head, hat
        {{-4, 12, -2}, {8, 12, 4}, 16, 16, 0},       {{-4, 12, -2}, {8, 12, 4}, 16, 32, 0.25f},  // body, jacket
        {{-4 - arm, 12, -2}, {arm, 12, 4}, 40, 16, 0}, {{-4 - arm, 12, -2}, {arm, 12, 4}, 40, 32, 0.25f},  // right arm
        {{4, 12, -2}, {arm, 12, 4}, 32, 48, 0},      {{4, 12, -2}, {arm, 12, 4}, 48, 48, 0.25f},  // left arm
        {{-4, 0, -2}, {4, 12, 4}, 0, 16, 0},         {{-4, 0, -2}, {4, 12, 4}, 0, 32, 0.25f},     // right leg
        {{0, 0, -2}, {4, 12, 4}, 16, 48, 0},         {{0, 0, -2}, {4, 12, 4}, 0, 48, 0.25f},      // left leg
    };
}

struct Face {
    std::array<Vec3, 4> corners;  // top left, top right, bottom right, bottom left as textured
    Vec3 normal;
    float u, v, w, h;  // its rectangle in the layout
};

// The six faces of a part as the game's box layout lays them out: the top and bottom above,
// then right side, front, left side and back in one row.
std::array<Face, 6> faces(const Part& p) {
    const float x0 = p.min.x - p.inflate, x1 = p.min.x + p.size.x + p.inflate;
    const float y0 = p.min.y - p.inflate, y1 = p.min.y + p.size.y + p.inflate;
    const float z0 = p.min.z - p.inflate, z1 = p.min.z + p.size.z + p.inflate;
    const float w = p.size.x, h = p.size.y, d = p.size.z, u = p.u, v = p.v;
    if (p.mirror) {
        // Each face from the same rectangle read right to left, the two sides trading places.
        return {{
            {{{{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}}}, {0, 0, 1}, u + d + w, v + d, -w, h},
            {{{{x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}, {x1, y0, z0}}}, {0, 0, -1}, u + 2 * d + 2 * w, v + d, -w, h},
            {{{{x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}}}, {-1, 0, 0}, u + 2 * d + w, v + d, -d, h},
            {{{{x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}}}, {1, 0, 0}, u + d, v + d, -d, h},
            {{{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}}, {0, 1, 0}, u + d + w, v, -w, d},
            {{{{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}}}, {0, -1, 0}, u + d + 2 * w, v, -w, d},
        }};
    }
    return {{
        {{{{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}}}, {0, 0, 1}, u + d, v + d, w, h},              // front
        {{{{x1, y1, z0}, {x0, y1, z0}, {x0, y0, z0}, {x1, y0, z0}}}, {0, 0, -1}, u + 2 * d + w, v + d, w, h},     // back
        {{{{x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}}}, {-1, 0, 0}, u, v + d, d, h},                 // right
        {{{{x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}, {x1, y0, z1}}}, {1, 0, 0}, u + d + w, v + d, d, h},          // left
        {{{{x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1}}}, {0, 1, 0}, u + d, v, w, d},                  // top
        {{{{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}}}, {0, -1, 0}, u + d + w, v, w, d},             // bottom
    }};
}

// Turns about the upright axis through the figure's middle, then tips towards the viewer.
struct Turn {
    float cy, sy, cp, sp;
    Vec3 direction(Vec3 d) const {
        const float x = d.x * cy + d.z * sy, z = -d.x * sy + d.z * cy;
        return {x, d.y * cp - z * sp, d.y * sp + z * cp};
    }
    Vec3 point(Vec3 p) const { return direction({p.x, p.y - 16, p.z}); }
};

// Light from the viewer's upper left, with enough from all round that no face goes black.
float light(Vec3 n) {
    constexpr Vec3 from{-0.35f, 0.55f, 0.76f};
    return 0.62f + 0.38f * std::max(0.0f, n.x * from.x + n.y * from.y + n.z * from.z);
}

}  // namespace

std::vector<FigureVertex> skin_figure(bool slim, float yaw_degrees, float pitch_degrees, bool legacy) {
    constexpr float to_radians = std::numbers::pi_v<float> / 180;
    const float yaw = yaw_degrees * to_radians, pitch = pitch_degrees * to_radians;
    const Turn turn{std::cos(yaw), std::sin(yaw), std::cos(pitch), std::sin(pitch)};

    const std::vector<Part> all = parts(slim && !legacy, legacy);
    const float layout_height = legacy ? 32 : 64;
    std::vector<std::size_t> order(all.size());
    std::vector<float> depth(all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        order[i] = i;
        const Part& p = all[i];
        depth[i] = turn.point({p.min.x + p.size.x / 2, p.min.y + p.size.y / 2, p.min.z + p.size.z / 2}).z;
    }
    // The parts do not pass through each other, so drawing whole parts far to near is enough.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return depth[a] < depth[b]; });

    std::vector<FigureVertex> out;
    for (std::size_t i : order) {
        for (const Face& f : faces(all[i])) {
            const Vec3 n = turn.direction(f.normal);
            if (n.z <= 1e-4f) continue;
            const float shade = light(n);
            // Whole texel edges: the software renderer takes a triangle's texels from the
            // rectangle its coordinates span, cut to whole texels, so any inset loses a row.
            const std::array<std::array<float, 2>, 4> uv = {
                {{f.u, f.v}, {f.u + f.w, f.v}, {f.u + f.w, f.v + f.h}, {f.u, f.v + f.h}}};
            std::array<FigureVertex, 4> q{};
            for (int k = 0; k < 4; ++k) {
                const Vec3 p = turn.point(f.corners[static_cast<std::size_t>(k)]);
                q[static_cast<std::size_t>(k)] = {p.x, p.y, uv[static_cast<std::size_t>(k)][0] / 64,
                                                  uv[static_cast<std::size_t>(k)][1] / layout_height, shade};
            }
            for (int k : {0, 1, 2, 0, 2, 3}) out.push_back(q[static_cast<std::size_t>(k)]);
        }
    }
    return out;
}

}  // namespace platform::render
