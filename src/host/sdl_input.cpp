/*
 * Sorts SDL events into gesture calls and back key calls, with pointer positions mapped to the
 * canvas first. Mouse and finger feed the same gestures object, and m_finger remembers which
 * finger owns the press from its down to its up. The result of handle tells the caller whether the
 * event is left for it, so pointer events that are ignored still return true.
 */
#include "host/sdl_input.hpp"

namespace automation {

engine::Vec2 SdlInput::finger_point(const SDL_TouchFingerEvent& f) const {
    const SDL_Point size = m_surface.window_size();
    // Halfway across a window 400 wide, f.x is 0.5 and the point is x 200.
    return m_surface.to_canvas(static_cast<int>(f.x * size.x), static_cast<int>(f.y * size.y));
}

bool SdlInput::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return true;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (e.button.button == SDL_BUTTON_LEFT) {
            const engine::Vec2 p = m_surface.to_canvas(e.button.x, e.button.y);
            if (down) m_gestures.down(p);
            else m_gestures.up(p);
        } else if (e.button.button == SDL_BUTTON_X1 && m_surface.mouse_back_button) {
            m_surface.back(down);
        }
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID && (e.motion.state & SDL_BUTTON_LMASK))
            m_gestures.move(m_surface.to_canvas(e.motion.x, e.motion.y));
        return true;
    case SDL_MOUSEWHEEL: {
        // Up the screen is a negative scroll; a system that flips the wheel says so.
        const float y = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.preciseY : e.wheel.preciseY;
        // One notch up gives y 1, so the gestures get -1 and scroll by -120 canvas units.
        m_gestures.wheel(-y);
        return true;
    }
    case SDL_FINGERDOWN:
        if (m_finger < 0) {
            m_finger = e.tfinger.fingerId;
            m_gestures.down(finger_point(e.tfinger));
        }
        return true;
    case SDL_FINGERMOTION:
        if (e.tfinger.fingerId == m_finger) m_gestures.move(finger_point(e.tfinger));
        return true;
    case SDL_FINGERUP:
        if (e.tfinger.fingerId == m_finger) {
            // Freed so that the next finger to land can start a press.
            m_finger = -1;
            m_gestures.up(finger_point(e.tfinger));
        }
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK) return false;
        // A held key sends its down event again and again; only the first goes on to back.
        if (e.type == SDL_KEYDOWN && e.key.repeat) return true;
        m_surface.back(e.type == SDL_KEYDOWN);
        return true;
    default: return false;
    }
}

}  // namespace automation
