// Script lines for what the app asked the device to open or share.
#include <algorithm>

#include "host/host.hpp"
#include "engine/echo.hpp"
#include "automation/script.hpp"

namespace automation {
namespace {

std::string listed(const std::vector<std::string>& items) {
    if (items.empty()) return "nothing";
    std::string out;
    for (const auto& i : items) out += (out.empty() ? "\"" : ", \"") + i + "\"";
    return out;
}

std::string expect_in(const std::vector<std::string>& items, const std::string& want, const char* what) {
    if (std::find(items.begin(), items.end(), want) != items.end()) return "";
    return std::string("the device was not asked to ") + what + " \"" + engine::echo(want) + "\" (it was asked for " +
           listed(items) + ")";
}

AUTOMATION_COMMAND(expect_url, {"expect url", 1, 1, nullptr, [](Host& h, const Words& a) {
                                    return expect_in(h.system().opened_urls(), a[0], "open");
                                }});
AUTOMATION_COMMAND(expect_shared, {"expect shared", 1, 1, nullptr, [](Host& h, const Words& a) {
                                       return expect_in(h.shared_texts(), a[0], "share");
                                   }});

}  // namespace
}  // namespace automation
