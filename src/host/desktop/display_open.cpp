#include "host/desktop/display_open.hpp"

#include <SDL.h>

#include <thread>

namespace automation {

std::string open_display_while(const std::function<void()>& meanwhile) {
    // SDL's error is kept for each thread: the opening thread's is read there.
    std::string error;
    std::thread display([&error] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return;
        error = SDL_GetError();
        if (error.empty()) error = "no reason given";
    });
    try {
        meanwhile();
    } catch (...) {
        display.join();
        throw;
    }
    display.join();
    return error;
}

}  // namespace automation
