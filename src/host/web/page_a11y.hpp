#pragma once
// The page's accessible layer: the accessibility tree (host/accessibility.hpp) sent to the
// page's script (platform/web/a11y.js), which mirrors it into elements over the canvas, and what
// those elements send back: a click, the focus, a turn of the figure.
#include <cstdint>
#include <functional>

#include "engine/node.hpp"

namespace automation {

class Host;

// The host whose tree the layer shows and whose buttons its clicks press; `woken` runs after
// the layer acted, so the loop takes the input at once.
void set_accessible_host(Host* host, std::function<void()> woken);

// Sends the tree when it changed since the last time, or when `layout` (a count of the page's
// refits) moved. `to_css` places a canvas rectangle in the page's CSS pixels: the inverse of the
// mapping the page's taps take.
void publish_accessibility(Host& host, const std::function<engine::Rect(const engine::Rect&)>& to_css,
                           std::uint64_t layout);

// The browser's prefers-reduced-motion.
bool page_reduces_motion();

}  // namespace automation
