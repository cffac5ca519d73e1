#pragma once
// One pointer's presses, moves and releases (canvas units) turned into the app's taps and drags,
// as a touch screen does: a press that moves less than the slop and is released on the button it
// began on taps it; one that moves further drags the draggable node under the press (elsewhere
// it scrolls a canvas taller than the screen) and taps nothing. A press where the device covers the app goes to the device's screens, never the app.
// No window system in here: the window feeds it points.
#include <functional>
#include <memory>

#include "engine/node.hpp"

namespace engine {
class Runtime;
}

namespace automation {

class PointerGestures {
public:
    // `covered`: the device takes a press at this point. `release_on_cover`: a press that began
    // on the device is released (where it began, where it ended).
    PointerGestures(engine::Runtime& runtime, std::function<bool(engine::Vec2)> covered,
                    std::function<void(engine::Vec2 down, engine::Vec2 up)> release_on_cover);

    // A pointer that moves this far (canvas units) stops being a tap and becomes a drag.
    static constexpr float kDragSlop = 14.0f;

    // Canvas units a wheel's notch scrolls.
    static constexpr float kWheelStep = 120.0f;

    void down(engine::Vec2 p);
    void move(engine::Vec2 p);
    void up(engine::Vec2 p);
    // A mouse wheel or a touchpad: `dy` notches, down positive.
    void wheel(float dy);

private:
    void release_pressed();

    engine::Runtime& m_rt;
    std::function<bool(engine::Vec2)> m_covered;
    std::function<void(engine::Vec2, engine::Vec2)> m_release_on_cover;
    bool m_pointer_down = false, m_on_cover = false, m_dragging = false;
    engine::Vec2 m_down_at, m_last;
    std::weak_ptr<engine::Node> m_pressed, m_drag;
};

}  // namespace automation
