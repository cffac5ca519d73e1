#include "host/web/page.hpp"

#include <SDL.h>
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>

#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "host/sdl_input.hpp"
#include "host/web/page_a11y.hpp"
#include "engine/changes.hpp"
#include "engine/log.hpp"
#include "platform/render/offscreen.hpp"
#include "platform/render/png_file.hpp"
#include "platform/web/ads/tcf_api.hpp"
#include "platform/web/browser.hpp"
#include "platform/web/files/fetched_files.hpp"
#include "platform/web/files/storage.hpp"

namespace automation {
namespace render = platform::render;

namespace {

// After input the loop runs at frame rate for a moment (a tap's results arrive over a few
// frames); an ad screen's countdown or a notice needs a tenth of a second.
constexpr double kActiveAfterInput = 0.5;  // wall seconds
constexpr double kShowingSleep = 0.1;
// Something due within a frame (a figure's next step) keeps the loop on the animation frames: a
// browser timer to wake it would cost a round trip each frame and come no sooner.
constexpr double kFrame = 1.0 / 60;

class Page {
public:
    explicit Page(Host& host)
        : m_host(host),
          m_gestures(device_gestures(host, m_dirty)),
          m_input(m_gestures, {[this](int x, int y) { return canvas_point(x, y); },
                               [this] {
                                   SDL_Point size{1, 1};
                                   SDL_GetWindowSize(m_window, &size.x, &size.y);
                                   return size;
                               },
                               [this](bool down) { m_host.back_key(down); }, false}) {}

    std::string open() {
        // Keys go to the page's accessible layer (Tab, Enter and Space on its buttons), not to SDL,
        // which would keep them from the browser: the canvas never takes the focus.
        SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("cannot draw in the page: ") + SDL_GetError();
        const int w = EM_ASM_INT({ return window.innerWidth; }), h = EM_ASM_INT({ return window.innerHeight; });
        // The window gives the canvas its size and its events. The app is drawn by SDL's own
        // renderer into memory and only the changed pixels are put on the canvas: a GPU's
        // drawing would be whole every frame, and without a GPU that costs the browser several
        // cores for a turning figure.
        m_window = SDL_CreateWindow("Packdeck", 0, 0, std::max(w, 90), std::max(h, 160),
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!m_window) return std::string("cannot draw in the page: ") + SDL_GetError();
        if (std::string why = refit(); !why.empty()) return why;
        SDL_AddEventWatch(&Page::on_event, this);
        // The big pictures come when first drawn: a drawing without one asks the page for it,
        // and its arrival draws the whole screen again.
        render::Renderer::set_fetch_missing([](const std::string& path) { return platform::web::fetch_file(path, {}); });
        platform::web::on_file_arrived([this] {
            if (m_screen) m_screen->renderer().file_arrived();
            m_dirty = true;
            wake();
        });
        // Every frame, the browser loop's and a script's alike, is drawn when it changed and
        // leaves storage kept.
        m_host.on_frame = [this] {
            pump();
            draw_if_changed();
            platform::web::flush_storage_if_changed();
            m_tcf.publish(m_host.ad_network());
            publish_accessibility(m_host, [this](const engine::Rect& r) { return css_rect(r); }, m_layout);
        };
        set_accessible_host(&m_host, [this] { input(); });
        return "";
    }

    // One turn of the browser's loop.
    void turn() {
        pump();
        if (m_back_up) {
            m_back_up = false;
            m_host.back_key(false);
        }
        m_host.step_frame();  // draws and keeps storage (on_frame)
        if (!busy()) sleep();
    }

    void back() {
        m_host.back_key(true);
        m_back_up = true;
        input();
    }

    std::string shoot(const std::string& path) {
        repaint();
        const SDL_Surface& s = m_screen->surface();
        // A browser has no folder for it: the page keeps the picture under its name.
        const auto png = render::encode_png(static_cast<const std::uint8_t*>(s.pixels), s.w, s.h, s.pitch, 0,
                                            render::Alpha::dropped);
        packdeck_js_shot(std::filesystem::path(path).stem().string().c_str(), png.data(), png.size());
        return "";
    }

    // The canvas shows the whole drawing again, now (its pixels were lost, or a shot).
    void repaint() {
        m_screen->renderer().forget_output();
        draw(device_overlays(m_host));
    }

    void wake() {
        if (m_sleeping) {
            m_sleeping = false;
            emscripten_resume_main_loop();
        }
    }

private:
    static int on_event(void* self, SDL_Event* e) {
        auto* page = static_cast<Page*>(self);
        if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP || e->type == SDL_MOUSEMOTION || e->type == SDL_MOUSEWHEEL ||
            e->type == SDL_KEYDOWN || e->type == SDL_KEYUP || e->type == SDL_FINGERDOWN || e->type == SDL_FINGERUP || e->type == SDL_FINGERMOTION ||
            e->type == SDL_WINDOWEVENT)
            page->input();
        return 0;
    }

    void input() {
        m_last_input = std::chrono::steady_clock::now();
        wake();
    }

    bool busy() const {
        const auto since = std::chrono::steady_clock::now() - m_last_input;
        return m_dirty || m_back_up || m_host.runtime().needs_every_frame() ||
               since < std::chrono::duration<double>(kActiveAfterInput);
    }

    // Nothing to do until the next timer of the app, the ad screens or a notice: the loop stops
    // and a browser timer (or an event) starts it again.
    void sleep() {
        engine::Runtime& rt = m_host.runtime();
        double wait = INFINITY;
        if (m_host.app_covered() || !m_host.notice().empty()) wait = kShowingSleep;
        const double due = rt.next_due_time();
        if (std::isfinite(due)) wait = std::min(wait, (due - rt.time()) / m_host.options().time_scale);
        if (wait <= kFrame) return;
        m_sleeping = true;
        emscripten_pause_main_loop();
        packdeck_js_wake_after(std::isfinite(wait) ? std::max(0, static_cast<int>(std::ceil(wait * 1000))) : -1);
    }

    // A canvas rectangle in the page's CSS pixels: the inverse of where a tap lands (canvas_point).
    engine::Rect css_rect(const engine::Rect& r) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(m_window, &ww, &wh);
        const engine::Vec2 a = canvas_point(0, 0), b = canvas_point(ww, wh);
        const float sx = b.x != a.x ? static_cast<float>(ww) / (b.x - a.x) : 1;
        const float sy = b.y != a.y ? static_cast<float>(wh) / (b.y - a.y) : 1;
        return {(r.x - a.x) * sx, (r.y - a.y) * sy, r.w * sx, r.h * sy};
    }

    // The drawing takes the canvas's pixel size (its CSS size times the device's pixel ratio,
    // so text stays crisp). "" when it could be made, else why not.
    std::string refit() {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(m_window, &w, &h);
        w = std::max(w, 1);
        h = std::max(h, 1);
        m_dirty = true;
        ++m_layout;  // the accessible layer is placed again
        if (!m_screen || m_screen->width() != w || m_screen->height() != h) {
            try {
                m_screen = std::make_unique<render::Offscreen>(w, h, m_host.image_dirs(), render::rgbx_format);
            } catch (const std::exception& e) {
                // A size that cannot be drawn keeps the last drawing.
                if (m_screen) m_screen->renderer().forget_output();
                return std::string("cannot draw in the page: ") + e.what();
            }
        }
        m_screen->renderer().forget_output();  // setting the canvas's size cleared it
        // The phone's safe areas (a notch, the gesture bar) in CSS pixels, as the page's CSS
        // knows them; the background goes under them, the app's content does not.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(m_window, &ww, &wh);
        const float ratio = static_cast<float>(w) / static_cast<float>(std::max(ww, 1));
        const render::SafeArea css{static_cast<float>(EM_ASM_DOUBLE({ return typeof packdeckSafeArea === "function" ? packdeckSafeArea(0) : 0; })),
                                   static_cast<float>(EM_ASM_DOUBLE({ return typeof packdeckSafeArea === "function" ? packdeckSafeArea(1) : 0; })),
                                   static_cast<float>(EM_ASM_DOUBLE({ return typeof packdeckSafeArea === "function" ? packdeckSafeArea(2) : 0; })),
                                   static_cast<float>(EM_ASM_DOUBLE({ return typeof packdeckSafeArea === "function" ? packdeckSafeArea(3) : 0; }))};
        m_screen->renderer().fit(w, h, ratio,
                                 {css.top * ratio, css.right * ratio, css.bottom * ratio, css.left * ratio});
        m_host.runtime().set_canvas_height(m_screen->renderer().layout().canvas_height,
                                          m_screen->renderer().layout().view_height);
        return "";
    }

    void pump() {
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
    }

    void draw_if_changed() {
        auto overlays = device_overlays(m_host);
        const bool same = std::equal(overlays.begin(), overlays.end(), m_drawn.begin(), m_drawn.end(),
                                     [](const render::Overlay& a, const render::Overlay& b) { return a.looks_like(b); });
        if (!m_dirty && engine::visual_revision() == m_revision && same) return;
        draw(std::move(overlays));
    }

    // What changed since the last drawing is drawn over it (a whole drawing when the canvas no
    // longer holds it), and only those pixels go to the canvas.
    void draw(std::vector<render::Overlay> overlays) {
        m_revision = engine::visual_revision();
        m_dirty = false;
        const SDL_Rect changed = m_screen->draw_changes(m_host.runtime().scene(), pointers(overlays));
        m_drawn = std::move(overlays);
        if (changed.w <= 0 || changed.h <= 0) return;
        const SDL_Surface& s = m_screen->surface();
        packdeck_js_present(s.pixels, s.pitch, s.h, changed.x, changed.y, changed.w, changed.h);
        // Counted for the figures (bench/web/figures.js): frames drawn, not frames run.
        EM_ASM(Module.packdeckDraws = (Module.packdeckDraws || 0) + 1);
    }

    engine::Vec2 canvas_point(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(m_window, &ww, &wh);
        return m_screen->renderer().to_canvas(static_cast<float>(x) * m_screen->width() / ww,
                                              static_cast<float>(y) * m_screen->height() / wh);
    }

    // The device's input first (touch and mouse drive the same gestures); the rest is the page's.
    void handle(const SDL_Event& e) {
        if (m_input.handle(e)) return;
        switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
                if (std::string why = refit(); !why.empty()) engine::log_error(why);
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) m_dirty = true;
            break;
        default: break;
        }
    }

    Host& m_host;
    SDL_Window* m_window = nullptr;
    std::unique_ptr<render::Offscreen> m_screen;  // the drawing the canvas shows
    bool m_dirty = true, m_sleeping = false, m_back_up = false;
    std::uint64_t m_revision = 0;
    std::uint64_t m_layout = 0;  // refits so far
    std::vector<render::Overlay> m_drawn;
    std::chrono::steady_clock::time_point m_last_input = std::chrono::steady_clock::now();
    PointerGestures m_gestures;
    SdlInput m_input;
    platform::web::TcfPublisher m_tcf;
};

Page* g_page = nullptr;

std::string shoot_page(const std::string& path) { return g_page ? g_page->shoot(path) : "no page"; }

}  // namespace

std::string start_page(Host& host) {
    static std::unique_ptr<Page> page;
    page = std::make_unique<Page>(host);
    if (std::string why = page->open(); !why.empty()) return why;
    g_page = page.get();
    set_window_shooter(&shoot_page);
    emscripten_set_main_loop([] { g_page->turn(); }, 0, 0);
    return "";
}

void page_back() {
    if (g_page) g_page->back();
}

void page_wake() {
    if (g_page) g_page->wake();
}

}  // namespace automation

extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_wake() { automation::page_wake(); }

// The browser lost the canvas's pixels and gave it back blank.
extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_repaint() {
    if (automation::g_page) automation::g_page->repaint();
}
