#pragma once
#include <string>

namespace platform::web {

// The browser's first preferred language as a tag ("pt-BR", "ar"); "" when it names none.
std::string browser_language();
// A knob of the page's address (?ads=...), "" when absent.
std::string page_query(const char* name);
// The time zone the browser reports (IANA: "Europe/Berlin"), "" when it names none.
std::string browser_time_zone();

}  // namespace platform::web
