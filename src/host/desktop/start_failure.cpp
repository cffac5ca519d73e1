// A start that failed, shown in the window the app would have opened.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/scene_loader.hpp"
#include "host/desktop/window.hpp"
#include "host/options.hpp"
#include "platform/posix/posix_io.hpp"
#include "platform/render/png_file.hpp"
#include "platform/render/renderer.hpp"

namespace automation {
namespace render = platform::render;

namespace {

// A start that failed, in the window it would have opened: the message on a plain screen until
// the user closes the window, taps or presses a key. A scripted run draws it once (and keeps a
// picture of it when --screenshots is given), then ends.
int show_start_failure_once(const std::string& message, const Options& options) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 2;
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    // SDL may settle for a driver that shows nothing. That counts as no window unless the
    // environment asked for a driver by name. Video stays open on this return; the caller's
    // SDL_Quit closes it.
    if ((driver == "offscreen" || driver == "dummy") && !SDL_getenv("SDL_VIDEODRIVER")) return 2;
    int w = options.window_width > 0 ? options.window_width : 540;
    // A width of 720 alone gives a height of 1280; with neither set the window is 540 by 960.
    int h = options.window_height > 0 ? options.window_height : w * 16 / 9;
    SDL_Window* window = SDL_CreateWindow("Packdeck", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(w, 90),
                                          std::max(h, 160), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return 2;
    SDL_Renderer* sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!sdl) {
        SDL_DestroyWindow(window);
        return 2;
    }
    try {
        // Lives inside the try block so that it is destroyed before SDL_DestroyRenderer below, on
        // the normal path and after an exception alike.
        render::Renderer renderer(sdl, {});
        // The message goes in as a JSON value, so dump escapes its quotes and line breaks. Text
        // that is not valid UTF-8 makes dump throw, which ends in the catch below.
        const nlohmann::json doc = {
            {"root",
             {{"name", "Canvas"},
              {"size", {1080, 1920}},
              {"image", {{"color", "#101A2A"}}},
              {"children",
               {{{"name", "Title"},
                 {"pos", {0, 560}},
                 {"size", {960, 140}},
                 {"text", {{"text", "The app cannot start"}, {"size", 64}, {"bold", true}, {"color", "#FFB4A8"}}}},
                {{"name", "Message"},
                 {"pos", {0, 240}},
                 {"size", {960, 500}},
                 {"text", {{"text", message}, {"size", 40}, {"color", "#FFFFFF"}, {"align", "left"}}}},
                {{"name", "Hint"},
                 {"pos", {0, -760}},
                 {"size", {960, 120}},
                 {"text", {{"text", "Close this window, tap or press a key to quit"}, {"size", 36}, {"color", "#B8C4D6"}}}}}}}}};
        auto scene = engine::SceneLoader::load_text(doc.dump(), "start failure");
        const auto draw = [&] {
            // The size is asked for at each drawing, so a redraw after a resize fits the new
            // output.
            int ow = 0, oh = 0;
            SDL_GetRendererOutputSize(sdl, &ow, &oh);
            renderer.fit(ow, oh);
            renderer.draw(scene.get(), {});
            SDL_RenderPresent(sdl);
        };
        draw();
        // A scripted run has nobody to close the window, so it never enters the event loop.
        if (!options.script.empty()) {
            if (!options.screenshots.empty()) {
                std::error_code ec;
                std::filesystem::create_directories(options.screenshots, ec);
                int ow = 0, oh = 0;
                SDL_GetRendererOutputSize(sdl, &ow, &oh);
                // Four bytes a pixel; the cast comes first so that the product is computed in
                // size_t, not int.
                std::vector<std::uint8_t> pixels(static_cast<std::size_t>(ow) * oh * 4);
                // A failed read only skips the picture; the exit status is the same.
                if (SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), ow * 4) == 0)
                    platform::posix::replace_file(
                        (std::filesystem::path(options.screenshots) / "start_failure.png").string(),
                        render::encode_png(pixels.data(), ow, oh, ow * 4, 0, render::Alpha::dropped));
            }
        } else {
            for (bool open = true; open;) {
                SDL_Event e;
                // A timeout just waits again; redrawing is left to window events such as an expose
                // or a resize.
                if (!SDL_WaitEventTimeout(&e, 1000)) continue;
                if (e.type == SDL_QUIT || e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONUP) open = false;
                else if (e.type == SDL_WINDOWEVENT) draw();
            }
        }
    } catch (const std::exception& e) {
        // The failure to draw goes to stderr, and the cleanup below still runs.
        std::fprintf(stderr, "packdeck: cannot show the message in a window: %s\n", e.what());
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 2;
}

}  // namespace

// The inner function has several early returns; calling SDL_Quit here covers them all, including
// those that leave the video subsystem open.
int show_start_failure(const std::string& message, const Options& options) {
    const int status = show_start_failure_once(message, options);
    SDL_Quit();
    return status;
}

}  // namespace automation
