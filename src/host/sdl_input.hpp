#pragma once
// SDL's pointer, touch and key events as the device's input, for the window and the page alike:
// the left mouse button and one finger drive the pointer gestures (the mouse events SDL makes
// from touches are left out, so a touch is one press; a second finger is ignored), the wheel
// scrolls a canvas taller than the screen, and Escape
// and the Android back key are the back key. Each surface says how its points map to the
// canvas; events this mapping does not take are the surface's own (closing, resizing, F12).
#include <SDL.h>

#include <functional>

#include "host/pointer_gestures.hpp"

namespace automation {

class SdlInput {
public:
    struct Surface {
        std::function<engine::Vec2(int x, int y)> to_canvas;  // a point of the window, in the canvas
        std::function<SDL_Point()> window_size;  // fingers come in fractions of it
        std::function<void(bool down)> back;
        // The mouse's back button as the back key; a browser turns it into its own Back instead.
        bool mouse_back_button = false;
    };
    SdlInput(PointerGestures& gestures, Surface surface) : m_gestures(gestures), m_surface(std::move(surface)) {}

    // True when the event was the device's input (taken, or left out on purpose).
    bool handle(const SDL_Event& e);

private:
    engine::Vec2 finger_point(const SDL_TouchFingerEvent& f) const;

    PointerGestures& m_gestures;
    Surface m_surface;
    SDL_FingerID m_finger = -1;  // the finger that drives the gestures, -1: none
};

}  // namespace automation
