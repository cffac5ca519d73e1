/*
 * Opens add-on and skin packages in memory and throws InputError, naming the file or entry, for
 * those that break the pack rules. open_pack_file comes first: it checks the archive, loads inner
 * .mcpack files into Package::nested, finds the pack folders and parses the manifest of each.
 * Later reads go through Package::read, which picks the outer archive or a nested one by the
 * entry's prefix, so callers use one form of path for both. Uuids remembers the ids claimed across
 * packages, and read_input_file loads plain files under a size cap.
 */
#include "product_tools/product_packages.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <functional>

#include "product_tools/product_sources.hpp"

namespace tools {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

bool is_manifest(const std::string& name) { return name == "manifest.json" || name.ends_with("/manifest.json"); }

// A package with any entry the game could take otherwise than we read it is refused whole.
void open_checked(const std::string& where, const std::function<bool(Problems&)>& open) {
    // Problems outrank the result: a package that opened but has a problem listed is still thrown
    // out, and only the first problem is shown. The second throw covers an open that failed
    // without saying why.
    Problems problems;
    const bool opened = open(problems);
    if (!problems.empty()) throw InputError(problems.front() + (opened ? "; the package is refused" : ""));
    if (!opened) throw InputError(where + ": cannot be read");
}

// The manifest.json entries of a package, shown for a message.
std::vector<std::string> manifests_of(const PackageEntries& e) {
    std::vector<std::string> found;
    for (const auto& name : e.names)
        if (is_manifest(name)) found.push_back(name);
    return found;
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
}

// A .mcpack holds one pack, its manifest at the top: a second manifest.json is a pack the game
// may read in place of the one we read.
void one_manifest(const PackageEntries& e, const std::string& where) {
    // The count takes in manifests at any depth, so one at the top plus one in "old/" makes 2 and
    // is refused. A lone manifest in a folder passes this test and fails the next.
    const auto found = manifests_of(e);
    if (found.size() > 1)
        throw InputError(where + ": holds " + std::to_string(found.size()) + " manifest.json (" + joined(found) +
                         "); a .mcpack holds one pack");
    if (!e.names.count("manifest.json")) throw InputError(where + ": no manifest.json at the top level");
}

}  // namespace

// Starts from the outer archive and switches to a nested one when the entry begins with its key.
// "a.mcpack/texts/en_US.lang" is looked up as "texts/en_US.lang" in the archive kept under
// "a.mcpack/"; the key's slash keeps the entry "a.mcpack" itself in the outer one.
bool Package::read(const std::string& entry, std::string& bytes) const {
    const PackageEntries* holder = &entries;
    std::string inner = entry;
    for (const auto& [prefix, e] : nested)
        if (entry.starts_with(prefix)) {
            holder = &e;
            inner = entry.substr(prefix.size());
        }
    if (!holder->names.count(inner)) return false;
    zip_uint64_t size = 0;
    if (entry_size(holder->zip.get(), inner, size) && size > kMaxEntryBytes)
        throw InputError(where(entry) + ": unpacks to " + std::to_string(size) + " bytes; new-product reads entries of at most " +
                         std::to_string(kMaxEntryBytes >> 20) + " MiB");
    if (!read_entry(holder->zip.get(), inner, bytes)) throw InputError(where(entry) + ": cannot be read");
    return true;
}

std::map<std::string, std::string> Package::lang(const std::string& pack, const char* code) const {
    std::string text;
    return read(pack + "texts/" + code + ".lang", text) ? lang_entries(text) : std::map<std::string, std::string>{};
}

json parse_entry(const Package& p, const std::string& entry) {
    std::string text;
    if (!p.read(entry, text)) throw InputError(p.where(entry) + ": missing or cannot be read");
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        throw InputError(p.where(entry) + ": not valid JSON: " + e.what());
    }
}

Package open_pack_file(const fs::path& path, bool one_pack) {
    Package p;
    p.file = path.filename().string();
    open_checked(p.file, [&](Problems& out) { return open_package(path.string(), p.file, p.entries, out); });
    std::vector<std::string> dirs;
    if (one_pack) {
        one_manifest(p.entries, p.file);
        dirs.push_back("");
    } else {
        for (const auto& name : p.entries.names) {
            const auto slash = name.find('/');
            // Only a manifest exactly one folder down marks a pack: "res/manifest.json" adds
            // "res/", while in "res/old/manifest.json" the text after the first slash is
            // "old/manifest.json" and is passed over.
            if (slash != std::string::npos && name.compare(slash + 1, std::string::npos, "manifest.json") == 0)
                dirs.push_back(name.substr(0, slash + 1));
            // The game takes an add-on of .mcpack files too.
            if (slash == std::string::npos && name.ends_with(".mcpack")) {
                const std::string where = p.where(name);
                zip_uint64_t size = 0;
                if (entry_size(p.entries.zip.get(), name, size) && size > kMaxNestedPackBytes)
                    throw InputError(where + ": " + std::to_string(size) + " bytes; new-product reads a pack of at most " +
                                     std::to_string(kMaxNestedPackBytes >> 20) + " MiB");
                std::string bytes;
                if (!read_entry(p.entries.zip.get(), name, bytes, kMaxNestedPackBytes))
                    throw InputError(where + ": cannot be read");
                // The key ends in a slash because it doubles as the prefix Package::read looks
                // for. It must be filled before the loop over dirs, whose parse_entry reads the
                // inner manifest through it.
                PackageEntries& inner = p.nested[name + "/"];
                open_checked(where, [&](Problems& out) { return open_package_bytes(std::move(bytes), where, inner, out); });
                one_manifest(inner, where);
                dirs.push_back(name + "/");
            }
        }
    }
    if (dirs.empty()) throw InputError(p.file + ": holds no pack (no FOLDER/manifest.json, no .mcpack)");
    for (const auto& d : dirs) {
        json m = parse_entry(p, d + "manifest.json");
        // Later code calls value() on the manifest, which throws the JSON library's own exception
        // on anything but an object.
        if (!m.is_object()) throw InputError(p.where(d + "manifest.json") + ": must be a JSON object");
        p.packs.emplace_back(d, std::move(m));
    }
    return p;
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string text_of(const json& object, const char* key) {
    if (!object.is_object()) return "";
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool has_module(const json& manifest, const std::string& type) {
    const json& modules = manifest.value("modules", json::array());
    if (!modules.is_array()) return false;
    for (const auto& m : modules)
        if (text_of(m, "type") == type) return true;
    return false;
}

void Uuids::claim(const Package& p) {
    for (const auto& [dir, m] : p.packs) {
        const std::string where = p.where(dir + "manifest.json");
        claim_one(text_of(m.value("header", json()), "uuid"), where);
        const json& modules = m.value("modules", json::array());
        if (modules.is_array())
            for (const auto& mod : modules) claim_one(text_of(mod, "uuid"), where);
    }
}

// Ids are compared in lower case, and emplace leaves an earlier entry alone, so it->second is
// still the first place that used the id. A pack whose header and module share one is refused too.
void Uuids::claim_one(const std::string& uuid, const std::string& where) {
    if (uuid.empty()) return;
    auto [it, fresh] = m_seen.emplace(lower(uuid), where);
    if (!fresh) throw InputError(where + ": uuid " + uuid + " is also used by " + it->second);
}

std::string read_input_file(const std::string& path, std::size_t cap) {
    const std::string name = fs::path(path).filename().string();
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer; the fstat below then
    // turns it down as not a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw InputError(name + ": cannot be read");
    struct stat st {};
    std::string bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) <= cap;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        // read may return less than asked, so the loop goes on from done. A return of 0 before the
        // full size means the file shrank and counts as a failure; an empty file skips the loop
        // and gives "".
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            ok = n > 0 || (n < 0 && errno == EINTR);
            if (n > 0) done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (!ok)
        throw InputError(name + (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) > cap
                                     ? ": larger than " + std::to_string(cap >> 20) + " MiB"
                                     : ": cannot be read as a file"));
    return bytes;
}

}  // namespace tools
