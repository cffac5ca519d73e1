/*
 * Finds the picture files a scene's active nodes name and decodes them in turn on one background
 * thread. Gathering the distinct paths comes first; the constructor then pairs each with a future
 * and starts the thread, and the caller collects results by path, waiting only until that one is
 * decoded. Surfaces belong to the caller once taken, and the destructor frees the rest.
 */
#include "platform/render/picture_prefetch.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/scene.hpp"
#include "platform/render/png_file.hpp"

namespace platform::render {
namespace fs = std::filesystem;

namespace {

void free_decoded(PicturePrefetch::Decoded& d) {
    if (d.full) SDL_FreeSurface(d.full);
    if (d.small) SDL_FreeSurface(d.small);
    d = {};
}

PicturePrefetch::Decoded decode(const std::string& path, int out_width, int out_height) {
    PicturePrefetch::Decoded d;
    d.full = decode_png_picture(path);
    if (!d.full) return d;
    d.opaque = opaque_picture(*d.full);
    if (out_width <= 0 || out_height <= 0) return d;
    // The size the renderer keeps of a picture covering the output (kept_for there).
    const float k = std::max(static_cast<float>(out_width) / static_cast<float>(d.full->w),
                             static_cast<float>(out_height) / static_cast<float>(d.full->h));
    // The larger ratio makes the copy cover the output both ways: 2000 x 1000 for an output of
    // 1000 x 400 gives max(0.5, 0.4) = 0.5, so a copy of 1000 x 500.
    if (k > 0.75f) return d;
    const int sw = std::max(1, static_cast<int>(std::ceil(static_cast<float>(d.full->w) * k)));
    const int sh = std::max(1, static_cast<int>(std::ceil(static_cast<float>(d.full->h) * k)));
    SDL_Surface* small = SDL_CreateRGBSurfaceWithFormat(0, sw, sh, 32, d.full->format->format);
    if (!small) return d;
    // Without blending, the scaling copies colour and alpha as they are; blended onto the new,
    // zeroed surface, translucent pixels would come out changed.
    SDL_SetSurfaceBlendMode(d.full, SDL_BLENDMODE_NONE);
    if (SDL_BlitScaled(d.full, nullptr, small, nullptr) == 0) d.small = small;
    else SDL_FreeSurface(small);
    SDL_SetSurfaceBlendMode(d.full, SDL_BLENDMODE_BLEND);  // as an RGBA surface is made
    return d;
}

}  // namespace

bool opaque_picture(const SDL_Surface& s) {
    if (s.format->format != SDL_PIXELFORMAT_RGBA32) return false;
    for (int y = 0; y < s.h; ++y) {
        // A row's pixels ANDed together as words: their alpha bytes stay 255 only if each is.
        const auto* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
        Uint32 all = ~Uint32{0};
        for (int x = 0; x < s.w; ++x) {
            Uint32 pixel;
            std::memcpy(&pixel, row + x * 4, 4);
            all &= pixel;
        }
        Uint8 bytes[4];
        std::memcpy(bytes, &all, 4);
        // Byte 3 is alpha in RGBA32 whatever the byte order; a single 254 among 255s leaves 254
        // here and ends the search.
        if (bytes[3] != 255) return false;
    }
    return true;
}

std::string locate_picture(const std::vector<std::string>& dirs, const std::string& name) {
    if (name.empty()) return {};
    const fs::path p(name);
    if (p.is_absolute()) return {};
    // Compares whole path components, so a name such as "a..b" still passes.
    for (const auto& part : p)
        if (part == "..") return {};
    for (const auto& d : dirs) {
        for (const std::string& candidate : {name, name + std::string(".png")}) {
            // With an error code, a missing or unreadable directory counts as not having the file
            // instead of throwing.
            std::error_code ec;
            if (fs::is_regular_file(fs::path(d) / candidate, ec)) return (fs::path(d) / candidate).string();
        }
    }
    return {};
}

PicturePrefetch::PicturePrefetch(std::vector<std::string> paths, int out_width, int out_height) {
    std::vector<std::promise<Decoded>> promises(paths.size());
    // Paths are copied and futures obtained here, before both vectors move into the thread, which
    // therefore never touches `m_pending`.
    for (std::size_t i = 0; i < paths.size(); ++i) m_pending.emplace_back(paths[i], promises[i].get_future());
    m_thread = std::thread([paths = std::move(paths), promises = std::move(promises), out_width, out_height]() mutable {
        for (std::size_t i = 0; i < paths.size(); ++i) promises[i].set_value(decode(paths[i], out_width, out_height));
        SDL_TLSCleanup();  // whatever SDL kept for this thread (an error said), as its own threads do
    });
}

PicturePrefetch::~PicturePrefetch() {
    // Waits for every decode, wanted or not; after it no `get` below can block.
    m_thread.join();
    for (auto& [path, f] : m_pending)
        if (f.valid()) {
            Decoded d = f.get();
            free_decoded(d);
        }
}

PicturePrefetch::Decoded PicturePrefetch::take(const std::string& path) {
    // `get` leaves the future invalid, which is how a second call for the same path finds nothing.
    for (auto& [p, f] : m_pending)
        if (p == path && f.valid()) return f.get();
    return {};
}

std::unique_ptr<PicturePrefetch> prefetch_pictures(engine::Scene* scene, const std::vector<std::string>& dirs,
                                                   int out_width, int out_height) {
    if (!scene) return nullptr;
    std::vector<std::string> paths;
    for (engine::Node* n : scene->nodes()) {
        if (!n->active_in_hierarchy()) continue;
        for (const std::string* name : {n->image() ? &n->image()->sprite() : nullptr,
                                        n->raw_image() ? &n->raw_image()->texture() : nullptr}) {
            if (!name || name->empty()) continue;
            std::string path = locate_picture(dirs, *name);
            // Different names can lead to one file ("a" and "a.png", say), so duplicates are
            // dropped by located path.
            if (!path.empty() && std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(std::move(path));
        }
    }
    if (paths.empty()) return nullptr;
    return std::make_unique<PicturePrefetch>(std::move(paths), out_width, out_height);
}

}  // namespace platform::render
