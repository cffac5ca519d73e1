#pragma once
// What the desktop device draws over the app at this moment, and the drawings of the whole
// device (app plus those screens) that the window and the screenshots share.
#include <cstdint>
#include <string>
#include <vector>

#include "host/pointer_gestures.hpp"
#include "platform/render/overlay.hpp"
#include "platform/render/screen_layout.hpp"

namespace platform::local_ads {
struct AdRect;
}

namespace automation {

class Host;
struct Options;

std::vector<platform::render::Overlay> device_overlays(Host& host);
// The same without the keyboard's focus ring: the ad network's screens, banners and the notice.
std::vector<platform::render::Overlay> device_screen_overlays(Host& host);

// Game time at which device_overlays will next look different on its own (a countdown's
// second, a video's progress, a notice going): +inf when nothing of it changes by itself.
double next_device_change(Host& host);

// How much of the canvas the screen shows, canvas units (the runtime's view, or the designed
// 1920): the device's screens keep to it, not to a canvas that scrolls under them.
float view_height(const Host& host);
// Canvas units at the bottom of the view that the device's banner covers (0: none).
float bottom_cover(Host& host);

// Between the ad network's screen pixels (a 9:16 screen) and canvas units on a screen of another
// shape: what sits in the network's lower half keeps to the bottom edge, the rest to the top.
engine::Rect network_to_canvas(const platform::local_ads::AdRect& r, int screen_width, int screen_height, float canvas_h);
engine::Vec2 canvas_to_network(engine::Vec2 p, int screen_width, int screen_height, float canvas_h);

// The shape a headless run draws its screenshots at: --window-width/-height when given (one of
// them: 9:16), else the designed 1080x1920.
platform::render::ScreenLayout headless_layout(const Options& options);

// Whether a press at `p` stays off the app: the app is covered there, or a device screen takes it.
bool device_blocks(Host& host, engine::Vec2 p);

// A press that began on the device's screens, released: the topmost button under `up` taps if
// the press also began on it.
void release_on_device(Host& host, engine::Vec2 down, engine::Vec2 up);

// The pointer rules of a surface that shows the device: presses the device covers go to its
// screens, and a release there sets `redraw`, as it may change what they show.
PointerGestures device_gestures(Host& host, bool& redraw);

// Where the device's notice is drawn (canvas units): at the top, clear of every screen's buttons
// and of the banner at the bottom.
inline constexpr engine::Rect kNoticeRect{90, 6, 900, 84};
std::vector<const platform::render::Overlay*> pointers(
    const std::vector<platform::render::Overlay>& overlays);

// Draws the current scene and the device's screens offscreen at the canvas size and writes
// a PNG to `path`. "" when written, else why not.
std::string write_screenshot(Host& host, const std::string& path);

// The same drawing as pixels (RGBA rows of the canvas width) into `rgba`, its memory reused, to
// be encoded elsewhere. "" when drawn, else why not.
std::string draw_screenshot(Host& host, std::vector<std::uint8_t>& rgba, int& width, int& height);

// When the window runs, a shot reads the window back instead (set by the window loop).
void set_window_shooter(std::string (*shooter)(const std::string& path));

}  // namespace automation
