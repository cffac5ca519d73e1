#include "platform/web/system/web_system.hpp"

#include "engine/log.hpp"
#include "platform/web/browser.hpp"

namespace platform::web {

void WebSystem::open_url(const std::string& url) {
    if (!take_url(url)) return;
    engine::log_info("Open URL: " + url);
    packdeck_js_open_url(url.c_str());
}

}  // namespace platform::web
