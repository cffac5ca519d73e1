#include "platform/web/files/fetched_files.hpp"

#include <emscripten.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/web/browser.hpp"

namespace platform::web {
namespace {

std::map<std::string, std::vector<std::function<void()>>>& waiting() {
    static std::map<std::string, std::vector<std::function<void()>>> w;
    return w;
}

std::function<void()>& arrived_hook() {
    static std::function<void()> hook;
    return hook;
}

}  // namespace

bool fetch_file(const std::string& path, std::function<void()> then) {
    auto& w = waiting();
    if (auto it = w.find(path); it != w.end()) {
        it->second.push_back(std::move(then));
        return true;
    }
    if (!packdeck_js_fetch_file(path.c_str())) return false;
    w[path].push_back(std::move(then));
    return true;
}

void on_file_arrived(std::function<void()> arrived) { arrived_hook() = std::move(arrived); }

}  // namespace platform::web

// The page's fetch of `path` has ended (the file is in place, or it could not be had).
extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_file_arrived(const char* path) {
    auto& w = platform::web::waiting();
    std::vector<std::function<void()>> thens;
    if (auto it = w.find(path); it != w.end()) {
        thens = std::move(it->second);
        w.erase(it);
    }
    for (auto& then : thens)
        if (then) then();
    if (auto& hook = platform::web::arrived_hook()) hook();
}
