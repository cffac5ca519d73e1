#include "install/package_fetch.hpp"

#include <algorithm>
#include <cstdio>

#include "engine/path.hpp"
#include "engine/runtime.hpp"
#include "platform/system.hpp"
#include "profile/strings.hpp"

namespace install {

void PackageFetch::start(const std::string& file_name) {
    auto& rt = engine::runtime();
    s_file_name = file_name;
    s_request = rt.assets().fetch(engine::path_join(rt.system().assets_location(), file_name));
}

bool PackageFetch::retry() {
    if (!failed()) return false;
    start(s_file_name);
    return true;
}

float PackageFetch::allowed() {
    if (!s_request || (s_request->done() && !s_request->failed())) return 1.0f;
    const auto p = s_request->progress();
    return p.total ? static_cast<float>(static_cast<double>(std::min(p.done, p.total)) / static_cast<double>(p.total))
                   : 0.0f;
}

bool PackageFetch::fetching() { return s_request && !s_request->done(); }

bool PackageFetch::failed() { return s_request && s_request->failed(); }

platform::FetchProgress PackageFetch::progress() { return s_request ? s_request->progress() : platform::FetchProgress{}; }

void PackageFetch::reset_statics() {
    s_file_name.clear();
    s_request.reset();
}

namespace {

// The units' names, in Language's order.
constexpr const char* kKilobytes[] = {"KB", "КБ", "KB", "KB", "كيلوبايت"};
constexpr const char* kMegabytes[] = {"MB", "МБ", "MB", "MB", "ميغابايت"};

std::string number(double value, int decimals, Language language) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    std::string s = buffer;
    // Russian, Spanish and Portuguese write a decimal comma.
    if (language == Language::Russian || language == Language::Spanish || language == Language::Portuguese)
        std::replace(s.begin(), s.end(), '.', ',');
    return s;
}

void replace(std::string& text, const std::string& what, const std::string& with) {
    if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
}

}  // namespace

std::string fetching_line(platform::FetchProgress progress, Language language) {
    const double total = static_cast<double>(std::max(progress.total, progress.done));
    const bool mega = total >= 1e6;
    const double unit = mega ? 1e6 : 1e3;
    const int decimals = mega ? 1 : 0;
    std::string line = profile::text("install.fetching", language);
    replace(line, "{done}", number(static_cast<double>(progress.done) / unit, decimals, language));
    replace(line, "{total}", number(total / unit, decimals, language) + " " +
                                 (mega ? kMegabytes : kKilobytes)[static_cast<std::size_t>(language)]);
    return line;
}

}  // namespace install
