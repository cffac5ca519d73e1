// The app in a real window: pointer and keys in, the scene and the device's screens out,
// drawn only when something visible changed, sleeping until the next event or timer between.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <vector>

#include "host/accessibility.hpp"
#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "host/sdl_input.hpp"
#include "automation/script.hpp"
#include "host/desktop/display_open.hpp"
#include "host/desktop/window.hpp"
#include "engine/changes.hpp"
#include "engine/log.hpp"
#include "engine/scene_loader.hpp"
#include "platform/posix/posix_io.hpp"
#include "platform/render/png_file.hpp"
#include "platform/render/renderer.hpp"
#include "profile/app_profile.hpp"

namespace automation {
namespace render = platform::render;

namespace {

// A GPU driver has a render node; without one, GL would be a software rasteriser.
bool gpu_present() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}


// Why there is no display to open a window on: none named, or the one named out of reach.
std::string no_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v)
            return std::string("the display ") + name + "=" + v + " cannot be reached";
    return "there is no display (DISPLAY is not set)";
}

// Between frames the loop sleeps until the next event, the next due time of the app (its timers,
// delayed tasks) or of the device's screens (a countdown, a notice), or until a task is posted
// from another thread (an asset read): nothing wakes it for nothing. Only while a frame must
// run (a wait tested every frame, input to handle) does it step at the frame rate.
constexpr double active_sleep = 1.0 / 60.0;
// The window rests (Renderer::rest) before a sleep of more than `rest_after` seconds ahead, once
// nothing has been drawn for `rest_quiet` seconds.
constexpr double rest_after = 5.0;
constexpr double rest_quiet = 1.0;

// The keyboard's keys of the focus road: Tab and Shift+Tab, Enter and Space, the arrows.
std::optional<NavKey> nav_key(const SDL_Keysym& k) {
    switch (k.sym) {
    case SDLK_TAB: return (k.mod & KMOD_SHIFT) ? NavKey::ShiftTab : NavKey::Tab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return NavKey::Enter;
    case SDLK_SPACE: return NavKey::Space;
    case SDLK_LEFT: return NavKey::Left;
    case SDLK_RIGHT: return NavKey::Right;
    case SDLK_UP: return NavKey::Up;
    case SDLK_DOWN: return NavKey::Down;
    default: return std::nullopt;
    }
}

// Whether two drawings of the device's screens look the same (their tap actions aside).
bool same_look(const std::vector<render::Overlay>& a, const std::vector<render::Overlay>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const render::Overlay& x, const render::Overlay& y) { return x.looks_like(y); });
}

class Window {
public:
    explicit Window(Host& host)
        : m_host(host),
          m_gestures(device_gestures(host, m_dirty)),
          m_input(m_gestures, {[this](int x, int y) { return canvas_point(x, y); },
                               [this] {
                                   SDL_Point size{1, 1};
                                   SDL_GetWindowSize(m_window, &size.x, &size.y);
                                   return size;
                               },
                               [this](bool down) { back(down); }, true}) {}
    ~Window() {
        m_host.runtime().queue().set_wake(nullptr);
        m_renderer.reset();
        if (m_sdl) SDL_DestroyRenderer(m_sdl);
        if (m_window) SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // "" when the window is up, else why not.
    std::string open() {
        constexpr const char* instead = "; run with --headless --script, or under xvfb-run";
        // The text libraries load on another core while the display answers SDL, and the first
        // scene's pictures decode on a third (scaled for the window when the options size it).
        const int gw = m_host.options().window_width, gh = m_host.options().window_height;
        const bool sized = gw > 0 || gh > 0;
        auto ahead = render::prefetch_pictures(m_host.runtime().scene(), m_host.image_dirs(),
                                               sized ? std::max(gw > 0 ? gw : gh * 9 / 16, 90) : 0,
                                               sized ? std::max(gh > 0 ? gh : gw * 16 / 9, 160) : 0);
        std::jthread fonts([] { render::Fonts::start_library(); });
        // Meanwhile every scene is built once to check it: a bad one ends the start (StartupError)
        // before anything is drawn.
        if (const std::string why = open_display_while([this] { m_host.check_scenes(); }); !why.empty())
            return "cannot open a window: " + no_display() + " (" + why + ")" + instead;
        // Without a display SDL falls back to drawing nowhere; that is no window.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER"))
            return "cannot open a window: " + no_display() + instead;
        int w = m_host.options().window_width, h = m_host.options().window_height;
        if (w <= 0 && h <= 0) {
            SDL_Rect usable{0, 0, 540, 960};
            SDL_GetDisplayUsableBounds(0, &usable);
            h = static_cast<int>(usable.h * 0.92);
            w = h * 9 / 16;
            if (w > usable.w * 0.92) {
                w = static_cast<int>(usable.w * 0.92);
                h = w * 16 / 9;
            }
        } else if (w <= 0) {
            w = h * 9 / 16;
        } else if (h <= 0) {
            h = w * 16 / 9;
        }
        // The app's own name, as its icon on the phone would show it.
        std::string title = AppProfile::AppName1 + " " + AppProfile::AppName2;
        if (title == " ") title = "Packdeck";
        if (!gpu_present()) {
            // A software GL would cost a rasteriser thread per core and ~90 MB of driver for a
            // 2D app; SDL's own software renderer draws straight into the window instead.
            SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        }
        m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(w, 90),
                                    std::max(h, 160), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) return std::string("cannot open a window: ") + SDL_GetError();
        m_sdl = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
        if (!m_sdl) m_sdl = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
        if (!m_sdl) return std::string("cannot draw in the window: ") + SDL_GetError();
        fonts.join();
        try {
            m_renderer = std::make_unique<render::Renderer>(m_sdl, m_host.image_dirs());
            m_renderer->take_prefetched(std::move(ahead));
        } catch (const std::exception& e) {
            return e.what();
        }
        // SDL's own renderer draws into the window's pixels, which last from one frame to the
        // next: a frame redraws only what changed and shows only that. A GPU's back buffer does
        // not last, so there every frame is drawn whole.
        SDL_RendererInfo info{};
        m_keeps_pixels = SDL_GetRendererInfo(m_sdl, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
        m_renderer->set_output_format(SDL_GetWindowPixelFormat(m_window));
        refit();
        // A task posted from another thread wakes the loop (the event itself means nothing more).
        m_host.runtime().queue().set_wake([] {
            SDL_Event wake{};
            wake.type = SDL_USEREVENT;
            SDL_PushEvent(&wake);
        });
        return "";
    }

    // Until the window is closed.
    int run() {
        while (m_running) {
            wait_for_events();
            m_host.step_frame();
            draw_if_changed();
        }
        return 0;
    }

    // A script drives the run: each stepped frame is drawn and the window's events are taken.
    int run_script(const std::string& path) {
        m_host.on_frame = [this] {
            pump();
            draw_if_changed();
        };
        m_host.tap_driver = [this](engine::Node& button) { click(button); };
        m_host.drag_driver = [this](engine::Node& node, float dx, float dy) { swipe(node, dx, dy); };
        const auto result = automation::run_script(m_host, path);
        m_host.on_frame = nullptr;
        m_host.tap_driver = nullptr;
        m_host.drag_driver = nullptr;
        if (result.exit_code != 0) std::fprintf(stderr, "%s\n", result.message.c_str());
        return result.exit_code;
    }

    // Reads the window back into a PNG.
    std::string shoot(const std::string& path) {
        draw();
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_sdl, &w, &h);
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return SDL_GetError();
        std::string error;
        if (SDL_RenderReadPixels(m_sdl, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0)
            error = std::string("cannot read the window: ") + SDL_GetError();
        else
            error = platform::posix::replace_file(
                path, platform::render::encode_png(static_cast<const std::uint8_t*>(s->pixels), w, h, s->pitch, 0,
                                                                render::Alpha::dropped));
        SDL_FreeSurface(s);
        return error;
    }

private:
    void refit() {
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(m_sdl, &w, &h);
        int ww = 1, wh = 1;
        SDL_GetWindowSize(m_window, &ww, &wh);
        m_renderer->fit(w, h, static_cast<float>(w) / static_cast<float>(std::max(ww, 1)));
        m_host.runtime().set_canvas_height(m_renderer->layout().canvas_height, m_renderer->layout().view_height);
        m_renderer->forget_output();
        m_dirty = true;
    }

    void wait_for_events() {
        engine::Runtime& rt = m_host.runtime();
        double wait = std::numeric_limits<double>::infinity();
        if (rt.needs_every_frame() || m_dirty) {
            wait = active_sleep;
        } else {
            const double due = std::min(rt.next_due_time(), next_device_change(m_host));
            if (std::isfinite(due)) wait = (due - rt.time()) / m_host.options().time_scale;
        }
        SDL_Event e;
        // Before a long sleep (the menu at rest; not a countdown's second), once the drawing has
        // been left alone a while (not between the taps of a burst, nor after each of a run of
        // exposes), the renderer lets go of what only speeds up the next change. That moment is
        // waited for first, with no frame stepped at it.
        if (m_drawn_since_rest && wait > rest_after) {
            const double quiet = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_last_drawn).count();
            if (quiet < rest_quiet) {
                const double first = rest_quiet - quiet;
                if (SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(first * 1000)))) {
                    handle(e);
                    pump();
                    return;
                }
                wait -= first;
            }
            m_renderer->rest();
            m_drawn_since_rest = false;
        }
        // -1: until an event. Past about 24 days the milliseconds would overflow; as good as for ever.
        const int ms = wait < 2e6 ? std::max(0, static_cast<int>(std::ceil(wait * 1000))) : -1;
        if (SDL_WaitEventTimeout(&e, ms)) {
            handle(e);
            pump();
        }
    }

    void drawn() {
        ++m_draws;
        m_last_drawn = std::chrono::steady_clock::now();
        m_drawn_since_rest = true;
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    void draw_if_changed() {
        auto overlays = device_overlays(m_host);
        if (!m_dirty && engine::visual_revision() == m_revision && same_look(overlays, m_drawn)) return;
        if (!m_keeps_pixels) {
            draw(std::move(overlays));
            return;
        }
        m_revision = engine::visual_revision();
        m_dirty = false;
        const SDL_Rect changed = m_renderer->draw_changes(m_host.runtime().scene(), pointers(overlays));
        m_drawn = std::move(overlays);
        if (changed.w <= 0 || changed.h <= 0) return;
        SDL_RenderFlush(m_sdl);
        SDL_UpdateWindowSurfaceRects(m_window, &changed, 1);
        drawn();
    }

    void draw() { draw(device_overlays(m_host)); }
    void draw(std::vector<render::Overlay> overlays) {
        m_revision = engine::visual_revision();
        m_dirty = false;
        m_renderer->draw(m_host.runtime().scene(), pointers(overlays));
        SDL_RenderPresent(m_sdl);
        m_drawn = std::move(overlays);
        drawn();
    }

    // Window points to canvas units (the output may have more pixels than points).
    engine::Vec2 canvas_point(int x, int y) const {
        int ww = 1, wh = 1, ow = 1, oh = 1;
        SDL_GetWindowSize(m_window, &ww, &wh);
        SDL_GetRendererOutputSize(m_sdl, &ow, &oh);
        return m_renderer->to_canvas(static_cast<float>(x) * ow / ww, static_cast<float>(y) * oh / wh);
    }

    void back(bool down) { m_host.back_key(down); }

    void handle(const SDL_Event& e) {
        if (m_input.handle(e)) return;
        switch (e.type) {
        case SDL_QUIT: m_running = false; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) refit();
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                m_renderer->forget_output();
                m_dirty = true;
            }
            break;
        case SDL_KEYDOWN:
            // Held, the arrows and Tab repeat (an arrow keeps turning the figure); Enter and Space
            // act once (the back key is the input mapping's).
            if (const auto nav = nav_key(e.key.keysym)) {
                if (!e.key.repeat || (*nav != NavKey::Enter && *nav != NavKey::Space)) press_nav_key(m_host, *nav);
                m_dirty = true;
                break;
            }
            if (!e.key.repeat && e.key.keysym.sym == SDLK_F12) screenshot_key();
            break;
        default: break;
        }
    }

    void screenshot_key() {
        const std::string& dir = m_host.options().screenshots;
        if (dir.empty()) {
            engine::log_info("F12 writes a screenshot when --screenshots DIR is given");
            return;
        }
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string path =
            (std::filesystem::path(dir) / ("window-" + std::to_string(++m_key_shots) + ".png")).string();
        const std::string why = shoot(path);
        engine::log_info(why.empty() ? "Screenshot " + path : why);
    }

    // Window points of a canvas point.
    std::pair<int, int> window_point(engine::Vec2 c) const {
        int ow = 1, oh = 1, ww = 1, wh = 1;
        SDL_GetRendererOutputSize(m_sdl, &ow, &oh);
        SDL_GetWindowSize(m_window, &ww, &wh);
        const float s = m_renderer->scale();
        const engine::Vec2 origin = m_renderer->to_canvas(0, 0);
        return {static_cast<int>((c.x - origin.x) * s * ww / ow), static_cast<int>((c.y - origin.y) * s * wh / oh)};
    }

    void push_button(Uint32 type, std::pair<int, int> at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.windowID = SDL_GetWindowID(m_window);
        e.button.x = at.first;
        e.button.y = at.second;
        SDL_PushEvent(&e);
    }

    // A scripted tap as a real pointer press and release at the button's centre.
    void click(engine::Node& button) {
        const engine::Rect r = button.world_rect();
        const auto at = window_point({r.x + r.w / 2, r.y + r.h / 2});
        push_button(SDL_MOUSEBUTTONDOWN, at);
        push_button(SDL_MOUSEBUTTONUP, at);
        pump();
    }

    // A scripted drag as a press at the node's centre, one move by (dx, dy up), a release.
    void swipe(engine::Node& node, float dx, float dy) {
        const engine::Rect r = node.world_rect();
        const engine::Vec2 from{r.x + r.w / 2, r.y + r.h / 2};
        const auto a = window_point(from);
        const auto b = window_point({from.x + dx, from.y - dy});
        push_button(SDL_MOUSEBUTTONDOWN, a);
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(m_window);
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = b.first;
        e.motion.y = b.second;
        e.motion.xrel = b.first - a.first;
        e.motion.yrel = b.second - a.second;
        SDL_PushEvent(&e);
        push_button(SDL_MOUSEBUTTONUP, b);
        pump();
    }

    Host& m_host;
    SDL_Window* m_window = nullptr;
    SDL_Renderer* m_sdl = nullptr;
    std::unique_ptr<render::Renderer> m_renderer;
    bool m_running = true;
    bool m_dirty = true;
    bool m_keeps_pixels = false;  // the output holds the last frame (SDL's own renderer)
    std::uint64_t m_revision = 0;
    std::vector<render::Overlay> m_drawn;  // the device's screens as last drawn
    long m_draws = 0;
    std::chrono::steady_clock::time_point m_last_drawn{};
    bool m_drawn_since_rest = false;  // the renderer holds what a rest lets go of
    int m_key_shots = 0;
    PointerGestures m_gestures;
    SdlInput m_input;
};

Window* g_window = nullptr;

std::string shoot_window(const std::string& path) { return g_window ? g_window->shoot(path) : "no window"; }

int run_window_once(Host& host) {
    Window window(host);
    if (const std::string why = window.open(); !why.empty()) {
        std::fprintf(stderr, "packdeck: %s\n", why.c_str());
        return 2;
    }
    g_window = &window;
    set_window_shooter(&shoot_window);
    const int status = host.options().script.empty() ? window.run() : window.run_script(host.options().script);
    set_window_shooter(nullptr);
    g_window = nullptr;
    return status;
}

}  // namespace

int run_window(Host& host) {
    const int status = run_window_once(host);
    SDL_Quit();  // also lets go of the desktop bus connection SDL opened
    return status;
}

}  // namespace automation
