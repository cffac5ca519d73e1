#pragma once
// The system services both backends share: the settings a run starts with, private storage made
// on first use (0700), notices, and the record of the addresses asked to open. Each backend
// opens an address its own way.
#include <functional>
#include <string>
#include <vector>

#include "platform/system.hpp"

namespace platform::posix {

struct SystemSettings {
    std::string language;      // --lang; empty: from the environment
    std::string platform = "android";
    std::string application_id;
    std::string data_dir;      // --data-dir; empty: $XDG_DATA_HOME/<application id>
    std::string assets_dir;
    Resolution resolution;
    bool reduce_motion = false;  // --reduce-motion, or the browser's preference
    bool launch_programs = true;  // false in headless runs: URLs are recorded, not opened
    // Draws a notice over the app (the window's overlay); none: notices are only logged.
    std::function<void(const std::string& text, double seconds)> on_notice;
};

// The system language from the environment: LANGUAGE, LC_ALL, LC_MESSAGES, LANG in that order;
// "C", "POSIX" or nothing is not identified ("").
std::string language_from_environment();

class BasicSystem : public System {
public:
    explicit BasicSystem(SystemSettings settings);  // creates the data directory (0700)
    std::string system_language() const override { return m_settings.language; }
    std::string platform_name() const override { return m_settings.platform; }
    std::string application_id() const override { return m_settings.application_id; }
    std::string persistent_data_dir() const override { return m_settings.data_dir; }
    std::string assets_location() const override { return m_settings.assets_dir; }
    Resolution screen_resolution() const override { return m_settings.resolution; }
    void show_notice(const std::string& text, double seconds) override;
    bool reduce_motion() const override { return m_settings.reduce_motion; }

    void set_resolution(Resolution r) { m_settings.resolution = r; }
    const std::vector<std::string>& opened_urls() const { return m_urls; }

protected:
    // Records an address asked to open; false (said in the log) when it is no web address, which
    // nothing on this device opens.
    bool take_url(const std::string& url);
    const SystemSettings& settings() const { return m_settings; }

private:
    SystemSettings m_settings;
    std::vector<std::string> m_urls;
};

}  // namespace platform::posix
