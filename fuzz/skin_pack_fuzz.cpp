// check-profile's skin pack reader on any bytes: problems are lines, never a crash. libzip
// reads from a path: the input goes to the scratch file first.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "scratch_file.hpp"
#include "product_tools/product_rules.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_scratch(data, size);
    // An assets folder with nothing in it: the scratch file's path, under which nothing is read.
    const std::string& no_assets = path;
    static const std::vector<std::string> skins = {"skin_raider_knight_custom.png", "skin_explorer_custom.png",
                                                   "skin_ninja_customslim.png",     "skin_robot_custom.png",
                                                   "skin_miner_custom.png",         "skin_wizard_custom.png"};
    tools::PackageChecker checker;
    tools::Problems problems;
    checker.check_skin_pack(path, "skin_pack.mcpack", skins, no_assets, problems);
    return 0;
}
