#include "product_tools/check_profile.hpp"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>

#include "host/bundled_product.hpp"
#include "product_tools/tools.hpp"
#include "engine/echo.hpp"
#include "engine/path.hpp"
#include "engine/scene_loader.hpp"
#include "install/skin_pack.hpp"
#include "profile/app_profile.hpp"
#include "profile/strings.hpp"
#include "product_tools/product_rules.hpp"

namespace tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string field_text(const json& doc, const char* field) {
    auto it = doc.find(field);
    return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool readable_file(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    std::ifstream in(p, std::ios::binary);
    return static_cast<bool>(in);
}

// A relative path that stays inside the folder it is looked up in.
bool is_inside_name(const std::string& name) {
    const fs::path p(name);
    if (name.empty() || p.is_absolute()) return false;
    for (const auto& part : p)
        if (part == "..") return false;
    return true;
}

// Pictures a scene names itself (not those a component sets later) must be found where the
// program looks: the assets folder, then the scene list's folder; the ".png" may be left off.
void check_scene_pictures(engine::Node& node, const std::vector<fs::path>& dirs, const std::string& file,
                          Problems& out) {
    auto check = [&](const std::string& name, const char* key) {
        if (name.empty()) return;
        bool found = false;
        if (is_inside_name(name))
            for (const auto& d : dirs)
                for (const std::string& candidate : {name, name + ".png"}) found = found || readable_file(d / candidate);
        if (!found)
            out.push_back("scene " + file + ": node '" + node.path() + "': " + key + " '" + name +
                          "' is not among the packaged assets or beside the scenes");
    };
    if (auto* img = node.image()) check(img->sprite(), "image.sprite");
    if (auto* raw = node.raw_image()) check(raw->texture(), "raw_image.texture");
    for (const auto& child : node.children()) check_scene_pictures(*child, dirs, file, out);
}

// Every label's key is in the text table (a missing one would show the bare key).
void check_scene_keys(engine::Scene& scene, const profile::StringTable* table, const std::string& file,
                      Problems& out) {
    if (!table) return;
    for (engine::Node* n : scene.nodes())
        if (auto* t = n->text(); t && !t->key().empty() && !table->has(t->key()))
            out.push_back("scene " + file + ": node '" + n->path() + "': text.key '" + t->key() +
                          "' is not in the text table");
}

// The longest text of the table, in characters: its longest, a hint, takes three lines.
constexpr long kLongestTableText = 240;

// Every text in all five languages: a gap shows English to that language's users. None longer
// than a label or hint of the app holds.
void check_translations(const profile::StringTable& table, const std::string& where, Problems& out) {
    for (const auto& [key, texts] : table.entries())
        for (Language l : profile::kLanguages) {
            const std::string& t = texts[static_cast<std::size_t>(l)];
            if (t.empty())
                out.push_back(where + " " + key + ": no " + profile::language_code(l) + " translation (missing or empty)");
            else if (const long n = utf8_length(t); n > kLongestTableText)
                out.push_back(where + " " + key + ": the " + profile::language_code(l) + " text has " +
                              std::to_string(n) + " characters; must be at most " + std::to_string(kLongestTableText));
        }
}

}  // namespace

CheckReport check_product(const CheckInputs& in) {
    CheckReport report;
    Problems& out = report.problems;

    json doc;
    {
        std::ifstream f(in.profile, std::ios::binary);
        if (!f) {
            report.unreadable = "cannot read the profile " + in.profile;
            return report;
        }
        std::stringstream ss;
        ss << f.rdbuf();
        try {
            doc = json::parse(ss.str());
        } catch (const json::exception& e) {  // bad syntax, or a number no double holds
            report.unreadable = "the profile " + in.profile + " is not valid JSON: " + e.what();
            return report;
        }
        if (!doc.is_object()) {
            report.unreadable = "the profile " + in.profile + " is not a JSON object";
            return report;
        }
    }
    std::error_code ec;
    if (!fs::is_directory(in.assets, ec)) {
        report.unreadable = "cannot read the assets folder " + in.assets;
        return report;
    }
    std::vector<std::string> scene_files;
    try {
        scene_files = engine::SceneLoader::load_scene_list(in.scenes);
    } catch (const std::exception& e) {
        report.unreadable = std::string("cannot read the scene list: ") + e.what();
        return report;
    }

    check_profile_fields(doc, out);

    // Every named asset: present, readable, and what its field says it is.
    const fs::path assets(in.assets);
    PackageChecker packages;
    struct Asset {
        const char* field;
        enum { Package, Skin, Wallpaper } kind;
        const char* ending;
    };
    static const Asset kAssets[] = {
        {"FileName1", Asset::Package, ".mcaddon"}, {"FileName2", Asset::Package, ".mcpack"},
        {"Skin1", Asset::Skin, ".png"},           {"Skin2", Asset::Skin, ".png"},
        {"Skin3", Asset::Skin, ".png"},           {"Skin4", Asset::Skin, ".png"},
        {"Skin5", Asset::Skin, ".png"},           {"Skin6", Asset::Skin, ".png"},
        {"Wallpaper1", Asset::Wallpaper, ".png"}, {"Wallpaper2", Asset::Wallpaper, ".png"},
    };
    for (const auto& a : kAssets) {
        const std::string name = field_text(doc, a.field);
        // A name that is not bare was reported above and is never joined to a path.
        if (name.empty() || !engine::is_bare_file_name(name) || name.find("..") != std::string::npos) continue;
        const std::string where = std::string(a.field) + " (" + name + ")";
        const fs::path path = assets / name;
        if (!fs::exists(path, ec)) {
            out.push_back(where + ": missing from the assets folder " + in.assets);
            continue;
        }
        if (!fs::is_regular_file(path, ec)) {  // a FIFO, a folder, a link to a device
            out.push_back(where + ": not a regular file");
            continue;
        }
        if (!readable_file(path)) {
            out.push_back(where + ": cannot be read");
            continue;
        }
        if (a.kind == Asset::Package)
            packages.check(path.string(), where, name.ends_with(".mcpack") ? ".mcpack" : ".mcaddon", out,
                           report.warnings);
        else
            check_picture(path.string(), where, a.kind == Asset::Skin, out);
    }

    // Every other picture the product ships decodes too: one that does not would leave its
    // screen drawn without it (a menu on white). Each is read only within the size bound.
    {
        std::set<std::string> named;
        for (const auto& a : kAssets)
            if (a.kind != Asset::Package) named.insert(field_text(doc, a.field));
        std::vector<fs::path> pictures;
        for (auto it = fs::recursive_directory_iterator(assets, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::string ending = it->path().extension().string();
            for (auto& c : ending) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (ending == ".png" && !named.count(it->path().lexically_relative(assets).string())) pictures.push_back(it->path());
        }
        std::sort(pictures.begin(), pictures.end());
        for (const auto& path : pictures) {
            const std::string where = "asset " + engine::echo(path.lexically_relative(assets).string(), 160);
            if (!fs::is_regular_file(path, ec)) out.push_back(where + ": not a regular file");
            else check_picture(path.string(), where, false, out);
        }
    }

    // The skin pack of the profile's six skins.
    {
        std::vector<std::string> skins;
        for (const char* field : {"Skin1", "Skin2", "Skin3", "Skin4", "Skin5", "Skin6"}) skins.push_back(field_text(doc, field));
        const fs::path pack = assets / kSkinPackFileName;
        if (!fs::exists(pack, ec)) out.push_back(std::string(kSkinPackFileName) + ": missing from the assets folder " + in.assets);
        else packages.check_skin_pack(pack.string(), kSkinPackFileName, skins, in.assets, out);
    }

    std::optional<profile::StringTable> table;
    const std::string strings_where = "strings " + fs::path(in.strings).filename().string();
    try {
        table = profile::StringTable::load(in.strings);
        check_translations(*table, strings_where, out);
    } catch (const profile::ProfileError& e) {
        out.push_back(strings_where + ": " + e.what());
    }

    // Scenes: each loads, which resolves every field, path and button binding.
    std::set<std::string> readable_scenes;  // a scene listed twice is read for its looks once
    for (const auto& file : scene_files) {
        try {
            auto scene = engine::SceneLoader::load_file(file);
            check_scene_pictures(scene->root(), {assets, fs::path(in.scenes).parent_path()}, file, out);
            check_scene_keys(*scene, table ? &*table : nullptr, file, out);
            if (readable_scenes.insert(file).second)
                check_scene_readability(*scene, {assets, fs::path(in.scenes).parent_path()}, file, out);
            for (const auto& note : scene->outdated()) report.warnings.push_back("scene " + note);
        } catch (const engine::SceneError& e) {
            out.push_back(std::string("scene ") + e.what());  // names the file, node and key
        } catch (const std::exception& e) {
            out.push_back("scene " + file + ": " + e.what());
        }
    }
    return report;
}

int run_check_profile(const CheckInputs& inputs, std::ostream& out, std::ostream& err) {
    const CheckReport r = check_product(inputs);
    if (!r.unreadable.empty()) {
        err << "check-profile: " << r.unreadable << "\n";
        return 2;
    }
    for (const auto& w : r.warnings) out << "warning: " << w << "\n";
    for (const auto& p : r.problems) out << p << "\n";
    if (r.problems.empty()) {
        out << "check-profile: " << inputs.profile << " and the assets in " << inputs.assets
            << " pass every check\n";
        return 0;
    }
    err << "check-profile: " << r.problems.size() << (r.problems.size() == 1 ? " problem" : " problems") << "\n";
    return 1;
}

namespace {

// The program's subcommand; its options default to the bundled sample product.
const auto& g_bundled = automation::bundled_product();
CheckInputs g_inputs{g_bundled.profile, g_bundled.assets, g_bundled.scenes, g_bundled.strings};

AUTOMATION_TOOL(check_profile, automation::Tool{
    "check-profile", "check a product build: its profile, packaged assets and scenes",
    [](CLI::App& sub) {
        automation::add_product_option(sub, g_inputs.profile, g_inputs.scenes, g_inputs.strings, g_inputs.assets);
        sub.add_option("--profile", g_inputs.profile, "product profile")->capture_default_str();
        sub.add_option("--assets", g_inputs.assets, "packaged assets folder")->capture_default_str();
        sub.add_option("--scenes", g_inputs.scenes, "scene list")->capture_default_str();
        sub.add_option("--strings", g_inputs.strings, "the product's text table")->capture_default_str();
    },
    [] { return run_check_profile(g_inputs, std::cout, std::cerr); }});

}  // namespace

}  // namespace tools
