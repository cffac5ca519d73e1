#pragma once
// Pictures decoded ahead on a thread of their own, while the caller waits on something else
// (the window on the display), for the renderer to take by file path when it first draws them.
// The thread touches only its own copies of the paths and the surfaces it makes.
#include <SDL.h>

#include <future>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
class Scene;
}

namespace platform::render {

// Every pixel of an RGBA picture fully opaque (other formats are not looked into).
bool opaque_picture(const SDL_Surface& s);

// The picture file `name` stands for in the first of `dirs` that has it ("" when none has, or
// the name would reach outside them); said nowhere: the renderer says why when it draws.
std::string locate_picture(const std::vector<std::string>& dirs, const std::string& name);

class PicturePrefetch {
public:
    struct Decoded {
        SDL_Surface* full = nullptr;   // at its own size; null: not decoded here
        SDL_Surface* small = nullptr;  // a copy scaled down for the output (see below), or null
        bool opaque = false;           // of `full`
    };
    // Decodes `paths` (8-bit RGB and RGBA PNGs only; any other is left to the renderer). A
    // picture drawn over an output of `out_width` x `out_height` at under three quarters of its
    // size is also scaled down to what the renderer keeps of it (0 x 0: unknown, not scaled).
    PicturePrefetch(std::vector<std::string> paths, int out_width, int out_height);
    // Waits for the thread; frees what was not taken.
    ~PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;

    // The picture at `path`, waited for, now the caller's; nothing when it was not asked for,
    // already taken, or could not be decoded here.
    Decoded take(const std::string& path);

private:
    std::vector<std::pair<std::string, std::future<Decoded>>> m_pending;
    std::thread m_thread;
};

// The pictures of `scene`'s shown nodes (looked up in `dirs`), decoding for an output of that
// size (0 x 0: unknown); null when there is no scene or it has none to find.
std::unique_ptr<PicturePrefetch> prefetch_pictures(engine::Scene* scene, const std::vector<std::string>& dirs,
                                                   int out_width, int out_height);

}  // namespace platform::render
