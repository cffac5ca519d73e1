// The product check on the sample product and on broken copies of it, one fault each.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/registry.hpp"
#include "support/community_packs.hpp"
#include "support/pictures.hpp"
#include "support/program.hpp"
#include "support/zip_entries.hpp"
#include "product_tools/check_profile.hpp"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::read_zip;
using testing_support::write_zip;
using testing_support::TempHome;

// A component of the fixture scene, so a button binding has something to resolve against.
struct ProductProbe : engine::Component {
    // The body is empty because the tests here look at whether a scene's call resolves to this
    // operation, not at what it does.
    void Go() {}
    // The text "Go" is what a scene spells after the dot in "ProductProbe.Go". The scenes built in
    // this file use that spelling, so a rename here must be made there too, or their buttons
    // resolve to nothing and add a problem line.
    static void describe(engine::TypeBuilder<ProductProbe>& t) { t.op("Go", &ProductProbe::Go); }
};
ENGINE_COMPONENT(ProductProbe);

std::string read(const fs::path& p) { return testing_support::read_file(p); }

std::string png_bytes(int w, int h);

// Paints one opaque colour, so a picture differs from another of the same size in nothing but its
// dimensions. The function returns void because gtest's ASSERT macros leave by a plain return. A
// failed assertion ends this helper but not its caller.
void write_png(const fs::path& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(s, nullptr);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 90, 160, 255));
    ASSERT_EQ(IMG_SavePNG(s, path.c_str()), 0);
    SDL_FreeSurface(s);
}

// Builds a manifest that is well formed apart from what the caller passes in, so a test can bring
// in one fault at a time. The version is taken as json rather than as a list: the default gives
// the array [1, 0, 0], while passing "1.0.0" gives a JSON string. The module's own version stays
// an array in both cases.
std::string manifest(const std::string& uuid, const std::string& module_uuid, const std::string& type,
                     json version = {1, 0, 0}) {
    // In nlohmann's brace syntax a list of pairs whose first parts are strings becomes an object,
    // and any other list becomes an array. So {1, 20, 0} is an array, and the additional pair of
    // braces after "modules" makes an array holding one object. Dropping that pair would change
    // the shape of the document.
    return json{{"format_version", 2},
                {"header", {{"name", "Pack"}, {"description", "A pack"}, {"uuid", uuid}, {"version", version},
                            {"min_engine_version", {1, 20, 0}}}},
                {"modules", {{{"type", type}, {"uuid", module_uuid}, {"version", {1, 0, 0}}}}}}
        .dump();
}

// IMG_SavePNG writes to a path, so the bytes go through a scratch file and are read back. The
// string returned holds its own copy of them and does not depend on the scratch folder afterwards.
std::string png_bytes(int w, int h) {
    TempHome scratch;
    const auto path = scratch.path() / "p.png";
    write_png(path, w, h);
    return read(path);
}

// The four uuids differ in their first digit, so packs built from them clash only where a test
// repeats one on purpose. They have no letters, which keeps the question of letter case out of the
// tests that are not about it.
const char* kU1 = "11111111-2222-4333-8444-555555555555";
const char* kU2 = "21111111-2222-4333-8444-555555555555";
const char* kU3 = "31111111-2222-4333-8444-555555555555";
const char* kU4 = "41111111-2222-4333-8444-555555555555";

// A copy of the sample product (profile and built assets) with a small scene of our own.
struct Product {
    // Must stay the first member. Members are initialised in the order they are declared, and the
    // initialiser of assets calls home.path().
    TempHome home;
    // The profile and the text table are held as parsed JSON in memory. A test edits them freely,
    // and nothing reaches the disk until inputs() writes them out.
    json profile = json::parse(read(testing_support::sample_profile()));
    json strings = json::parse(read(fs::path(PACKDECK_SOURCE_DIR) / "product/strings.json"));
    fs::path assets = home.path() / "assets";
    std::string scene = R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
        {"name": "Logic", "components": [{"type": "ProductProbe"}]},
        {"name": "Icon", "image": {"sprite": "app_icon.png"}},
        {"name": "Title", "text": {"key": "menu.skins", "color": "#FFFFFF"}},
        {"name": "Go", "size": [144, 144], "image": {"color": "#0F1E31"}, "button": {"on_click": [{"call": "ProductProbe.Go"}]}}]}})";

    std::string scene_list = R"({"scenes": ["scene.json"]})";

    // Copies the whole asset tree, so a test may delete, cut or replace files without touching the
    // sample that the other tests start from.
    Product() { fs::copy(testing_support::sample_assets(), assets, fs::copy_options::recursive); }
    // Looks the file name up in the profile as it is now, so after a field is changed this gives
    // the new name's path. The method is const, and nlohmann's const lookup requires the key to
    // exist: pass only fields the profile has.
    fs::path asset(const char* field) const { return assets / profile[field].get<std::string>(); }
    // Rewrites one entry of the skin pack (an empty text removes it).
    void skin_pack_entry(const std::string& name, const std::string& data) {
        // A zip entry is not edited in place: the pack is read whole, changed in memory and
        // written back whole. Several changes in a row are fine, since each call starts from what
        // the one before it wrote.
        auto entries = read_zip(assets / "skin_pack.mcpack");
        // Empty data means removal, so this helper cannot put an empty entry into the pack.
        if (data.empty()) entries.erase(name);
        else entries[name] = data;
        write_zip(assets / "skin_pack.mcpack", entries);
    }
    std::string skin_pack_text(const std::string& name) { return read_zip(assets / "skin_pack.mcpack")[name]; }
    void skins_json(const std::function<void(json&)>& change) {
        // Starts from the pack's copy of skins.json and writes the changed text to both places,
        // the pack and the loose file among the assets. The product check reports the two when
        // they differ, so changing one alone would add a line about that to whatever fault the
        // test is after.
        json doc = json::parse(skin_pack_text("skins.json"));
        change(doc);
        skin_pack_entry("skins.json", doc.dump());
        std::ofstream(assets / "skins.json", std::ios::binary) << doc.dump();
    }
    // Gives a profile skin another file name: the asset, the skin pack's copy and skins.json follow.
    void rename_skin(const char* field, const std::string& name) {
        // A copy of the old name, needed to the end of the method: the asset, the pack's entry and
        // skins.json are all looked up by it.
        const std::string old = profile[field];
        // The new name must differ from the old one. With equal names the erase below would remove
        // the picture that was just stored under it.
        fs::rename(assets / old, assets / name);
        auto entries = read_zip(assets / "skin_pack.mcpack");
        entries[name] = entries[old];
        entries.erase(old);
        // Has to come before the call to skins_json, which reads the pack from the disk again.
        // Written after it, these entries would put back the old skins.json that was read with
        // them.
        write_zip(assets / "skin_pack.mcpack", entries);
        skins_json([&](json& d) {
            for (auto& skin : d["skins"])
                if (skin["texture"] == old) skin["texture"] = name;
        });
        // Last, so that the profile and the files agree once the method returns and asset(field)
        // finds the renamed picture.
        profile[field] = name;
    }
    // Writes the present state of the product to files and returns their paths. Change the members
    // first and call this afterwards, since later edits stay in memory until the next call. A
    // second call writes to the same paths, so inputs returned earlier then point at the new
    // contents too.
    tools::CheckInputs inputs() {
        tools::CheckInputs in;
        in.profile = home.write("p/profile.json", profile.dump()).string();
        // The scene lies beside scenes.json, which names it by its bare file name. A test that
        // sets scene_list must keep "scene.json" in it for this scene to be used.
        home.write("p/scene.json", scene);
        in.scenes = home.write("p/scenes.json", scene_list).string();
        in.assets = assets.string();
        in.strings = home.write("p/strings.json", strings.dump()).string();
        return in;
    }
};

std::string join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The baseline for the tests that count problem lines. If the unchanged sample had a problem of
// its own, each count of one below would be off, so look here first when many cases fail together.
TEST(CheckProfile, TheSampleProductWithItsAssetsIsClean) {
    Product p;
    const auto report = tools::check_product(p.inputs());
    EXPECT_TRUE(report.unreadable.empty()) << report.unreadable;
    EXPECT_TRUE(report.problems.empty()) << join(report.problems);
    EXPECT_TRUE(report.warnings.empty()) << join(report.warnings);
}

TEST(CheckProfile, ItemIconsInTheDeprecatedFormAreWarnedOfByFile) {
    // Wraps an icon value in an otherwise identical item, so the form of the icon is all that
    // differs between the files below.
    auto item = [](const json& icon) {
        return json{{"format_version", "1.20.20"},
                    {"minecraft:item", {{"description", {{"identifier", "x:y"}}}, {"components", {{"minecraft:icon", icon}}}}}}
            .dump();
    };
    Product p;
    // Three forms of icon and one file that does not parse. Only old.json, whose icon is an object
    // with "texture", is to be warned of; a plain string and an object with "textures" pass.
    // broken.json is expected to add neither a problem nor a warning.
    write_zip(p.asset("FileName1"), {{"BP/manifest.json", manifest(kU1, kU2, "data")},
                                     {"BP/pack_icon.png", "png"},
                                     {"BP/items/old.json", item({{"texture", "old"}})},
                                     {"BP/items/string.json", item("plain")},
                                     {"BP/items/map.json", item({{"textures", {{"default", "mapped"}}}})},
                                     {"BP/items/broken.json", "{"}});
    const auto report = tools::check_product(p.inputs());
    EXPECT_TRUE(report.problems.empty()) << join(report.problems);  // the game still loads it
    // An ASSERT rather than an EXPECT, because the lines after it index warnings[0], which must
    // exist.
    ASSERT_EQ(report.warnings.size(), 1u) << join(report.warnings);
    // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
    // with".
    EXPECT_EQ(report.warnings[0].rfind("FileName1 (block_raiders.mcaddon): BP/items/old.json: minecraft:icon", 0), 0u)
        << report.warnings[0];
    // The word is looked for anywhere in the line, so the wording around it may change without
    // breaking the test.
    EXPECT_NE(report.warnings[0].find("deprecated"), std::string::npos);
}

TEST(CheckProfile, EachFaultIsReportedNamingItsFieldOrFile) {
    struct Case {
        const char* fault;
        std::function<void(Product&)> make;
        std::string line_start;  // the field or file the one problem line names first
        std::string rule;        // words of the rule it breaks
        // Most faults leave this at 1. It is 2 for the 65x64 skin, where the asset breaks the size
        // rule and also stops matching the copy in the pack.
        std::size_t lines = 1;   // problem lines in all
    };
    // 150 Arabic letters take 300 bytes: inside 270..350 if bytes were counted.
    std::string short_arabic;
    for (int i = 0; i < 150; ++i) short_arabic += "ب";
    const std::vector<Case> cases = {
        {"bad colour", [](Product& p) { p.profile["ButtonColor"] = "#0F1E3G"; }, "ButtonColor:", "six hexadecimal"},
        // The bar's fill over its track: darker than the track, or too close to it (as the dark
        // teal on the navy button colour is), a full bar reads as empty.
        {"bar fill darker than its track", [](Product& p) { p.profile["ColorProgressBar"] = "#0A0F18"; },
         "ColorProgressBar:", "brighter than its track (ButtonColor) by 3:1 or more; it is darker"},
        {"bar fill too close to its track", [](Product& p) { p.profile["ColorProgressBar"] = "#08596D"; },
         "ColorProgressBar:", "by 3:1 or more; it is only 2.1:1"},
        {"short Arabic description", [&](Product& p) { p.profile["AboutModeArabic1"] = short_arabic; },
         "AboutModeArabic1:", "150 characters; must be 270 to 350"},
        {"pack inside an extra folder",
         [](Product& p) {
             // Both files sit below glow/, so nothing is at the root of the archive where a pack's
             // manifest belongs.
             write_zip(p.asset("FileName2"), {{"glow/manifest.json", manifest(kU1, kU2, "resources")},
                                              {"glow/pack_icon.png", "png"}});
         },
         "FileName2 (glow_ores.mcpack):", "extra top-level folder 'glow/'"},
        // The game takes an .mcaddon of .mcpack files: each is checked as a pack of its own.
        {"an .mcaddon's .mcpack without its icon",
         [](Product& p) {
             // The four uuids are distinct and BP has its icon, which leaves the icon missing from
             // RP as the one fault. The expected line names the inner archive after the outer one.
             write_zip(p.asset("FileName1"),
                       {{"BP.mcpack", testing_support::zip_bytes({{"manifest.json", manifest(kU1, kU2, "data")},
                                                                  {"pack_icon.png", "png"}})},
                        {"RP.mcpack", testing_support::zip_bytes({{"manifest.json", manifest(kU3, kU4, "resources")}})}});
         },
         "FileName1 (block_raiders.mcaddon): RP.mcpack: pack_icon.png: missing", "every pack has an icon"},
        {"an .mcaddon's .mcpack that is no zip",
         [](Product& p) { write_zip(p.asset("FileName1"), {{"BP.mcpack", "not a zip"}}); },
         "FileName1 (block_raiders.mcaddon): BP.mcpack: not a zip archive", ""},
        {"two packs with one uuid",
         [](Product& p) {
             // Only the header uuid kU1 is shared; the modules have kU2 and kU3. The line is
             // expected on RP, the second of the two packs, and says where else the uuid is used.
             write_zip(p.asset("FileName1"), {{"BP/manifest.json", manifest(kU1, kU2, "data")},
                                              {"BP/pack_icon.png", "png"},
                                              {"RP/manifest.json", manifest(kU1, kU3, "resources")},
                                              {"RP/pack_icon.png", "png"}});
         },
         "FileName1 (block_raiders.mcaddon): RP/manifest.json: header.uuid:", "also used by"},
        // A uuid is a number: its letters' case does not make another one.
        {"two packs with one uuid in two cases",
         [](Product& p) {
             // The same digits with the letters a to d in the other case. The module uuids stay
             // different, so the headers are the one possible clash.
             const char* lower = "a1111111-2222-4333-8444-55555555abcd";
             const char* upper = "A1111111-2222-4333-8444-55555555ABCD";
             write_zip(p.asset("FileName1"), {{"BP/manifest.json", manifest(lower, kU2, "data")},
                                              {"BP/pack_icon.png", "png"},
                                              {"RP/manifest.json", manifest(upper, kU3, "resources")},
                                              {"RP/pack_icon.png", "png"}});
         },
         "FileName1 (block_raiders.mcaddon): RP/manifest.json: header.uuid:", "also used by"},
        {"version as a string",
         [](Product& p) {
             // The text "1.0.0" takes the place of the default array in the header alone, so
             // header.version is reported and the module's version is not.
             write_zip(p.asset("FileName2"), {{"manifest.json", manifest(kU3, kU4, "resources", "1.0.0")},
                                              {"pack_icon.png", "png"}});
         },
         "FileName2 (glow_ores.mcpack): manifest.json: header.version:", "three integers"},
        // The skin pack's copy of the picture is then out of step too: a second line.
        {"65x64 skin", [](Product& p) { write_png(p.asset("Skin3"), 65, 64); }, "Skin3 (skin_ninja_customslim.png):",
         "65x64; a skin must be 64x64, 64x32 or 128x128", 2},
        {"missing asset", [](Product& p) { fs::remove(p.asset("Wallpaper2")); },
         "Wallpaper2 (wallpaper_night_sky.png):", "missing"},
        {"slim geometry misspelt",
         [](Product& p) { p.skins_json([](json& d) { d["skins"][2]["geometry"] = "geometry.humanoid.slim"; }); },
         "skin_pack.mcpack: skins.json: skins[2].geometry:", "geometry.humanoid.customSlim"},
        {"a paid skin, which a free pack cannot hold",
         [](Product& p) { p.skins_json([](json& d) { d["skins"][1]["type"] = "paid"; }); },
         "skin_pack.mcpack: skins.json: skins[1].type:", "must be \"free\""},
        {"a 128x128 skin, which the profile takes but a skin pack does not",
         [](Product& p) {
             // Both copies get the same 128x128 picture. Without the second step the pack's old
             // picture would differ from the asset and add a line of its own, and the case expects
             // one line.
             write_png(p.asset("Skin5"), 128, 128);
             p.skin_pack_entry(p.profile["Skin5"], read(p.asset("Skin5")));
         },
         "skin_pack.mcpack: skin_miner_custom.png:", "128x128; a skin in a skin pack must be 64x64 or 64x32"},
        {"pack's picture older than the asset",
         [](Product& p) { p.skin_pack_entry(p.profile["Skin1"], png_bytes(64, 32)); },
         "skin_pack.mcpack: skin_raider_knight_custom.png:", "differs from the packaged asset"},
        {"skin pack manifest in the add-ons' format",
         [](Product& p) {
             // Changes one value of the pack's real manifest and leaves its uuids and module as
             // they were, so no other rule is touched.
             json m = json::parse(p.skin_pack_text("manifest.json"));
             m["format_version"] = 2;
             p.skin_pack_entry("manifest.json", m.dump());
         },
         "skin_pack.mcpack: manifest.json: format_version:", "must be the number 1 for a skin pack"},
        // Every picture the product ships decodes, not only the profile's: each names its file.
        {"a cut picture", [](Product& p) { fs::resize_file(p.assets / "background.png", 600); },
         "asset background.png:", "must be a PNG picture that decodes"},
        {"a bit flipped in a picture's data",
         [](Product& p) {
             // Flips one bit halfway through the file and keeps the length, so neither the
             // signature nor the size in the header is disturbed. PNG stores a checksum with each
             // chunk, which is how so small a change can be noticed.
             std::string png = read(p.assets / "addon1_card.png");
             png[png.size() / 2] ^= 0x10;
             std::ofstream(p.assets / "addon1_card.png", std::ios::binary) << png;
         },
         "asset addon1_card.png:", "must be a PNG picture that decodes"},
        {"a picture claiming 100000x100000",
         [](Product& p) {
             std::string png = read(p.assets / "icon_back.png");
             // A PNG begins with an 8-byte signature, then the header chunk's 4-byte length and
             // 4-byte type, so the width is at 8 + 4 + 4 = 16 and the height at 20, high byte
             // first. 0x000186A0 is 100000. The length 4 is passed to the string because the first
             // byte is zero and would otherwise end it. The chunk's checksum is left as it was,
             // yet the line expected is about the size rather than the decoding.
             for (int at : {16, 20}) png.replace(static_cast<std::size_t>(at), 4, std::string("\x00\x01\x86\xa0", 4));
             std::ofstream(p.assets / "icon_back.png", std::ios::binary) << png;
         },
         "asset icon_back.png:", "100000x100000; a picture must be at most 4096 on a side"},
        {"a picture that is a FIFO",
         [](Product& p) {
             // Opening a FIFO for reading normally waits until something opens it for writing, and
             // nothing here does. A check that opened the file before looking at its type would
             // hang this test instead of failing it.
             fs::remove(p.assets / "skin1_preview.png");
             ASSERT_EQ(mkfifo((p.assets / "skin1_preview.png").c_str(), 0600), 0);
         },
         "asset skin1_preview.png:", "not a regular file"},
        {"a picture that is a link to /dev/zero",
         [](Product& p) {
             // /dev/zero gives bytes without end, so reading the file whole would not finish. The
             // link leads to a device, and the type that counts is that of its target.
             fs::remove(p.assets / "addon1_large.png");
             fs::create_symlink("/dev/zero", p.assets / "addon1_large.png");
         },
         "asset addon1_large.png:", "not a regular file"},
        {"an add-on's package that is a link to /dev/zero",
         [](Product& p) {
             // The same trap for a package, which the product check reads as an archive rather
             // than as a picture. The old file has to go first, since a link cannot be made over
             // an existing name.
             fs::remove(p.asset("FileName2"));
             fs::create_symlink("/dev/zero", p.asset("FileName2"));
         },
         "FileName2 (glow_ores.mcpack):", "not a regular file"},
        {"skin pack manifest with an engine version",
         [](Product& p) {
             // The field is right in an add-on's manifest, where manifest() writes it too, and
             // wrong in a skin pack's.
             json m = json::parse(p.skin_pack_text("manifest.json"));
             m["header"]["min_engine_version"] = {1, 20, 0};
             p.skin_pack_entry("manifest.json", m.dump());
         },
         "skin_pack.mcpack: manifest.json: header.min_engine_version:", "a skin pack's manifest (format 1) has none"},
        {"slim arms on a picture tagged classic",
         [](Product& p) { p.skins_json([](json& d) { d["skins"][0]["geometry"] = "geometry.humanoid.customSlim"; }); },
         "skin_pack.mcpack: skins.json: skins[0].texture:",
         "'skin_raider_knight_custom.png' is tagged for classic arms but its geometry is geometry.humanoid.customSlim"},
        {"a skin's Russian name missing",
         [](Product& p) {
             // Puts "## " before the key, which turns the line into a comment. The key's text is
             // still in the file, so a plain search would find it although the skin has no name.
             // The key must be present to begin with: otherwise find returns npos and replace
             // throws.
             std::string ru = p.skin_pack_text("texts/ru_RU.lang");
             ru.replace(ru.find("skin.BlockRaidersSkins.ninja="), std::string("skin.BlockRaidersSkins.ninja=").size(),
                        "## skin.BlockRaidersSkins.ninja=");
             p.skin_pack_entry("texts/ru_RU.lang", ru);
         },
         "skin_pack.mcpack: texts/ru_RU.lang: skin.BlockRaidersSkins.ninja:", "no name"},
        {"a Spanish name for a skin the pack lacks",
         [](Product& p) { p.skin_pack_entry("texts/es_ES.lang", p.skin_pack_text("texts/es_ES.lang") + "skin.BlockRaidersSkins.pirate=Pirata\n"); },
         "skin_pack.mcpack: texts/es_ES.lang: skin.BlockRaidersSkins.pirate:", "names no skin of skins.json"},
        {"a key with a blank before it",
         [](Product& p) { p.skin_pack_entry("texts/pt_BR.lang", p.skin_pack_text("texts/pt_BR.lang") + " skin.x=Y\n"); },
         "skin_pack.mcpack: texts/pt_BR.lang: ' skin.x':", "must not start or end with a blank"},
        {"a picture in the pack that no skin wears",
         [](Product& p) { p.skin_pack_entry("skin_spare_custom.png", png_bytes(64, 64)); },
         "skin_pack.mcpack: skin_spare_custom.png:", "no skin of skins.json wears"},
        {"a language the game does not have",
         [](Product& p) { p.skin_pack_entry("texts/languages.json", R"(["en_US", "ru_RU", "es_ES", "es_MX", "pt_BR", "pt_PT", "ar_SA"])"); },
         "skin_pack.mcpack: texts/languages.json:", "'ar_SA' is not one of the game's languages"},
        {"Portuguese of Portugal left out",
         [](Product& p) { p.skin_pack_entry("texts/languages.json", R"(["en_US", "ru_RU", "es_ES", "es_MX", "pt_BR"])"); },
         "skin_pack.mcpack: texts/languages.json:", "lacks pt_PT"},
        {"skin pack module with an add-on's uuid",
         [](Product& p) {
             // The uuid already belongs to a module in another package, so this covers clashes
             // across the product's files, not just between the packs of one archive.
             json m = json::parse(p.skin_pack_text("manifest.json"));
             m["modules"][0]["uuid"] = "4bb835f6-4e9c-4db6-bbf6-0177121581a7";  // Glow-Ores' module
             p.skin_pack_entry("manifest.json", m.dump());
         },
         "skin_pack.mcpack: manifest.json: modules[0].uuid:", "also used by"},
        {"skin pack declared as a resource pack",
         [](Product& p) {
             // The pack still has one module, so it is the type that breaks the rule and not the
             // count.
             json m = json::parse(p.skin_pack_text("manifest.json"));
             m["modules"][0]["type"] = "resources";
             p.skin_pack_entry("manifest.json", m.dump());
         },
         "skin_pack.mcpack: manifest.json: modules:", "one module of type skin_pack"},
        {"assets' skins.json out of step with the pack's",
         [](Product& p) { std::ofstream(p.assets / "skins.json") << "{}"; }, "skins.json:", "differs from the skin pack's"},
        {"no skin pack", [](Product& p) { fs::remove(p.assets / "skin_pack.mcpack"); }, "skin_pack.mcpack:", "missing"},
        {"binding to an unknown operation",
         [](Product& p) {
             // The closing characters in the search text pin it to the button's call. The
             // replacement covers the name alone and leaves those characters in place, so the
             // scene remains valid JSON and "Fly" is simply an operation that ProductProbe does
             // not describe.
             const auto at = p.scene.find("ProductProbe.Go\"}]");
             p.scene.replace(at, std::string("ProductProbe.Go").size(), "ProductProbe.Fly");
         },
         "scene ", "Fly"},
        {"scene picture not among the assets",
         [](Product& p) {
             // The scene's Icon node shows this picture. Deleting the file is enough, and the
             // scene itself is unchanged.
             fs::remove(p.assets / "app_icon.png");
         },
         "scene ", "node 'Canvas/Icon': image.sprite 'app_icon.png' is not among the packaged assets"},
        {"removed translation", [](Product& p) { p.strings["menu.skins"].erase("ru"); },
         "strings strings.json menu.skins:", "no ru translation"},
        {"empty translation", [](Product& p) { p.strings["common.back"]["ar"] = ""; },
         "strings strings.json common.back:", "no ar translation"},
        {"scene key the table lacks", [](Product& p) { p.strings.erase("menu.skins"); },
         "scene ", "node 'Canvas/Title': text.key 'menu.skins' is not in the text table"},
        {"translation in a sixth language", [](Product& p) { p.strings["menu.skins"]["fr"] = "Peaux"; },
         "strings strings.json:", "strings.menu.skins.fr: not one of en, ru, es, pt, ar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // A new product for each case, so no fault carries over into the next one. The fault is
        // made before inputs() is called, because that call is what writes the profile, scene and
        // texts to the disk.
        Product p;
        c.make(p);
        const auto report = tools::check_product(p.inputs());
        // An ASSERT here and on the next line ends the whole test, so the cases after a failing
        // one are not run. Mend the first failure before judging the rest.
        ASSERT_TRUE(report.unreadable.empty()) << report.unreadable;
        ASSERT_EQ(report.problems.size(), c.lines) << join(report.problems);
        // Only the first problem line is compared. Where a case expects two lines, the second is
        // covered by the count alone.
        EXPECT_EQ(report.problems[0].rfind(c.line_start, 0), 0u) << report.problems[0];
        // An empty rule is found in any text, so a case with "" relies on line_start and the
        // count.
        EXPECT_NE(report.problems[0].find(c.rule), std::string::npos) << report.problems[0];
    }
}

// The game reads a skin's arms from a tag at either end of its picture's name.
// A text of any length passes no form rule, so each kind has a longest length: 100 KB in a
// field, otherwise of its form, is reported by that field with its length.
// Words against what they are drawn on (a plain fill, a label's own backdrop, a picture's pixels
// under them), large titles at 3:1 and the rest at 4.5:1; and a finger's room for each button on
// a 360 CSS pixel phone (144 of the design's 1080 units).
TEST(CheckProfile, WordsThatDoNotStandOutAndButtonsTooSmallForAFingerAreRefused) {
    // The nodes go into a scene after its Logic node. They must be one or more JSON objects
    // separated by commas, with no comma at either end.
    struct Case {
        const char* what;
        std::string nodes;
        std::string problem;  // "" when clean
    };
    // The card comes before the label in the list of children, and the expected message measures
    // the label against the card's colour. Grey #777777 on it has a contrast of about 3.7, between
    // the two limits of 3 and 4.5. So size decides: at 40 it is refused, at 72 it passes, and at
    // 56 it passes because it is bold.
    const std::string fill = R"({"name": "Card", "size": [900, 400], "image": {"color": "#0F1E31"}})";
    const std::vector<Case> cases = {
        {"grey words on the dark card", fill + R"(, {"name": "L", "text": {"text": "x", "size": 40, "color": "#777777"}})",
         "node 'Canvas/L': text #777777 on #0F1E31 has a contrast of 3.7"},
        {"the same grey, large", fill + R"(, {"name": "L", "text": {"text": "x", "size": 72, "color": "#777777"}})", ""},
        {"the same grey, bold and large enough", fill + R"(, {"name": "L", "text": {"text": "x", "size": 56, "bold": true, "color": "#777777"}})", ""},
        {"dark words on a light backdrop of their own",
         fill + R"(, {"name": "L", "text": {"text": "x", "size": 40, "color": "#0F1E31", "backdrop": "#E8EEF3"}})", ""},
        {"dark words on the dark background picture",
         R"({"name": "Back", "size": [1080, 1920], "image": {"sprite": "background.png"}}, {"name": "L", "text": {"text": "x", "size": 40, "color": "#0F1E31"}})",
         "node 'Canvas/L': text #0F1E31 on #"},
        {"white words on the same picture",
         R"({"name": "Back", "size": [1080, 1920], "image": {"sprite": "background.png"}}, {"name": "L", "text": {"text": "x", "size": 40, "color": "#FFFFFF"}})", ""},
        {"a button two fingers short", R"({"name": "B", "size": [640, 130], "image": {"color": "#0F1E31"}, "button": {"on_click": [{"call": "ProductProbe.Go"}]}})",
         "node 'Canvas/B': button of 640x130 is 213.33x43.33 CSS px"},
        {"a button of a finger's size", R"({"name": "B", "size": [144, 144], "image": {"color": "#0F1E31"}, "button": {"on_click": [{"call": "ProductProbe.Go"}]}})", ""},
    };
    for (const auto& c : cases) {
        Product p;
        // The Logic node is kept so that the button cases can resolve "ProductProbe.Go". For them
        // the scale is 1080 / 360 = 3 units to a CSS pixel: 130 units are 43.33 and fall short,
        // while 144 units are 48 and pass. The width of 640 plays no part in the refusal.
        p.scene = R"({"root": {"name": "Canvas", "size": [1080, 1920], "children": [
            {"name": "Logic", "components": [{"type": "ProductProbe"}]}, )" + c.nodes + "]}}";
        const auto report = tools::check_product(p.inputs());
        // A clean case must have no problem at all, not merely lack a contrast or size message.
        if (c.problem.empty()) {
            EXPECT_TRUE(report.problems.empty()) << c.what << "\n" << join(report.problems);
            continue;
        }
        ASSERT_EQ(report.problems.size(), 1u) << c.what << "\n" << join(report.problems);
        EXPECT_NE(report.problems[0].find(c.problem), std::string::npos) << c.what << "\n" << report.problems[0];
    }
}

TEST(CheckProfile, EveryKindOfTextHasALongestLength) {
    // Long enough to exceed each bound by far. The lengths in the messages are this plus what
    // stands around it: "Glow-" adds 5 and gives 100005, and "com.packdeck." adds 13 and gives
    // 100013.
    const std::string k100(100000, 'R');
    struct Case {
        const char* field;
        std::string value;
        // The whole problem line, compared for equality. A change to a bound or to the wording has
        // to be made here as well.
        std::string says;
    };
    const std::vector<Case> cases = {
        {"AccountName1", std::string(100000, 'P'), "AccountName1: 100000 characters; must be at most 16"},
        {"ModName2EN", "Glow-" + k100, "ModName2EN: 100005 characters; must be at most 32"},
        {"privacyPolicyURL", "https://packdeck.example/" + k100, "privacyPolicyURL: 100025 characters; must be at most 2000"},
        {"applicationId", "com.packdeck." + k100, "applicationId: 100013 characters; must be at most 150"},
        {"Wallpaper1", k100 + ".png", "Wallpaper1: 100004 bytes; must be at most 200"},
        {"adAppKey", std::string(100000, 'e'), "adAppKey: 100000 characters; must be at most 64"},
        {"ModName1EN", "Block " + k100, "ModName1EN: 100006 characters; must be at most 40"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Product p;
        p.profile[c.field] = c.value;
        // The name is given to the other four languages too, so the five fields hold the same
        // value. The line looked for is still the English field's.
        if (std::string(c.field) == "ModName1EN")
            for (const char* f : {"ModName1RU", "ModName1ESP", "ModName1POR", "ModName1ARA"}) p.profile[f] = c.value;
        const auto problems = tools::check_product(p.inputs()).problems;
        // Looks for the line among the others instead of counting, because one overlong value may
        // break further rules and add lines of its own.
        EXPECT_NE(std::find(problems.begin(), problems.end(), c.says), problems.end()) << join(problems);
    }
    // The text table's texts too; one at the bound passes.
    Product p;
    // One text far over the bound and one exactly on it, in the same entry. A single problem line
    // then shows both that 100000 is refused and that 240 itself is allowed.
    p.strings["menu.skins"]["ru"] = std::string(100000, 'x');
    p.strings["menu.skins"]["en"] = std::string(240, 'x');
    const auto problems = tools::check_product(p.inputs()).problems;
    ASSERT_EQ(problems.size(), 1u) << join(problems);
    EXPECT_NE(problems[0].find("menu.skins: the ru text has 100000 characters; must be at most 240"), std::string::npos)
        << problems[0];
}

TEST(CheckProfile, SkinPicturesCarryTheModelTagTheGameReads) {
    struct Case {
        const char* name;  // for the slim-armed Skin3
        bool tagged;
    };
    // What the table pins down: a tag counts at the start or the end of the name, set off by an
    // underscore or a dot, in either letter case. "slim.png" has nothing for the tag to be set off
    // from, "skin_slim_ninja.png" has it in the middle, and "skin_ninjaslim.png" has no separator,
    // so these three do not count. "a.ninja.png" does, since "a" stands alone before a dot.
    const std::vector<Case> cases = {
        {"skin_ninja_customSlim.png", true}, {"customslim_ninja.png", true}, {"ninja_alex.png", true},
        {"a.ninja.png", true},               {"SLIM_ninja.png", true},       {"skin_ninja.png", false},
        {"slim.png", false},                 {"skin_slim_ninja.png", false}, {"skin_ninjaslim.png", false},
        {"skin_ninja.slim.png", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Product p;
        // Renames the picture everywhere at once, so a missing tag is the only thing left to
        // report. The first case differs from the sample's name in one capital letter, which still
        // makes it a new name, as rename_skin needs.
        p.rename_skin("Skin3", c.name);
        const auto report = tools::check_product(p.inputs());
        ASSERT_TRUE(report.unreadable.empty()) << report.unreadable;
        if (c.tagged) {
            EXPECT_TRUE(report.problems.empty()) << join(report.problems);
            continue;
        }
        ASSERT_EQ(report.problems.size(), 1u) << join(report.problems);
        // Compares the complete line, so this is the place that fixes the message's wording.
        // skins[2] is the entry that goes with Skin3.
        EXPECT_EQ(report.problems[0], "skin_pack.mcpack: skins.json: skins[2].texture: '" + std::string(c.name) +
                                          "' has no model tag; the game tells slim from classic skins by the name, "
                                          "which must start or end with '_custom' (classic arms) or '_customSlim' "
                                          "(slim arms)");
    }
}

TEST(CheckProfile, TheProgramExitsCleanWithProblemsOrUnreadable) {
    Product p;
    // The program knows only the app's components: a scene of pictures and labels.
    p.scene = R"({"root": {"name": "Canvas", "children": [{"name": "Icon", "image": {"sprite": "app_icon.png"}}]}})";
    // Kept for its scene list, which the runs further down reuse. The first run is given no paths
    // and does not depend on it.
    const auto in = p.inputs();
    // No options: the bundled sample product, its scenes included.
    auto clean = testing_support::run_packdeck(p.home, {"check-profile"});
    EXPECT_EQ(clean.exit_code, 0) << clean.output;
    EXPECT_NE(clean.output.find("pass every check"), std::string::npos) << clean.output;

    // Two faults in one profile, to see that the program reports both in a single run instead of
    // stopping at the first.
    p.profile["TESTADS"] = true;
    p.profile["adAppKey"] = "E707E56889EE424FDD39EB4F391FFC656EF020E41760D4F8";
    // A second call is needed to bring the edited profile to the disk. It writes over the files
    // that the first call made, so in.profile and bad.profile are now the same faulty file.
    const auto bad = p.inputs();
    auto faulty = testing_support::run_packdeck(
        p.home, {"check-profile", "--profile", bad.profile, "--assets", bad.assets, "--scenes", bad.scenes});
    // The program's exit codes as used here: 0 when nothing is wrong, 1 when the product was read
    // and has problems, 2 when an input could not be read.
    EXPECT_EQ(faulty.exit_code, 1) << faulty.output;
    EXPECT_NE(faulty.output.find("TESTADS: must be false"), std::string::npos) << faulty.output;
    EXPECT_NE(faulty.output.find("adAppKey: must be 48 lower-case hexadecimal digits"), std::string::npos);
    // The fault lies in the key's letter case, and the message has to say so without quoting the
    // value. Its first eight characters stand for the whole in this search.
    EXPECT_EQ(faulty.output.find("E7AF07C5"), std::string::npos) << "the ad key is never printed";

    // Neither path exists. One run lacks its profile and the other its assets folder, and both
    // must end with 2, not with 1 as a list of missing files would.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"check-profile", "--profile", (p.home.path() / "none.json").string(), "--scenes", in.scenes},
             {"check-profile", "--assets", (p.home.path() / "no-assets").string(), "--scenes", in.scenes}}) {
        auto unreadable = testing_support::run_packdeck(p.home, args);
        EXPECT_EQ(unreadable.exit_code, 2) << unreadable.output;
        EXPECT_NE(unreadable.output.find("cannot read"), std::string::npos) << unreadable.output;
    }
}

// Inputs no library call may turn into a crash: each ends in the usual message naming the
// file, in check-profile (2 unreadable, 1 a problem) and in the app (2, before any screen).
TEST(CheckProfile, HostileInputsEndInAMessageNamingTheFile) {
    // Opens 10000 nodes inside one another and then closes them, "]" for the list of children and
    // "}" for the node. The text is valid JSON, so depth is its only fault: code that recursed
    // once per level without a limit could run out of stack.
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += R"({"name": "n", "children": [)";
    for (int i = 0; i < 10000; ++i) deep += "]}";
    struct Case {
        const char* fault;
        std::function<void(Product&)> make;
        // The two codes differ for a bad scene: check-profile lists it as a problem of the product
        // and exits with 1, while the app cannot start with it and exits with 2.
        int check_exit, app_exit;  // app -1: the app does not read this input
        std::string named;         // in the output of both
    };
    const std::vector<Case> cases = {
        {"1e400 in the profile", [](Product& p) { p.profile["extra"] = "@BIG@"; }, 2, 2, "profile.json"},
        {"1e400 in the scene list", [](Product& p) { p.scene_list = R"({"scenes": ["scene.json", 1e400]})"; }, 2, 2,
         "scenes.json"},
        {"1e400 in a scene", [](Product& p) { p.scene = R"({"root": {"name": "C", "size": [1e400, 1]}})"; }, 1, 2,
         "scene.json"},
        {"a number for a switch in a scene",
         [](Product& p) { p.scene = R"({"root": {"name": "C", "button": {"interactable": 1}}})"; }, 1, 2,
         "node 'C': key 'button.interactable'"},
        {"a scene 10000 deep", [&](Product& p) { p.scene = R"({"root": )" + deep + "}"; }, 1, 2, "nested more than"},
        {"1e400 in a manifest",
         [](Product& p) {
             // 1e400 is beyond the largest double, about 1.8e308. nlohmann reports that with
             // out_of_range and not with parse_error, so a reader that caught only parse errors
             // would let it through. The expected message calls it invalid JSON all the same.
             write_zip(p.asset("FileName2"), {{"manifest.json", R"({"format_version": 1e400})"}, {"pack_icon.png", "png"}});
         },
         1, -1, "FileName2 (glow_ores.mcpack): manifest.json: not valid JSON"},
        {"a wallpaper claiming 60000x60000", [](Product& p) { testing_support::write_png_claiming(p.asset("Wallpaper1"), 60000, 60000); }, 1, -1,
         "60000x60000; a picture must be at most 4096 on a side"},
        {"a skin claiming 60000x60000", [](Product& p) { testing_support::write_png_claiming(p.asset("Skin2"), 60000, 60000); }, 1, -1,
         "60000x60000; a skin must be 64x64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Product p;
        // The default scene needs ProductProbe, which the program does not have. This one is set
        // before c.make, so that the cases about scenes can replace it with their own.
        p.scene = R"({"root": {"name": "Canvas", "children": [{"name": "Icon", "image": {"sprite": "app_icon.png"}}]}})";
        c.make(p);
        auto in = p.inputs();
        std::string text = read(in.profile);
        // A json value cannot carry 1e400: as a double it is infinite, and dump() writes null for
        // that. So the case stores a marker, and the text is changed after inputs() has written
        // it. The 7 characters replaced include both quotes, which leaves a bare number in the
        // file.
        if (auto at = text.find("\"@BIG@\""); at != std::string::npos) {
            text.replace(at, 7, "1e400");
            // Writes to the path that inputs() used, so the profile beside the scene files is the
            // changed one.
            in.profile = p.home.write("p/profile.json", text).string();
        }
        const auto check = testing_support::run_packdeck(
            p.home, {"check-profile", "--profile", in.profile, "--assets", in.assets, "--scenes", in.scenes});
        EXPECT_EQ(check.exit_code, c.check_exit) << check.output;
        EXPECT_NE(check.output.find(c.named), std::string::npos) << check.output;
        // A negative value marks faults in packages and pictures that the app does not read at
        // start, so there is no second run to compare.
        if (c.app_exit < 0) continue;
        // The script does nothing but wait, so an app that wrongly accepted the input would not
        // exit with 2 on account of a script step.
        const auto script = p.home.write("run.script", "wait 1\n").string();
        const auto app = testing_support::run_packdeck(p.home, {"--headless", "--script", script, "--profile", in.profile,
                                                                "--assets", in.assets, "--scenes", in.scenes});
        EXPECT_EQ(app.exit_code, c.app_exit) << app.output;
        // Both programs must name the same file or node, so one expected text serves for the two
        // outputs.
        EXPECT_NE(app.output.find(c.named), std::string::npos) << app.output;
    }
}

}  // namespace
