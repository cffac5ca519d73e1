// The profile loader on any text: a refusal names the field, nothing else may happen.
#include <cstddef>
#include <cstdint>
#include <string>

#include "profile/app_profile.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        profile::load_profile_text(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const profile::ProfileError&) {
    }
    return 0;
}
