#include "product_tools/new_product.hpp"

#include <CLI/CLI.hpp>

#include <cctype>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "product_tools/tools.hpp"
#include "install/skin_pack.hpp"
#include "profile/app_profile.hpp"
#include "product_tools/check_profile.hpp"
#include "product_tools/product_builder.hpp"
#include "product_tools/product_rules.hpp"
#include "product_tools/product_sources.hpp"
#include "product_tools/product_stage.hpp"

namespace tools {
namespace {

namespace fs = std::filesystem;
using ordered = nlohmann::ordered_json;

constexpr std::size_t kMaxSampleBytes = 16u << 20;

ordered read_json(const std::string& path) {
    const std::string text = read_input_file(path, kMaxSampleBytes);
    try {
        return ordered::parse(text);
    } catch (const ordered::exception& e) {
        throw InputError(path + ": not valid JSON: " + e.what());
    }
}

std::string count_of(std::size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// Skin PNGs name no pack: it takes the app's name, which is the same in every language.
void name_skin_pack(Sources& src, const std::string& app_name) {
    std::string key;
    bool word_start = true;
    for (char c : app_name) {
        const bool alnum = std::isalnum(static_cast<unsigned char>(c)) != 0;
        if (alnum) key += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        word_start = !alnum;
    }
    src.skins.pack_key = key + "Skins";
    for (std::size_t l = 0; l < 5; ++l) {
        src.skins.pack_name.text[l] = app_name;
        src.skins.pack_name.from[l] = "the app's name (skin PNGs name no pack)";
    }
}

void print(const Report& r, const Sources& src, const fs::path& target, std::size_t files, std::ostream& out) {
    out << "new-product: " << target.string() << "\nprofile.json:\n";
    for (const auto& l : r.profile) out << l << "\n";
    out << "strings.json (the design's table, with the product's names):\n";
    for (const auto& l : r.texts) out << l << "\n";
    out << "assets/ (" << files << " files; the packages as they are, the skin pack rebuilt with fresh uuids):\n";
    for (const auto& l : r.pictures) out << l << "\n";
    if (!src.notes.empty()) {
        out << "notes:\n";
        for (const auto& n : src.notes) out << "  " << n << "\n";
    }
    if (!r.gaps.empty()) {
        out << "gaps the packs leave (" << r.gaps.size() << "; fill them in profile.json or strings.json):\n";
        for (const auto& g : r.gaps) out << "  " << g << "\n";
    }
}

}  // namespace

int run_new_product(const NewProductInputs& in, std::ostream& out, std::ostream& err) {
    try {
        if (!profile::is_application_id(in.id))
            throw InputError("--id '" + in.id + "': must be an application identifier, like \"com.example.app\"");
        const fs::path target = target_folder(in.out);
        sweep_dead_stages(target);

        ordered sample_profile = read_json(in.sample.profile);
        const std::vector<std::string> slots = {sample_profile.value("Wallpaper1", std::string()),
                                                sample_profile.value("Wallpaper2", std::string())};
        Sources src = read_sources(in.from, {in.sample.assets, slots});
        if (src.skins.pack_key.empty()) name_skin_pack(src, in.name.empty() ? src.addon1.name.text[0] : in.name);
        const ordered sample_skins = read_json((fs::path(in.sample.assets) / "skins.json").string());
        ordered sample_manifest;
        {
            PackageEntries pack;
            Problems problems;
            std::string text;
            const std::string path = (fs::path(in.sample.assets) / kSkinPackFileName).string();
            if (!open_package(path, path, pack, problems) || !read_entry(pack.zip.get(), "manifest.json", text))
                throw InputError(path + ": the sample's skin pack cannot be read");
            sample_manifest = ordered::parse(text, nullptr, false);
            if (!sample_manifest.is_object() || !sample_manifest["header"].is_object() || !sample_manifest["modules"].is_array())
                throw InputError(path + ": the sample's skin pack has no manifest to follow");
        }

        Parents parents(target);
        Stage stage(target);
        Builder b(in, src, sample_profile, read_json(in.sample.strings));
        b.build_profile();
        b.build_strings(sample_skins, slots);
        b.build_assets(stage.path() / ".skin_pack.zip", sample_manifest, slots);
        b.rule_gaps();

        write_synced(stage.path() / "profile.json", b.profile.dump(2) + "\n");
        write_synced(stage.path() / "strings.json", b.strings.dump(2) + "\n");
        copy_synced(fs::path(in.sample.scenes).parent_path(), stage.path() / "scenes");
        fs::create_directory(stage.path() / "assets");
        b.assets.write(stage.path() / "assets");
        stage.put_in_place(target);
        parents.kept();

        print(b.report, src, target, b.assets.size(), out);
        CheckInputs check{(target / "profile.json").string(), (target / "assets").string(),
                          (target / "scenes" / fs::path(in.sample.scenes).filename()).string(),
                          (target / "strings.json").string()};
        const CheckReport r = check_product(check);
        if (r.problems.empty() && r.unreadable.empty()) {
            out << "check-profile: the product passes every check\n";
            return 0;
        }
        // Written, but not yet a product to ship: a script or a build stops here.
        out << "check-profile: " << (r.unreadable.empty() ? count_of(r.problems.size(), "problem") : r.unreadable)
            << "; packdeck check-profile --product " << target.string() << " lists them\n";
        return 1;
    } catch (const InputError& e) {
        err << "new-product: " << e.what() << "\n";
    } catch (const std::exception& e) {  // a file system failure, or a sample file of the wrong shape
        err << "new-product: " << e.what() << "\n";
    }
    err << "new-product: nothing written\n";
    return 2;
}

namespace {

NewProductInputs g_inputs;

AUTOMATION_TOOL(new_product, automation::Tool{
    "new-product", "make a product build from a folder of packs: profile, texts, design and assets",
    [](CLI::App& sub) {
        sub.add_option("--from", g_inputs.from,
                       "folder with the two add-ons (.mcaddon, .mcpack), a skin pack or six skin*.png, two wallpapers")
            ->required();
        sub.add_option("--id", g_inputs.id, "the application identifier, like com.example.app")->required();
        sub.add_option("--out", g_inputs.out, "the product folder to make (new, or empty)")->required();
        sub.add_option("--name", g_inputs.name, "the app's name, two words (default: the first add-on's name)");
        sub.add_option("--account", g_inputs.account, "the maker's name, two upper-case words");
        sub.add_option("--policy-url", g_inputs.policy_url, "the privacy policy's https address");
        sub.add_option("--ad-key", g_inputs.ad_key, "the ad network's application key");
        sub.add_option("--button-color", g_inputs.button_color, "the buttons' colour, \"#\" and six hexadecimal digits");
        sub.add_option("--down-color", g_inputs.down_color, "the profile's DownButton colour");
        sub.add_option("--progress-color", g_inputs.progress_color, "the progress bar's colour");
        sub.add_option("--title-color", g_inputs.title_color, "the titles' colour");
    },
    [] { return run_new_product(g_inputs, std::cout, std::cerr); }});

}  // namespace

}  // namespace tools
