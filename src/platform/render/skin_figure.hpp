#pragma once
// The game's player figure built from a skin in the 64x64 skin layout: head, body, arms and legs
// as boxes whose faces take their rectangles of the skin, each under an overlay layer a little
// larger than it. Plain geometry, so the drawing code stays small and the layout is testable.
#include <vector>

namespace platform::render {

struct FigureVertex {
    float x, y;   // seen from the front after turning: x to the right, y up, in skin pixels,
                  // the figure's middle (half way up) at 0,0
    float u, v;   // in the 64x64 layout, 0..1
    float shade;  // light on the face, 0..1
};

// Triangles (three vertices each) in drawing order, far before near, back faces left out.
// `legacy`: a 64x32 skin, whose left arm and leg are the right ones mirrored and which has no
// overlay but the hat.
std::vector<FigureVertex> skin_figure(bool slim, float yaw_degrees, float pitch_degrees, bool legacy = false);

// Half the figure's height with its hat, in skin pixels: what a box must hold above and below
// the middle.
inline constexpr float figure_half_height = 16.5f;

}  // namespace platform::render
