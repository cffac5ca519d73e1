// The `shot NAME` line: the device as it is now (the app and the device's screens) written to
// NAME.png in --screenshots.
#include <filesystem>
#include <string>

#include "automation/script.hpp"
#include "engine/echo.hpp"
#include "host/device_screens.hpp"
#include "host/host.hpp"

namespace automation {
namespace {

bool bare_name(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

std::string shot_cmd(Host& host, const Words& a) {
    const std::string& dir = host.options().screenshots;
    if (dir.empty()) return "shot needs a folder: give --screenshots DIR";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return "cannot make " + dir + ": " + ec.message();
    return write_screenshot(host, (std::filesystem::path(dir) / (a[0] + ".png")).string());
}

AUTOMATION_COMMAND(shot, {"shot", 1, 1,
                          [](const Words& a) {
                              return bare_name(a[0]) ? std::string()
                                                     : "'" + engine::echo(a[0]) + "' is not a bare file name";
                          },
                          shot_cmd});

}  // namespace
}  // namespace automation
