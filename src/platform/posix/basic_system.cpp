#include "platform/posix/basic_system.hpp"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "engine/log.hpp"

namespace platform::posix {
namespace fs = std::filesystem;

std::string language_from_environment() {
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (!v || !*v) continue;
        std::string value(v);
        if (std::string(var) == "LANGUAGE") value = value.substr(0, value.find(':'));
        if (value.empty()) continue;
        if (value == "C" || value == "POSIX" || value.rfind("C.", 0) == 0) return "";
        return value;
    }
    return "";
}

bool BasicSystem::take_url(const std::string& url) {
    m_urls.push_back(url);
    if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return true;
    engine::log_info("No application can open " + url + " on this device");
    return false;
}

namespace {
std::string default_data_dir(const std::string& app_id) {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / app_id).string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : ".") / ".local" / "share" / app_id).string();
}
}  // namespace

BasicSystem::BasicSystem(SystemSettings settings) : m_settings(std::move(settings)) {
    if (m_settings.data_dir.empty()) m_settings.data_dir = default_data_dir(m_settings.application_id);
    std::error_code ec;
    const bool made = fs::create_directories(m_settings.data_dir, ec);
    if (ec) throw std::runtime_error("cannot create the data directory " + m_settings.data_dir + ": " + ec.message());
    if (made) fs::permissions(m_settings.data_dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    m_settings.data_dir = fs::absolute(m_settings.data_dir).lexically_normal().string();
    if (!m_settings.assets_dir.empty())
        m_settings.assets_dir = fs::absolute(m_settings.assets_dir).lexically_normal().string();
}

void BasicSystem::show_notice(const std::string& text, double seconds) {
    if (m_settings.on_notice) m_settings.on_notice(text, seconds);
    else engine::log_info("Notice: " + text);
}

}  // namespace platform::posix
