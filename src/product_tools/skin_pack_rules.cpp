// The skin pack as the game imports it: a manifest with one skin_pack module, skins.json naming
// each skin's picture, geometry and type, and texts/ naming the pack and every skin.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string_view>
#include <vector>

#include "engine/path.hpp"
#include "product_tools/product_rules.hpp"

namespace tools {
namespace {

using nlohmann::json;

// The game's own languages; a texts/ file for any other is never read.
const std::set<std::string> kGameLanguages = {
    "en_US", "en_GB", "de_DE", "es_ES", "es_MX", "fr_FR", "fr_CA", "it_IT", "ja_JP", "ko_KR",
    "pt_BR", "pt_PT", "ru_RU", "zh_CN", "zh_TW", "nl_NL", "bg_BG", "cs_CZ", "da_DK", "el_GR",
    "fi_FI", "hu_HU", "id_ID", "nb_NO", "pl_PL", "sk_SK", "sv_SE", "tr_TR", "uk_UA"};
// The app's languages as the game names them. The game has no Arabic, so an Arabic player's game
// shows its English names.
const char* const kOurLanguages[] = {"en_US", "ru_RU", "es_ES", "es_MX", "pt_BR", "pt_PT"};

const std::set<std::string> kGeometries = {"geometry.humanoid.custom", "geometry.humanoid.customSlim"};

std::string text_of(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A key's part must keep a .lang line "key=value" whole.
bool is_key_part(const std::string& s) {
    if (s.empty()) return false;
    for (unsigned char c : s)
        if (c <= ' ' || c == '=' || c == '#') return false;
    return true;
}

// A whole file's bytes; false when it cannot be read.
bool read_file(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    bytes = ss.str();
    return true;
}

bool blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

}  // namespace

ModelTag model_tag(const std::string& file) {
    std::vector<std::string> tokens(1);
    for (char c : file) {
        if (c == '_' || c == '.') tokens.emplace_back();
        else tokens.back() += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (tokens.size() <= 2) return ModelTag::none;
    const std::string& prefix = tokens.front();
    const std::string& suffix = tokens[tokens.size() - 2];  // before the extension
    auto either = [&](std::initializer_list<const char*> tags) {
        return std::any_of(tags.begin(), tags.end(), [&](const char* t) { return prefix == t || suffix == t; });
    };
    if (either({"s", "steve", "custom"})) return ModelTag::classic;
    if (either({"a", "alex", "slim", "customslim"})) return ModelTag::slim;
    return ModelTag::none;
}

std::map<std::string, std::string> lang_entries(std::string_view text) {
    std::map<std::string, std::string> entries;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // a byte-order mark, as editors write
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        if (const auto comment = line.find("##"); comment != std::string::npos) line.erase(comment);
        // The blanks before a comment, and a Windows line end, are not the value's.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        entries[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return entries;
}

void PackageChecker::check_skin_pack(const std::string& path, const std::string& where,
                                     const std::vector<std::string>& skins, const std::string& assets, Problems& out) {
    PackageEntries package;
    if (!open_package(path, where, package, out)) return;
    zip_t* z = package.zip.get();
    auto read = [&](const std::string& name, std::string& text) {
        if (!package.names.count(name)) {
            out.push_back(where + ": " + name + ": missing");
            return false;
        }
        if (!read_entry(z, name, text)) {
            out.push_back(where + ": " + name + ": cannot be read");
            return false;
        }
        return true;
    };
    auto parse = [&](const std::string& name, const std::string& text, json& doc) {
        try {
            doc = json::parse(text);
            return true;
        } catch (const json::exception& e) {  // bad syntax, or a number no double holds
            out.push_back(where + ": " + name + ": not valid JSON: " + e.what());
            return false;
        }
    };

    std::string text;
    json doc;
    if (read("manifest.json", text)) {
        check_manifest(text, where + ": manifest.json", out, true);
        if (parse("manifest.json", text, doc) && doc.is_object()) {
            const json& modules = doc.value("modules", json::array());
            if (!modules.is_array() || modules.size() != 1 || !modules[0].is_object() ||
                text_of(modules[0], "type") != "skin_pack")
                out.push_back(where + ": manifest.json: modules: must be one module of type skin_pack");
        }
    }

    // skins.json: the pack's keys and, per skin, its key, picture, geometry and type.
    if (!read("skins.json", text) || !parse("skins.json", text, doc)) return;
    // The skin pages read the arm widths from the same file among the assets.
    if (std::string asset; !read_file(std::filesystem::path(assets) / "skins.json", asset))
        out.push_back("skins.json: missing from the assets folder " + assets);
    else if (asset != text)
        out.push_back("skins.json: differs from the skin pack's skins.json; the skin pages and the game would disagree");
    if (!doc.is_object()) {
        out.push_back(where + ": skins.json: must be a JSON object");
        return;
    }
    const std::string pack_key = text_of(doc, "localization_name");
    if (!is_key_part(pack_key))
        out.push_back(where + ": skins.json: localization_name: must be a text without blanks, '=' or '#'");
    if (text_of(doc, "serialize_name") != pack_key)
        out.push_back(where + ": skins.json: serialize_name: must be the same as localization_name");
    const json& list = doc.value("skins", json());
    if (!list.is_array() || list.empty()) {
        out.push_back(where + ": skins.json: skins: must be a list of at least one skin");
        return;
    }
    std::vector<std::string> skin_keys;
    std::set<std::string> textures;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = where + ": skins.json: skins[" + std::to_string(i) + "]";
        if (!list[i].is_object()) {
            out.push_back(at + ": must be an object");
            continue;
        }
        const json& skin = list[i];
        const std::string key = text_of(skin, "localization_name");
        if (!is_key_part(key)) out.push_back(at + ".localization_name: must be a text without blanks, '=' or '#'");
        else if (std::find(skin_keys.begin(), skin_keys.end(), key) != skin_keys.end())
            out.push_back(at + ".localization_name: '" + key + "' names another skin too");
        else skin_keys.push_back(key);
        const std::string geometry = text_of(skin, "geometry");
        if (!kGeometries.count(geometry))
            out.push_back(at + ".geometry: must be geometry.humanoid.custom or geometry.humanoid.customSlim");
        if (text_of(skin, "type") != "free") out.push_back(at + ".type: must be \"free\"");
        const std::string texture = text_of(skin, "texture");
        if (!engine::is_bare_file_name(texture) || !texture.ends_with(".png")) {
            out.push_back(at + ".texture: must be the bare name of a .png file in the pack");
            continue;
        }
        const ModelTag tag = model_tag(texture);
        if (tag == ModelTag::none)
            out.push_back(at + ".texture: '" + texture +
                          "' has no model tag; the game tells slim from classic skins by the name, which must "
                          "start or end with '_custom' (classic arms) or '_customSlim' (slim arms)");
        else if (kGeometries.count(geometry) && (tag == ModelTag::slim) != (geometry == "geometry.humanoid.customSlim"))
            out.push_back(at + ".texture: '" + texture + "' is tagged for " + (tag == ModelTag::slim ? "slim" : "classic") +
                          " arms but its geometry is " + geometry);
        textures.insert(texture);
        std::string png;
        if (!read(texture, png)) continue;
        int w = 0, h = 0;
        std::string why;
        if (!png_size(png, w, h, why))
            out.push_back(where + ": " + texture + ": must be a PNG picture that decodes (" + why + ")");
        else if (!(w == 64 && (h == 64 || h == 32)))
            out.push_back(where + ": " + texture + ": " + std::to_string(w) + "x" + std::to_string(h) +
                          "; a skin in a skin pack must be 64x64 or 64x32");
        if (std::find(skins.begin(), skins.end(), texture) == skins.end())
            out.push_back(at + ".texture: '" + texture + "' is not one of the profile's skins");
        else if (std::string asset; read_file(std::filesystem::path(assets) / texture, asset) && asset != png)
            out.push_back(where + ": " + texture + ": differs from the packaged asset of the same name");
    }
    for (const auto& s : skins)
        if (!textures.count(s)) out.push_back(where + ": skins.json: lists no skin with the texture " + s);
    // The game's validator refuses a picture in the pack that no skin wears (a pack icon aside).
    for (const auto& name : package.names)
        if (name.ends_with(".png") && !textures.count(name) && !name.starts_with("pack_icon"))
            out.push_back(where + ": " + name + ": a picture no skin of skins.json wears");

    // texts/: the game's languages that are ours, each naming the pack and every skin.
    json languages;
    if (!read("texts/languages.json", text) || !parse("texts/languages.json", text, languages)) return;
    if (!languages.is_array()) {
        out.push_back(where + ": texts/languages.json: must be a list of language codes");
        return;
    }
    std::set<std::string> listed;
    for (const auto& l : languages) {
        const std::string code = l.is_string() ? l.get<std::string>() : l.dump();
        if (!kGameLanguages.count(code)) {
            out.push_back(where + ": texts/languages.json: '" + code + "' is not one of the game's languages");
            continue;
        }
        listed.insert(code);
    }
    for (const char* ours : kOurLanguages)
        if (!listed.count(ours))
            out.push_back(where + ": texts/languages.json: lacks " + std::string(ours) +
                          "; the pack names its skins in each of the app's languages that the game has");
    for (const auto& code : listed) {
        const std::string name = "texts/" + code + ".lang";
        if (!read(name, text)) continue;
        if (utf8_length(text) < 0) {
            out.push_back(where + ": " + name + ": not valid UTF-8");
            continue;
        }
        const auto entries = lang_entries(text);
        std::set<std::string> keys{"skinpack." + pack_key};
        for (const auto& k : skin_keys) keys.insert("skin." + pack_key + "." + k);
        for (const auto& k : keys) {
            auto it = entries.find(k);
            if (it == entries.end() || blank(it->second)) out.push_back(where + ": " + name + ": " + k + ": no name");
        }
        // As the game's validator: a key with blanks around it, or a skin name no skin has.
        for (const auto& [k, value] : entries) {
            if (k.empty() || blank(k.substr(0, 1)) || blank(k.substr(k.size() - 1)))
                out.push_back(where + ": " + name + ": '" + k + "': a key must not start or end with a blank");
            else if ((k.starts_with("skin.") || k.starts_with("skinpack.")) && !keys.count(k))
                out.push_back(where + ": " + name + ": " + k + ": names no skin of skins.json");
        }
    }
}

}  // namespace tools
