#include "platform/web/files/fetched_files.hpp"

#include <emscripten.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/web/browser.hpp"

namespace platform::web {
namespace {

struct Waiting {
    std::vector<std::function<void()>> thens;
    std::vector<FetchBytes> bytes;
};

std::map<std::string, Waiting>& waiting() {
    static std::map<std::string, Waiting> w;
    return w;
}

std::function<void()>& arrived_hook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

bool fetch_file(const std::string& path, std::function<void()> then, FetchBytes bytes, bool again) {
    auto& w = waiting();
    auto it = w.find(path);
    if (it == w.end()) {
        if (!packdeck_js_fetch_file(path.c_str(), again ? 1 : 0)) return false;
        it = w.emplace(path, Waiting{}).first;
    }
    it->second.thens.push_back(std::move(then));
    if (bytes) it->second.bytes.push_back(std::move(bytes));
    return true;
}

void on_file_arrived(std::function<void()> arrived) { arrived_hook() = std::move(arrived); }

}  // namespace platform::web

// The page's fetch of `path` has `done` of its `total` bytes.
extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_file_progress(const char* path, double done, double total) {
    auto& w = platform::web::waiting();
    auto it = w.find(path);
    if (it == w.end()) return;
    const auto bytes = it->second.bytes;  // a listener may ask for more files
    for (const auto& b : bytes) b(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total));
}

// The page's fetch of `path` has ended (the file is in place, or it could not be had).
extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_file_arrived(const char* path) {
    auto& w = platform::web::waiting();
    std::vector<std::function<void()>> thens;
    if (auto it = w.find(path); it != w.end()) {
        thens = std::move(it->second.thens);
        w.erase(it);
    }
    for (auto& then : thens)
        if (then) then();
    if (auto& hook = platform::web::arrived_hook()) hook();
}
