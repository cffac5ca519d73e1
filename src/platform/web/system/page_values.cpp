#include "platform/web/system/page_values.hpp"

#include <cstdlib>

#include "platform/web/browser.hpp"

namespace platform::web {

std::string browser_language() {
    char* tag = packdeck_js_language();
    std::string out = tag ? tag : "";
    std::free(tag);
    return out;
}

std::string page_query(const char* name) {
    char* v = packdeck_js_query(name);
    std::string out = v ? v : "";
    std::free(v);
    return out;
}

std::string browser_time_zone() {
    char* v = packdeck_js_time_zone();
    std::string out = v ? v : "";
    std::free(v);
    return out;
}

}  // namespace platform::web
