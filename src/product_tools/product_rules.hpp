#pragma once
// The pieces of the product check, one per kind of input. Each appends "WHERE: rule" lines.
#include <zip.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {
class Scene;
}

namespace tools {

using Problems = std::vector<std::string>;

// Characters (code points) of UTF-8 text, or -1 when it is not valid UTF-8.
long utf8_length(std::string_view text);
bool is_uuid(std::string_view text);

// The game tells slim from classic skins by a tag at the start or the end of the picture's name,
// between '_' or '.' and in any case: "custom", "steve" or "s" for classic arms, "customSlim",
// "slim", "alex" or "a" for slim ones. Classic is read first, as the game's validator does.
enum class ModelTag { none, classic, slim };
ModelTag model_tag(const std::string& file);

// The entries of a texts/LANG.lang file: "key=value" lines, "##" starting a comment (also
// after a value).
std::map<std::string, std::string> lang_entries(std::string_view text);

// Every label's colour against what it is drawn on (4.5:1, 3:1 for large text) and every button's
// size on a 360 CSS pixel phone (48 x 48 at least), by the scene as designed; `picture_dirs`: where
// its pictures are found.
void check_scene_readability(engine::Scene& scene, const std::vector<std::filesystem::path>& picture_dirs,
                             const std::string& file, Problems& out);

// Field forms of the profile document.
void check_profile_fields(const nlohmann::json& profile, Problems& out);

// A package's zip archive, opened for reading, with the names of its entries that are safe to
// unpack and intact.
struct ZipCloser {
    void operator()(zip_t* z) const;
};
struct PackageEntries {
    std::unique_ptr<std::string> bytes;  // a package held in memory (one inside another); outlives zip
    std::unique_ptr<zip_t, ZipCloser> zip;
    std::set<std::string> names;
};
// Reports a file that is no zip, entries that would unpack outside their folder, are damaged or
// are in the archive twice (the game may read the other one), and an archive left with no entry;
// false when there is nothing to read.
bool open_package(const std::string& path, const std::string& where, PackageEntries& package, Problems& out);
// The same for a package's bytes, as an .mcaddon holds its .mcpack files.
bool open_package_bytes(std::string bytes, const std::string& where, PackageEntries& package, Problems& out);
// A whole entry of at most `cap` bytes; false when it is missing, larger or cannot be read.
constexpr zip_uint64_t kMaxEntryBytes = 1 << 20;
bool read_entry(zip_t* z, const std::string& name, std::string& text, zip_uint64_t cap = kMaxEntryBytes);
// The size an entry unpacks to; false when it is missing.
bool entry_size(zip_t* z, const std::string& name, zip_uint64_t& size);
// An .mcpack inside an .mcaddon is read into memory whole, up to this size.
constexpr zip_uint64_t kMaxNestedPackBytes = 64u << 20;

// The products' packages. One checker per product, so a uuid is unique across all its packages.
class PackageChecker {
public:
    // An add-on package. `where` names the field and file in messages; `kind` is ".mcaddon" or
    // ".mcpack". Forms the game still takes but has stopped reading go to `warnings`.
    void check(const std::string& path, const std::string& where, const std::string& kind, Problems& out,
               Problems& warnings);

    // The skin pack: one skin_pack module, skins.json listing exactly `skins` (the profile's file
    // names), each as packaged in `assets`, and every name in texts/ for each language listed.
    void check_skin_pack(const std::string& path, const std::string& where, const std::vector<std::string>& skins,
                         const std::string& assets, Problems& out);

private:
    void check_opened(const PackageEntries& package, const std::string& where, const std::string& kind, Problems& out,
                      Problems& warnings);
    // A skin pack's manifest needs neither a description nor an engine version.
    void check_manifest(const std::string& text, const std::string& where, Problems& out, bool skin_pack = false);
    void claim_uuid(const std::string& uuid, const std::string& owner, const std::string& where, Problems& out);
    std::map<std::string, std::string> m_uuids;  // lower-case uuid -> where it was first seen
};

// Skins and wallpapers: PNGs that decode, skins in one of the game's sizes.
void check_picture(const std::string& path, const std::string& where, bool skin, Problems& out);

// The width and height of PNG bytes that decode; false, with why, when they do not. Bytes
// whose header claims more than kMaxPictureSide on a side are not decoded: that size is
// returned for the caller to refuse.
bool png_size(const std::string& bytes, int& width, int& height, std::string& why);

}  // namespace tools
