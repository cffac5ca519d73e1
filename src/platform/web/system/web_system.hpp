#pragma once
// The browser's system services: addresses open in a new tab.
#include "platform/posix/basic_system.hpp"

namespace platform::web {

class WebSystem : public posix::BasicSystem {
public:
    using BasicSystem::BasicSystem;
    void open_url(const std::string& url) override;
};

}  // namespace platform::web
