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
    // longer one (or beside a column kept narrower than 9:16 of the height).
    float canvas_height = engine::kCanvasHeight;
    // How much of it the screen shows at once, canvas units: less than canvas_height where the
    // column is wider than 9:16 of the screen's height, and the canvas scrolls.
    float view_height = engine::kCanvasHeight;
    SafeArea safe;            // output pixels, as given
    int min_text_pixels = 1;  // no text is drawn smaller

    // Output pixels to the screen's canvas units (the runtime's scroll is in the nodes' rectangles).
    engine::Vec2 to_canvas(float px, float py) const { return {(px - off_x) / scale, (py - off_y) / scale}; }
    // A rectangle that covers the whole view (a panel's background, a dimming layer) covers
    // the whole output, under the safe areas and beside a column too.
    SDL_FRect to_pixels(const engine::Rect& r) const;
    bool covers_canvas(const engine::Rect& r) const;
    // The output's pixels inside the safe areas, where the app's content may be drawn.
    SDL_Rect content_pixels() const;
};

// Smallest text, in CSS pixels (a pixel ratio of 1): the floor under a text shrunk to fit its
// box. The column rule below keeps the design's body text well above it.
inline constexpr float kMinTextCssPixels = 10;
// A screen wider than 9:16 shows a portrait column, in CSS pixels no narrower than keeps the
// design's body text (34 units) at 12 px or more in every language, a long translation shrunk
// into its box included (0.4 px a unit: 13.6 px before the shrink), and no wider than keeps its
// titles (72 units) at 40 px. Where 9:16 of the height is narrower, the column keeps the minimum
// and the canvas scrolls.
inline constexpr float kMinColumnCssPixels = 432;
inline constexpr float kMaxColumnCssPixels = 600;

// The width fixes the scale; a screen wider than 9:16 gets a centred portrait column of a
// readable width. `pixel_ratio`: output pixels per CSS pixel (a phone's 2.625; a desktop window's
// points are its CSS pixels).
ScreenLayout lay_out_screen(int out_width, int out_height, float pixel_ratio = 1, SafeArea safe = {});

}  // namespace platform::render
