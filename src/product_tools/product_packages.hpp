#pragma once
// The packages `packdeck new-product` reads, opened and checked before anything is written: an
// .mcpack of one pack, or an .mcaddon of packs in folders or of .mcpack files. Entries are
// read into memory, never unpacked.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "product_tools/product_rules.hpp"

namespace tools {

struct Package {
    std::string file;  // bare name, for messages
    PackageEntries entries;
    std::map<std::string, PackageEntries> nested;             // "NAME.mcpack/" -> the .mcpack inside
    std::vector<std::pair<std::string, nlohmann::json>> packs;  // "", "FOLDER/" or "NAME.mcpack/", and its manifest

    std::string where(const std::string& entry) const { return file + ": " + entry; }
    // False when the entry is missing; throws InputError for one that unpacks past kMaxEntryBytes.
    bool read(const std::string& entry, std::string& bytes) const;
    std::map<std::string, std::string> lang(const std::string& pack, const char* code) const;
};

// Throws InputError, naming the entry, for a package that is no zip, an entry that would unpack
// outside its folder, is damaged or is there twice, a .mcpack of more than one manifest.json, and
// a package that holds no pack.
Package open_pack_file(const std::filesystem::path& path, bool one_pack);

nlohmann::json parse_entry(const Package& p, const std::string& entry);
bool has_module(const nlohmann::json& manifest, const std::string& type);
std::string text_of(const nlohmann::json& object, const char* key);
std::string lower(std::string s);

// Every uuid of the add-ons is theirs alone: the game keeps one pack per uuid.
class Uuids {
public:
    void claim(const Package& p);

private:
    void claim_one(const std::string& uuid, const std::string& where);
    std::map<std::string, std::string> m_seen;
};

}  // namespace tools
