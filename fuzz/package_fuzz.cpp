// check-profile's package reader on any bytes, as an add-on and as a pack: problems are lines,
// never a crash. libzip reads from a path: the input goes to the scratch file first.
#include <cstddef>
#include <cstdint>
#include <string>

#include "scratch_file.hpp"
#include "product_tools/product_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_scratch(data, size);
    for (const char* kind : {".mcaddon", ".mcpack"}) {
        tools::PackageChecker checker;
        tools::Problems problems, warnings;
        checker.check(path, "FileName1 (fuzz)", kind, problems, warnings);
    }
    return 0;
}
