#include "platform/desktop/system/desktop_system.hpp"

#include "engine/log.hpp"
#include "platform/desktop/system/spawn.hpp"

namespace platform::desktop {

void DesktopSystem::open_url(const std::string& url) {
    if (!take_url(url)) return;
    if (!settings().launch_programs) {
        engine::log_info("Open URL: " + url);
        return;
    }
    std::string error;
    if (!spawn_detached({"xdg-open", url}, error)) engine::log_info("Cannot open " + url + ": " + error);
}

}  // namespace platform::desktop
