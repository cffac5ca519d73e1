#pragma once
#include <string>

namespace platform {

struct Resolution {
    int width = 1080;
    int height = 1920;
};

// The device as the app sees it.
class System {
public:
    virtual ~System() = default;
    // As the platform reports it: "pt-BR", "es_MX.UTF-8", "ru"; "" when not identified.
    virtual std::string system_language() const = 0;
    // "android", "ios", "linux", "windows-editor", ...
    virtual std::string platform_name() const = 0;
    virtual std::string application_id() const = 0;
    virtual std::string persistent_data_dir() const = 0;
    virtual std::string assets_location() const = 0;
    virtual Resolution screen_resolution() const = 0;
    virtual void open_url(const std::string& url) = 0;
    // A short notice over whatever is on screen for `seconds`, the device's own (the phone's
    // toast): it stays up when the app changes screens.
    virtual void show_notice(const std::string& text, double seconds) = 0;
    // The user asked for less motion (the browser's prefers-reduced-motion): nothing moves on its own.
    virtual bool reduce_motion() const { return false; }
};

}  // namespace platform
