/*
 * Finds the folder of the bundled product by probing places relative to the running program, and
 * derives the paths of its parts from that folder without checking that they exist.
 */
#include "host/bundled_product.hpp"

namespace automation {
namespace fs = std::filesystem;

fs::path find_product_dir(const fs::path& exe) {
    const fs::path bin = exe.parent_path();
    const fs::path candidates[] = {(bin / PACKDECK_INSTALLED_PRODUCT).lexically_normal(), bin / "product",
                                   bin.parent_path() / "product"};
    for (const auto& dir : candidates) {
        std::error_code ec;
        // With an error code, a folder that cannot be read counts as a miss instead of throwing,
        // and the search goes on.
        if (fs::is_regular_file(dir / "profile.json", ec)) return dir;
    }
    return candidates[0];
}

ProductPaths product_paths(const fs::path& dir) {
    return {(dir / "profile.json").string(), (dir / "scenes" / "scenes.json").string(),
            (dir / "strings.json").string(), (dir / "assets").string(), (dir / "java").string()};
}

const ProductPaths& bundled_product() {
    static const ProductPaths paths = [] {
        std::error_code ec;  // an unreadable link leaves an empty path: the lookup then stays relative
        return product_paths(find_product_dir(fs::read_symlink("/proc/self/exe", ec)));
    }();
    return paths;
}

}  // namespace automation
