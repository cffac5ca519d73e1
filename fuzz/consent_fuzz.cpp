// The kept consent record's reader on any text: a record or none, never a crash, an overflow
// or a string kept that does not decode. Its TC string decoder alone, on the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/local_ads/consent_store.hpp"
#include "platform/local_ads/tcf_string.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::local_ads;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto record = parse_stored_consent(text)) {
        if (!decode_tc_string(record->tc_string)) __builtin_trap();
        for (const std::int64_t now : {std::int64_t{0}, std::int64_t{1800000000}, INT64_MAX / 2})
            answer_is_current(*record, now, 400 * 86400);
    }
    decode_tc_string(text);
    return 0;
}
