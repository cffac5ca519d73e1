#pragma once
// The desktop's system services: addresses open with the user's browser, through xdg-open.
#include "platform/posix/basic_system.hpp"

namespace platform::desktop {

class DesktopSystem : public posix::BasicSystem {
public:
    using BasicSystem::BasicSystem;
    void open_url(const std::string& url) override;
};

}  // namespace platform::desktop
