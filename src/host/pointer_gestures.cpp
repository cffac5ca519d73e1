/*
 * Turns one pointer's down, move and up into taps, drags and scrolls on the runtime. A press
 * remembers where it began and weakly holds the button and the draggable node found there;
 * crossing the slop lets go of the button, and the release decides whether there was a tap. A move
 * or release with no press before it does nothing, and a press that began on a cover stays the
 * cover's until it ends.
 */
#include "host/pointer_gestures.hpp"

#include <cmath>

#include "engine/component.hpp"
#include "engine/runtime.hpp"

namespace automation {
namespace {

// Climbs from the node hit towards the root, so the nearest one with a drag handler wins.
engine::Node* drag_target(engine::Runtime& rt, engine::Vec2 p) {
    for (engine::Node* n = rt.raycast(p); n; n = n->parent())
        for (const auto& c : n->components())
            if (dynamic_cast<engine::DragHandler*>(c.get())) return n;
    return nullptr;
}

}  // namespace

PointerGestures::PointerGestures(engine::Runtime& runtime, std::function<bool(engine::Vec2)> covered,
                                 std::function<void(engine::Vec2, engine::Vec2)> release_on_cover)
    : m_rt(runtime), m_covered(std::move(covered)), m_release_on_cover(std::move(release_on_cover)) {}

void PointerGestures::down(engine::Vec2 p) {
    m_down_at = m_last = p;
    m_pointer_down = true;
    m_dragging = false;
    m_on_cover = m_covered(p);
    if (m_on_cover) return;
    if (engine::Node* b = m_rt.button_at(p); b && b->button()->interactable()) {
        b->button()->set_pressed(true);
        m_pressed = b->weak_from_this();
    }
    if (engine::Node* d = drag_target(m_rt, p)) m_drag = d->weak_from_this();
}

void PointerGestures::move(engine::Vec2 p) {
    if (!m_pointer_down || m_on_cover) return;
    auto drag = m_drag.lock();
    // Where nothing is dragged, a drag scrolls a canvas taller than the screen.
    if (!drag && m_rt.max_scroll() <= 0) return;
    if (!m_dragging && std::hypot(p.x - m_down_at.x, p.y - m_down_at.y) < kDragSlop) return;
    if (!m_dragging) {
        m_dragging = true;
        release_pressed();
        // The first step counts from the press, slop included: pressed at y 100 and first past the
        // slop at y 80, it moves by 20.
        m_last = m_down_at;
    }
    // Drag events count y up, as the screen design does; the canvas follows the finger.
    if (drag) m_rt.push_drag(*drag, p.x - m_last.x, m_last.y - p.y);
    else m_rt.scroll_by(m_last.y - p.y);
    m_last = p;
}

void PointerGestures::up(engine::Vec2 p) {
    if (!m_pointer_down) return;
    m_pointer_down = false;
    if (m_on_cover) {
        m_on_cover = false;
        m_release_on_cover(m_down_at, p);
        return;
    }
    // Locked before release_pressed, which clears the weak pointer the tap test still needs.
    auto pressed = m_pressed.lock();
    release_pressed();
    m_drag.reset();
    if (pressed && !m_dragging && m_rt.button_at(p) == pressed.get() && !m_covered(p)) m_rt.push_tap(*pressed);
    m_dragging = false;
}

void PointerGestures::wheel(float dy) {
    if (m_pointer_down) return;
    m_rt.scroll_by(dy * kWheelStep);
}

void PointerGestures::release_pressed() {
    if (auto n = m_pressed.lock(); n && n->button()) n->button()->set_pressed(false);
    m_pressed.reset();
}

}  // namespace automation
