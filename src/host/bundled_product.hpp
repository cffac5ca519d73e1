#pragma once
// The sample product that ships with the program (profile, screen design, text table, packaged
// assets, and the project's Java classes), found beside the running program so that the build tree, an install prefix and an
// unpacked package all work without paths compiled in.
#include <filesystem>
#include <string>

namespace automation {

struct ProductPaths {
    std::string profile;
    std::string scenes;
    std::string strings;
    std::string assets;
    std::string java;  // the project's jars, for --java jvm
};

// The product folder for a program at `exe`: the first of these that holds a profile.json,
//   BIN/../share/packdeck   an install prefix or an unpacked package (PACKDECK_INSTALLED_PRODUCT)
//   BIN/product             the build tree, where the program sits beside its built product
//   BIN/../product          the build tree's test and benchmark programs, a folder further down
// and the first of them when none does (so that the error names where it was looked for).
std::filesystem::path find_product_dir(const std::filesystem::path& exe);

ProductPaths product_paths(const std::filesystem::path& dir);

// The bundled product of the running program (/proc/self/exe), found once.
const ProductPaths& bundled_product();

}  // namespace automation
