#include "platform/web/files/storage.hpp"

#include <emscripten.h>

#include "platform/web/browser.hpp"

namespace platform::web {
namespace {
std::function<void(const std::string&)> g_on_failure, g_on_change;
}  // namespace

void mount_storage(const std::string& dir, const std::vector<std::string>& kept, void (*done)(int ok)) {
    std::string names;
    for (const auto& name : kept) names += (names.empty() ? "" : ",") + name;
    packdeck_js_mount_storage(dir.c_str(), names.c_str(), done);
}

void flush_storage_if_changed() { packdeck_js_flush_storage(); }

void set_storage_failure_handler(std::function<void(const std::string&)> on_failure) {
    g_on_failure = std::move(on_failure);
}

void set_storage_change_handler(std::function<void(const std::string&)> on_change) {
    g_on_change = std::move(on_change);
}

}  // namespace platform::web

extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_storage_failed(const char* why) {
    if (platform::web::g_on_failure) platform::web::g_on_failure(why ? why : "");
}

extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_storage_changed(const char* name) {
    if (platform::web::g_on_change) platform::web::g_on_change(name ? name : "");
}
