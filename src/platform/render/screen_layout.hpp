#pragma once
// Where the 1080-wide design goes on a screen of any shape: the one mapping between canvas
// units and output pixels that drawing, taps and anything laid over the drawing share.
#include <SDL.h>

#include "engine/node.hpp"

namespace platform::render {

// Output pixels at each edge that the system's bars, a notch or the gesture bar take.
struct SafeArea {
    float top = 0, right = 0, bottom = 0, left = 0;
};

struct ScreenLayout {
    int out_width = 1080, out_height = 1920;  // output pixels
    float scale = 1;                          // output pixels per canvas unit
    float off_x = 0, off_y = 0;               // the canvas's top-left corner, output pixels
    // The canvas's height in canvas units at its 1080 width: 1920 on a 9:16 screen, more on a
    // longer one. A wider one shows a 1080x1920 column in its middle.
    float canvas_height = engine::kCanvasHeight;
    int min_text_pixels = 1;  // no text is drawn smaller

    engine::Vec2 to_canvas(float px, float py) const { return {(px - off_x) / scale, (py - off_y) / scale}; }
    // A rectangle that covers the whole canvas (a panel's background, a dimming layer) covers
    // the whole output, under the safe areas and beside a column too.
    SDL_FRect to_pixels(const engine::Rect& r) const;
    bool covers_canvas(const engine::Rect& r) const;
};

// Smallest text, in CSS pixels (a pixel ratio of 1): what a 9:16 phone shows of the design
// already, and what a phone turned to landscape would otherwise go far below.
inline constexpr float kMinTextCssPixels = 10;

// The width fixes the scale; a screen wider than 9:16 gets a centred portrait column as tall as
// the screen. `pixel_ratio`: output pixels per CSS pixel (a phone's 2.625).
ScreenLayout lay_out_screen(int out_width, int out_height, float pixel_ratio = 1, SafeArea safe = {});

}  // namespace platform::render
