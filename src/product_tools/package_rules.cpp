// Add-on packages as the game imports them: a zip of packs, each with its manifest.json.
#include <zip.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <set>
#include <vector>

#include "product_tools/product_rules.hpp"

namespace tools {
namespace {

using nlohmann::json;

// The module types a manifest may name. check_manifest spells the same list out in its message, so
// a type added here must be added there too.
const std::set<std::string> kModuleTypes = {"resources", "data",         "client_data", "interface",
                                            "script",    "javascript",   "skin_pack",   "world_template"};

// Takes an array of exactly three whole numbers, none below zero: [1, 20, 0] passes, while
// "1.20.0", [1, 20], [1, 20.5, 0] and [1, -1, 0] fail.
bool is_three_integers(const json& v) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& x : v)
        if (!x.is_number_integer() && !x.is_number_unsigned()) return false;
    for (const auto& x : v)
        if (x.is_number_integer() && x.get<long long>() < 0) return false;
    return true;
}

// An entry that would land outside the folder it is unpacked into.
bool is_unsafe_entry(const std::string& name) {
    // A backslash is a path separator on Windows, and the walk below splits at '/' alone, so a
    // name that holds one is refused outright, as are absolute and empty names.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos) return true;
    // Walks the parts between slashes and refuses one that is exactly "..": "a/../b" fails at its
    // second part, while "a/..b" passes because the whole part is compared.
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find('/', start);
        if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// Reads an entry to its end, which makes libzip check its CRC.
bool entry_intact(zip_t* z, zip_uint64_t index) {
    zip_file_t* f = zip_fopen_index(z, index, 0);
    // An entry that cannot even be opened, such as one packed by a method this libzip lacks,
    // counts as damaged.
    if (!f) return false;
    std::vector<char> buf(1 << 16);
    zip_int64_t n = 0;
    // The data itself is thrown away. zip_fread gives 0 at the end and a negative value on an
    // error, a CRC mismatch included, so `n` tells the two apart after the loop.
    while ((n = zip_fread(f, buf.data(), buf.size())) > 0) {
    }
    zip_fclose(f);
    return n == 0;
}

}  // namespace

// Discards rather than closes: these archives are opened read-only, so there is nothing to write
// back and no failure to handle.
void ZipCloser::operator()(zip_t* z) const { zip_discard(z); }

// Gives the unpacked size the archive states, without unpacking anything. `size` is left alone on
// failure.
bool entry_size(zip_t* z, const std::string& name, zip_uint64_t& size) {
    zip_stat_t st;
    zip_stat_init(&st);
    // zip_stat can succeed without knowing the size, so its flag is tested before st.size is used.
    if (zip_stat(z, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return false;
    size = st.size;
    return true;
}

// Reads a whole entry, refusing one above `cap` before any memory is taken for it. After a false
// return `text` may hold zero bytes or part of the entry, so it is to be used only on true.
bool read_entry(zip_t* z, const std::string& name, std::string& text, zip_uint64_t cap) {
    zip_uint64_t size = 0;
    if (!entry_size(z, name, size) || size > cap) return false;
    zip_file_t* f = zip_fopen(z, name.c_str(), 0);
    if (!f) return false;
    text.assign(static_cast<std::size_t>(size), '\0');
    const zip_int64_t n = zip_fread(f, text.data(), size);
    zip_fclose(f);
    // A short or failed read is refused, so a caller never works on part of an entry. An empty
    // entry passes, as 0 == 0.
    return n == static_cast<zip_int64_t>(size);
}

namespace {

// Finishes `e`, so the caller must not use or finish it again. The message is built first because
// the text from zip_error_strerror belongs to the error.
void report_open_error(const std::string& where, zip_error_t& e, Problems& out) {
    out.push_back(where + ": not a zip archive (" + zip_error_strerror(&e) + ")");
    zip_error_fini(&e);
}

// Fills package.names with the entries that pass. One bad entry is reported and left out but does
// not stop the scan or make it fail, so the later checks still run on the rest; only an empty set
// of names returns false.
bool scan_entries(const std::string& where, PackageEntries& package, Problems& out) {
    zip_t* z = package.zip.get();
    const zip_int64_t n = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        // libzip gives null when it cannot name an entry; the empty name it becomes is then
        // refused by is_unsafe_entry.
        const std::string name = raw ? raw : "";
        if (is_unsafe_entry(name)) {
            out.push_back(where + ": entry '" + name + "' would unpack outside its folder");
            continue;
        }
        // A name ending in a slash is a folder with no data to unpack, so it goes straight into
        // the names.
        if (!name.ends_with("/") && !entry_intact(z, static_cast<zip_uint64_t>(i))) {
            out.push_back(where + ": entry '" + name + "' is damaged (cannot be unpacked)");
            continue;
        }
        // A reader by name gets one of the two, and not always the one the game takes.
        if (!package.names.insert(name).second)
            out.push_back(where + ": entry '" + name + "' is in the archive twice; the game may read the other one");
    }
    if (package.names.empty()) {
        out.push_back(where + ": the archive is empty");
        return false;
    }
    return true;
}

}  // namespace

// Opens a package file and scans it. The archive stays open in `package`, since check_opened reads
// manifests and item files from it afterwards.
bool open_package(const std::string& path, const std::string& where, PackageEntries& package, Problems& out) {
    int error = 0;
    package.zip.reset(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!package.zip) {
        // zip_open reports a bare code, which has to be made into an error object before it has a
        // text.
        zip_error_t e;
        zip_error_init_with_code(&e, error);
        report_open_error(where, e, out);
        return false;
    }
    return scan_entries(where, package, out);
}

// The same for an archive held in memory, as a .mcpack inside a .mcaddon is. The archive reads
// from package.bytes for as long as it is open, so the bytes must outlive it; that is also why the
// old archive is closed before its bytes are replaced.
bool open_package_bytes(std::string bytes, const std::string& where, PackageEntries& package, Problems& out) {
    package.zip.reset();
    package.bytes = std::make_unique<std::string>(std::move(bytes));
    zip_error_t e;
    zip_error_init(&e);
    // The 0 tells libzip not to free the buffer, which package.bytes owns.
    zip_source_t* src = zip_source_buffer_create(package.bytes->data(), package.bytes->size(), 0, &e);
    if (src) package.zip.reset(zip_open_from_source(src, ZIP_RDONLY, &e));
    if (!package.zip) {
        // zip_open_from_source takes over the source only when it succeeds, so after a failure it
        // is still ours to free.
        if (src) zip_source_free(src);
        report_open_error(where, e, out);
        return false;
    }
    zip_error_fini(&e);
    return scan_entries(where, package, out);
}

// m_uuids outlives a single manifest, so a repeat is found across all packs and packages given to
// the same checker. The first owner stays in the map and is the one later messages name.
void PackageChecker::claim_uuid(const std::string& uuid, const std::string& owner, const std::string& where,
                                Problems& out) {
    // The key is in lower case because uuids that differ only in case are the same one; the
    // message still shows the uuid as written. The cast to unsigned char is needed, as tolower is
    // undefined for negative values.
    std::string key;
    for (char c : uuid) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto [it, fresh] = m_uuids.emplace(key, owner);
    if (!fresh) out.push_back(where + ": uuid " + uuid + " is also used by " + it->second + "; every uuid must be unique");
}

// Collects as many problems as it can in one pass. It stops early only when the text is not a JSON
// object or there is no list of modules to go through.
void PackageChecker::check_manifest(const std::string& text, const std::string& where, Problems& out,
                                    bool skin_pack) {
    json m;
    try {
        m = json::parse(text);
    } catch (const json::exception& e) {  // bad syntax, or a number no double holds
        out.push_back(where + ": not valid JSON: " + e.what());
        return;
    }
    if (!m.is_object()) {
        out.push_back(where + ": must be a JSON object");
        return;
    }
    // The game's manifests: format 1 for a skin pack, 2 for resource and behaviour packs.
    const int format = skin_pack ? 1 : 2;
    // The type is tested before the value, so "2" and 2.0 are refused where the number 2 is
    // wanted.
    if (!m.contains("format_version") || !m["format_version"].is_number_integer() || m["format_version"] != format)
        out.push_back(where + ": format_version: must be the number " + std::to_string(format) +
                      (skin_pack ? " for a skin pack" : ""));
    if (!m.contains("header") || !m["header"].is_object()) {
        out.push_back(where + ": header: missing or not an object");
    } else {
        const json& h = m["header"];
        if (!h.contains("name") || !h["name"].is_string() || h["name"].get<std::string>().empty())
            out.push_back(where + ": header.name: must be a text that is not empty");
        // A skin pack may leave the description out, but one that is there must still be text;
        // other packs must have it.
        if ((!skin_pack || h.contains("description")) && (!h.contains("description") || !h["description"].is_string()))
            out.push_back(where + ": header.description: must be a text");
        // A uuid is claimed only when it is well formed, so a malformed one is reported for its
        // shape and never as a repeat.
        if (!h.contains("uuid") || !h["uuid"].is_string() || !is_uuid(h["uuid"].get<std::string>()))
            out.push_back(where + ": header.uuid: must be a uuid (8-4-4-4-12 hexadecimal digits)");
        else
            claim_uuid(h["uuid"].get<std::string>(), where + " header.uuid", where + ": header.uuid", out);
        if (!h.contains("version") || !is_three_integers(h["version"]))
            out.push_back(where + ": header.version: must be three integers, like [1, 0, 0]");
        // A skin pack's manifest is of format 1, whose header has no engine version.
        if (skin_pack && h.contains("min_engine_version"))
            out.push_back(where + ": header.min_engine_version: a skin pack's manifest (format 1) has none");
        else if (!skin_pack && (!h.contains("min_engine_version") || !is_three_integers(h["min_engine_version"])))
            out.push_back(where + ": header.min_engine_version: must be three integers, like [1, 20, 0]");
    }
    if (!m.contains("modules") || !m["modules"].is_array() || m["modules"].empty()) {
        out.push_back(where + ": modules: must be a list of at least one module");
        return;
    }
    for (std::size_t i = 0; i < m["modules"].size(); ++i) {
        const json& mod = m["modules"][i];
        // Messages count modules from 0, as JSON paths do. A bad module does not keep the ones
        // after it from being checked.
        const std::string at = where + ": modules[" + std::to_string(i) + "]";
        if (!mod.is_object()) {
            out.push_back(at + ": must be an object");
            continue;
        }
        if (!mod.contains("type") || !mod["type"].is_string() || !kModuleTypes.count(mod["type"].get<std::string>()))
            out.push_back(at + ".type: must be one of resources, data, client_data, interface, script, "
                               "javascript, skin_pack, world_template");
        // Modules and headers share one table of uuids, so a module that repeats its own pack's
        // header uuid is reported too.
        if (!mod.contains("uuid") || !mod["uuid"].is_string() || !is_uuid(mod["uuid"].get<std::string>()))
            out.push_back(at + ".uuid: must be a uuid (8-4-4-4-12 hexadecimal digits)");
        else
            claim_uuid(mod["uuid"].get<std::string>(), where + " modules[" + std::to_string(i) + "].uuid",
                       at + ".uuid", out);
        if (!mod.contains("version") || !is_three_integers(mod["version"]))
            out.push_back(at + ".version: must be three integers, like [1, 0, 0]");
    }
}

// Item files written in forms the game's item reference marks deprecated and no longer reads.
void check_item_forms(zip_t* z, const std::string& entry, const std::string& where, Problems& warnings) {
    std::string text;
    // An item file that cannot be read gives no warning here; this check looks only for the old
    // form.
    if (!read_entry(z, entry, text)) return;
    // With `false` the parser returns a discarded value instead of throwing. That value is not an
    // object, so broken JSON ends at the next line without a warning.
    const json doc = json::parse(text, nullptr, false);
    if (!doc.is_object() || !doc.contains("minecraft:item") || !doc["minecraft:item"].is_object()) return;
    const json& item = doc["minecraft:item"];
    if (!item.contains("components") || !item["components"].is_object()) return;
    const json& components = item["components"];
    // Only an object with "texture" is warned about; a plain string or an object with just
    // "textures" passes.
    if (components.contains("minecraft:icon") && components["minecraft:icon"].is_object() &&
        components["minecraft:icon"].contains("texture"))
        warnings.push_back(where + ": " + entry +
                           ": minecraft:icon gives \"texture\", a deprecated form the game no longer reads (the item "
                           "may show no icon); give the texture name itself or {\"textures\": {\"default\": ...}}");
}

void PackageChecker::check(const std::string& path, const std::string& where, const std::string& kind,
                           Problems& out, Problems& warnings) {
    PackageEntries package;
    if (open_package(path, where, package, out)) check_opened(package, where, kind, out, warnings);
}

// Sorts the entry names into packs and strays, then checks each pack found in its proper place. It
// calls itself for a .mcpack inside a .mcaddon, and goes no deeper, because the .mcpack branch
// opens no inner archives.
void PackageChecker::check_opened(const PackageEntries& package, const std::string& where, const std::string& kind,
                                  Problems& out, Problems& warnings) {
    const std::set<std::string>& entries = package.names;
    std::set<std::string> pack_dirs, top_folders, top_files;
    // "Blocks/manifest.json" gives the top folder "Blocks/" and the pack folder "Blocks/", while a
    // bare "manifest.json" gives the pack folder "". The slash in the second test keeps
    // "old_manifest.json" from counting as a manifest.
    for (const auto& name : entries) {
        const auto slash = name.find('/');
        if (slash == std::string::npos) top_files.insert(name);
        else top_folders.insert(name.substr(0, slash + 1));
        if (name == "manifest.json" || name.ends_with("/manifest.json"))
            pack_dirs.insert(name.substr(0, name.size() - std::string("manifest.json").size()));
    }

    std::vector<std::string> packs;
    if (kind == ".mcpack") {
        // One pack, its manifest.json at the top level.
        if (!pack_dirs.count("")) {
            // A first slash that is also the last character means a folder directly at the top:
            // "Pack/" has its slash at 4 and a size of 5. A pack deeper down gets the general
            // message instead.
            if (pack_dirs.size() == 1 && pack_dirs.begin()->find('/') == pack_dirs.begin()->size() - 1)
                out.push_back(where + ": extra top-level folder '" + *pack_dirs.begin() +
                              "': the pack's manifest.json must be at the top level");
            else
                out.push_back(where + ": no manifest.json at the top level");
        } else {
            // The empty prefix stands for the top level, so the paths built from it below need no
            // special case.
            packs.push_back("");
        }
        if (pack_dirs.size() > 1)
            out.push_back(where + ": holds " + std::to_string(pack_dirs.size()) + " packs; a .mcpack holds one");
    } else {
        // One or more packs, each a folder at the top level.
        if (pack_dirs.count(""))
            out.push_back(where + ": manifest.json at the top level; a .mcaddon keeps each pack in a top-level folder");
        // The game also takes an add-on whose packs are .mcpack files of their own.
        std::size_t nested_packs = 0;
        for (const auto& f : top_files) {
            if (f == "manifest.json") continue;
            if (!f.ends_with(".mcpack")) {
                out.push_back(where + ": top-level file '" + f + "' is not inside a pack");
                continue;
            }
            // Counted before it is read, so a .mcpack that fails to open is not reported a second
            // time as an add-on without packs.
            ++nested_packs;
            std::string bytes;
            PackageEntries inner;
            if (!read_entry(package.zip.get(), f, bytes, kMaxNestedPackBytes))
                out.push_back(where + ": " + f + ": cannot be read (at most " + std::to_string(kMaxNestedPackBytes >> 20) +
                              " MiB)");
            else if (open_package_bytes(std::move(bytes), where + ": " + f, inner, out))
                check_opened(inner, where + ": " + f, ".mcpack", out, warnings);
        }
        for (const auto& folder : top_folders) {
            if (pack_dirs.count(folder)) {
                packs.push_back(folder);
                continue;
            }
            bool nested = false;
            // A folder with no manifest of its own but a pack further down is a wrapper: "All/"
            // when the pack is "All/Blocks/". The two cases get different messages because they
            // are mended differently.
            for (const auto& d : pack_dirs) nested = nested || (d.size() > folder.size() && d.starts_with(folder));
            out.push_back(where + (nested ? ": extra top-level folder '" + folder + "': packs must be top-level folders"
                                          : ": top-level folder '" + folder + "' is not a pack (no manifest.json)"));
        }
        if (packs.empty() && pack_dirs.empty() && nested_packs == 0) out.push_back(where + ": holds no pack (no manifest.json)");
    }

    // Misplaced packs were reported above and are not in this list, so their manifests are not
    // read.
    for (const auto& dir : packs) {
        const std::string manifest = dir + "manifest.json";
        std::string text;
        if (!read_entry(package.zip.get(), manifest, text)) {
            out.push_back(where + ": " + manifest + ": cannot be read");
            continue;
        }
        check_manifest(text, where + ": " + manifest, out);
        for (const auto& name : entries)
            if (name.starts_with(dir + "items/") && name.ends_with(".json"))
                check_item_forms(package.zip.get(), name, where, warnings);
        if (!entries.count(dir + "pack_icon.png")) out.push_back(where + ": " + dir + "pack_icon.png: missing; every pack has an icon");
    }
}

}  // namespace tools
