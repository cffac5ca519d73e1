// The script parser on any text: every line is read, and a malformed one is exit 2.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "automation/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto r = automation::check_script_text(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    if (r.exit_code != 0 && r.exit_code != 2) std::abort();
    return 0;
}
