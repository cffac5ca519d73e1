#include "host/desktop/display_open.hpp"

#include <SDL.h>

#include <thread>

namespace automation {

std::string open_display_while(const std::function<void()>& meanwhile) {
    // SDL's error is kept for each thread: the opening thread's is read there.
    std::string error;
    std::thread display([&error] {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            if (error.empty()) error = "no reason given";
        }
        SDL_TLSCleanup();  // SDL's own threads let go of their error buffer; this one is not SDL's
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
