// SDL's events as the device's input, as the window and the page both take them: a touch is one
// press however SDL also reports it, one finger drives, and the back key comes from the keys (and,
// where asked, the mouse's back button).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "host/sdl_input.hpp"
#include "support/test_runtime.hpp"

namespace {

// Counts presses of the scene's button. The scene creates the component from its type name, so the
// count is static to let the test read it without holding the instance, and it has to be cleared
// before each case.
struct InputProbe : engine::Component {
    static inline int taps = 0;
    void Tap() { ++taps; }
    static void describe(engine::TypeBuilder<InputProbe>& t) { t.op("Tap", &InputProbe::Tap); }
};
ENGINE_COMPONENT(InputProbe);

// The window is 540x960 points over the 1080x1920 canvas; the button fills its middle.
constexpr int kWidth = 540, kHeight = 960;

// A press or release at the window's middle, 270,480 in points, which becomes 540,960 on the
// canvas. The SDL_TOUCH_MOUSEID mark is how SDL labels a mouse event it made from a touch.
SDL_Event mouse(Uint32 type, Uint8 button, bool from_touch = false) {
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.which = from_touch ? SDL_TOUCH_MOUSEID : 0;
    e.button.x = kWidth / 2;
    e.button.y = kHeight / 2;
    return e;
}
// Finger positions are fractions of the window, not points: x 0.5 is 270 points and canvas x 540,
// on the button, while 0.95 is 513 points and canvas x 1026, past its right edge at 740.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x = 0.5f) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = 0.5f;
    return e;
}
SDL_Event key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

TEST(SdlInput, TouchMouseAndKeysBecomeTheDevicesTapsAndBackKey) {
    struct Case {
        const char* what;
        bool mouse_back_button;
        std::vector<SDL_Event> events;
        int taps;
        // One entry for each call of the back callback, in order: true for a press, false for a
        // release.
        std::vector<bool> backs;
        int not_taken;  // events left to the surface
    };
    // In the second-finger case finger 8 lifts at canvas x 972, off the button. Had it ended
    // finger 7's press, there would be no tap, so the expected count of one shows that the two are
    // kept apart.
    const Case cases[] = {
        {"a click taps", false, {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)}, 1, {}, 0},
        {"a touch taps once, whatever mouse events SDL makes of it", false,
         {finger(SDL_FINGERDOWN, 7), mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, true),
          finger(SDL_FINGERUP, 7), mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, true)},
         1, {}, 0},
        {"a second finger is ignored", false,
         {finger(SDL_FINGERDOWN, 7), finger(SDL_FINGERDOWN, 8, 0.9f), finger(SDL_FINGERUP, 8, 0.9f),
          finger(SDL_FINGERUP, 7)},
         1, {}, 0},
        {"a finger that leaves the button taps nothing", false,
         {finger(SDL_FINGERDOWN, 7), finger(SDL_FINGERMOTION, 7, 0.95f), finger(SDL_FINGERUP, 7, 0.95f)}, 0, {}, 0},
        {"Escape and the Android back key, repeats left out", false,
         {key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYDOWN, SDLK_ESCAPE, true), key(SDL_KEYUP, SDLK_ESCAPE),
          key(SDL_KEYDOWN, SDLK_AC_BACK), key(SDL_KEYUP, SDLK_AC_BACK)},
         0, {true, false, true, false}, 0},
        {"the mouse's back button where the surface asks for it", true,
         {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1)}, 0, {true, false}, 0},
        {"and not where the browser takes it as its own Back", false,
         {mouse(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1), mouse(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1)}, 0, {}, 0},
        {"other keys are the surface's own", false, {key(SDL_KEYDOWN, SDLK_F12), key(SDL_KEYUP, SDLK_F12)}, 0, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TestRuntime t;
        t.load_scene_json(R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
            {"name": "Probe", "components": [{"type": "InputProbe"}]},
            {"name": "Button", "size": [400, 400],
             "button": {"on_click": [{"call": "InputProbe.Tap", "target": "Canvas/Probe"}]}}]}})");
        automation::PointerGestures gestures(t.rt, [](engine::Vec2) { return false; }, [](engine::Vec2, engine::Vec2) {});
        std::vector<bool> backs;
        // The first callback turns window points into canvas units, the second gives the window
        // size that finger fractions are scaled by, and the third receives the back key's state.
        automation::SdlInput input(
            gestures, {[](int x, int y) { return engine::Vec2{x * 2.0f, y * 2.0f}; },
                       [] { return SDL_Point{kWidth, kHeight}; }, [&](bool down) { backs.push_back(down); },
                       c.mouse_back_button});
        InputProbe::taps = 0;
        int not_taken = 0;
        // An event can be taken and still have no effect: the mouse copies of a touch, and the
        // back button when it is not asked for, add nothing here.
        for (const SDL_Event& e : c.events) not_taken += !input.handle(e);
        // Taps are read only after a step, so one held for the runtime's next frame still counts.
        t.step();
        EXPECT_EQ(InputProbe::taps, c.taps);
        EXPECT_EQ(backs, c.backs);
        EXPECT_EQ(not_taken, c.not_taken);
    }
}

}  // namespace
