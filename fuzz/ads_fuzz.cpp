// The --ads list on any text: the options, or an error naming the key.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/local_ads/ad_options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        platform::local_ads::parse_ad_options(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const platform::local_ads::AdOptionsError&) {
    }
    return 0;
}
