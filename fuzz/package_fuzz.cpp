// check-profile's package reader on any bytes, as an add-on and as a pack: problems are lines,
// never a crash. libzip reads from a path, so each input is written to one file first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "tools/product_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/packdeck-package-fuzz-" + std::to_string(::getpid()) + ".zip";
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    for (const char* kind : {".mcaddon", ".mcpack"}) {
        tools::PackageChecker checker;
        tools::Problems problems, warnings;
        checker.check(path, "FileName1 (fuzz)", kind, problems, warnings);
    }
    return 0;
}
