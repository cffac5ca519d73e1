#pragma once
// What the desktop device draws over the app: the ad network's screens, notices. Items are
// laid out in canvas units; an item that blocks takes every tap inside it, so nothing under it
// reaches the app.
#include <functional>
#include <string>
#include <vector>

#include "engine/color.hpp"
#include "engine/elements.hpp"
#include "engine/node.hpp"

namespace platform::render {

struct OverlayItem {
    engine::Rect rect;
    engine::Color fill{0, 0, 0, 0};  // alpha 0: no box
    float radius = 0;
    std::string text;
    engine::Color text_color{1, 1, 1, 1};
    int font_size = 40;
    bool bold = false;
    engine::Align align = engine::Align::Center;
    bool blocks = true;
    std::function<void()> on_tap;  // a button of the overlay
};

struct Overlay {
    std::vector<OverlayItem> items;
    bool modal = false;  // covers the whole app: no tap reaches it

    // Draws the same as `other` (tap actions aside): nothing to redraw.
    bool looks_like(const Overlay& other) const;
    // The topmost item with a tap action at `p`, or null.
    const OverlayItem* button_at(engine::Vec2 p) const;
    // True when a tap at `p` must not reach the app.
    bool blocks(engine::Vec2 p) const;
};

}  // namespace platform::render
