/*
 * Compares overlays to spare a redraw and finds what a tap lands on. Later items count as on top,
 * so the button search runs backwards.
 */
#include "platform/render/overlay.hpp"

#include <algorithm>

namespace platform::render {

namespace {
// Leaves out `blocks` as well as `on_tap`, so two overlays that compare equal may still treat taps
// differently.
bool same_look(const OverlayItem& a, const OverlayItem& b) {
    return a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.w == b.rect.w && a.rect.h == b.rect.h &&
           a.fill == b.fill && a.radius == b.radius && a.text == b.text && a.text_color == b.text_color &&
           a.font_size == b.font_size && a.bold == b.bold && a.align == b.align;
}
}  // namespace

bool Overlay::looks_like(const Overlay& other) const {
    return modal == other.modal && std::equal(items.begin(), items.end(), other.items.begin(), other.items.end(), same_look);
}

// The pointer is into `items`: changing that vector can leave it dangling.
const OverlayItem* Overlay::button_at(engine::Vec2 p) const {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->on_tap && it->rect.contains(p)) return &*it;
    return nullptr;
}

bool Overlay::blocks(engine::Vec2 p) const {
    if (modal) return true;
    for (const auto& i : items)
        if (i.blocks && i.rect.contains(p)) return true;
    return false;
}

}  // namespace platform::render
