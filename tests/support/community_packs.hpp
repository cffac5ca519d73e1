#pragma once
// A folder of packs shaped as the game's community ships them, for a second product: names in
// texts/*.lang only (the manifests say "pack.name"), names with spaces, an .mcaddon made of
// .mcpack files, a skin pack that gives each skin its geometry, and two wallpapers.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

// The packages by file name, each as its entries (a nested .mcpack as its zip's bytes).
using CommunityPack = std::map<std::string, std::string>;

struct CommunityPacks {
    CommunityPack caves_bp, caves_rp, ores, skins;  // the .mcaddon's two packs, the .mcpack, the skin pack
    // The languages each text is in; descriptions in fewer leave gaps.
    void only_languages(const std::vector<std::string>& codes);
    void write(const std::filesystem::path& dir) const;
};

CommunityPacks community_packs();

// A zip archive's bytes.
std::string zip_bytes(const std::map<std::string, std::string>& entries);

}  // namespace testing_support
