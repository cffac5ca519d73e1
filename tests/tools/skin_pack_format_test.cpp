// The skin pack built for the sample product, unzipped and read against the game's documented
// formats (manifest, skins.json, texts/languages.json, .lang), written out here on their own
// rather than through check-profile's rules, so the two cannot share a mistake.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>

#include "support/program.hpp"
#include "support/zip_entries.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::regex kUuid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
// The game's languages (its own texts/languages.json); Arabic is not among them.
const std::set<std::string> kGameLanguages = {
    "en_US", "en_GB", "de_DE", "es_ES", "es_MX", "fr_FR", "fr_CA", "it_IT", "ja_JP", "ko_KR",
    "pt_BR", "pt_PT", "ru_RU", "zh_CN", "zh_TW", "nl_NL", "bg_BG", "cs_CZ", "da_DK", "el_GR",
    "fi_FI", "hu_HU", "id_ID", "nb_NO", "pl_PL", "sk_SK", "sv_SE", "tr_TR", "uk_UA"};

std::set<std::string> keys_of(const json& object) {
    std::set<std::string> keys;
    for (const auto& [k, v] : object.items()) keys.insert(k);
    return keys;
}

bool is_version(const json& v) {
    if (!v.is_array() || v.size() != 3) return false;
    for (const auto& n : v)
        if (!n.is_number_unsigned()) return false;
    return true;
}

// An RGBA copy of PNG bytes, so texels can be read whatever the file's own format.
struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint32_t> px;
    explicit Picture(const std::string& bytes) {
        SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        SDL_Surface* loaded = IMG_Load_RW(rw, 1);
        if (!loaded) return;
        SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        w = s->w;
        h = s->h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                px.push_back(static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]);
        SDL_FreeSurface(s);
    }
    std::uint8_t alpha(int x, int y) const {
        std::uint8_t rgba[4];
        std::memcpy(rgba, &px[std::size_t(y * w + x)], 4);
        return rgba[3];
    }
    // Opaque texels in a column of the skin layout.
    int opaque_in_column(int x, int y0, int rows) const {
        int n = 0;
        for (int y = y0; y < y0 + rows; ++y) n += alpha(x, y) > 0;
        return n;
    }
};

// "key=value" lines with "##" comments, as the game reads them; fails on any other line.
std::map<std::string, std::string> read_lang(const std::string& name, const std::string& text) {
    std::map<std::string, std::string> entries;
    EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF")) << name << " starts with a byte-order mark";
    const std::regex line_form("([^=\\s#]+)=([^\\r\\n]*)");
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.starts_with("##")) continue;
        std::smatch m;
        if (!std::regex_match(line, m, line_form)) {
            ADD_FAILURE() << name << ": not a key=value line: " << line;
            continue;
        }
        EXPECT_FALSE(entries.count(m[1])) << name << ": " << m[1] << " given twice";
        entries[m[1]] = m[2];
    }
    return entries;
}

TEST(SkinPackFormat, TheBuiltPackIsAManifestSkinsAndTextsInTheGamesFormats) {
    const fs::path assets = testing_support::sample_assets();
    auto entries = testing_support::read_zip(assets / "skin_pack.mcpack");
    ASSERT_FALSE(entries.empty()) << "the skin pack is missing or no zip";
    const json profile = json::parse(testing_support::read_file(testing_support::sample_profile()));

    // manifest.json: format 2, a header and exactly one skin_pack module, each with its own uuid.
    const json manifest = json::parse(entries["manifest.json"]);
    const std::set<std::string> manifest_keys = {"format_version", "header", "modules", "dependencies",
                                                 "metadata", "capabilities", "subpacks"};
    // manifest.json: format 1 (a skin pack's), a header and exactly one skin_pack module, each with its own uuid.
    EXPECT_EQ(manifest.value("format_version", 0), 1);
    const json& header = manifest["header"];
    ASSERT_TRUE(header.is_object());
    EXPECT_TRUE(header["name"].is_string() && !header["name"].get<std::string>().empty());
    EXPECT_TRUE(is_version(header["version"]));
    EXPECT_FALSE(header.contains("min_engine_version")) << "format 1 has no engine version";
    ASSERT_TRUE(header["uuid"].is_string());
    EXPECT_TRUE(std::regex_match(header["uuid"].get<std::string>(), kUuid));
    ASSERT_EQ(manifest["modules"].size(), 1u);
    const json& module = manifest["modules"][0];
    EXPECT_EQ(module.value("type", ""), "skin_pack");
    EXPECT_TRUE(is_version(module["version"]));
    ASSERT_TRUE(module["uuid"].is_string());
    EXPECT_TRUE(std::regex_match(module["uuid"].get<std::string>(), kUuid));
    EXPECT_NE(module["uuid"].get<std::string>(), header["uuid"].get<std::string>());

    // skins.json: the pack's key twice, then each of the profile's six skins in order.
    const json skins = json::parse(entries["skins.json"]);
    EXPECT_EQ(keys_of(skins), (std::set<std::string>{"serialize_name", "localization_name", "skins"}));
    const std::string pack = skins.value("localization_name", "");
    EXPECT_EQ(skins.value("serialize_name", ""), pack);
    ASSERT_EQ(skins["skins"].size(), 6u);
    std::set<std::string> expected_entries = {"manifest.json", "skins.json", "texts/languages.json"};
    std::vector<std::string> skin_keys;
    for (int i = 0; i < 6; ++i) {
        const json& skin = skins["skins"][std::size_t(i)];
        SCOPED_TRACE(skin.dump());
        EXPECT_EQ(keys_of(skin), (std::set<std::string>{"localization_name", "geometry", "texture", "type"}));
        const std::string texture = profile.value("Skin" + std::to_string(i + 1), "");
        EXPECT_EQ(skin.value("texture", ""), texture);
        EXPECT_EQ(skin.value("type", ""), "free");
        skin_keys.push_back(skin.value("localization_name", ""));
        expected_entries.insert(texture);
        // The picture as packaged among the assets, at 64x64, in the layout of its arm width:
        // a slim arm's faces are 3 texels wide, so its unfolded box ends 2 columns early and the
        // last column of both arms' back faces stays empty.
        ASSERT_EQ(entries[texture], testing_support::read_file(assets / texture));
        const Picture pic(entries[texture]);
        ASSERT_EQ(pic.w, 64);
        ASSERT_EQ(pic.h, 64);
        const std::string geometry = skin.value("geometry", "");
        ASSERT_TRUE(geometry == "geometry.humanoid.custom" || geometry == "geometry.humanoid.customSlim");
        const bool slim = geometry == "geometry.humanoid.customSlim";
        EXPECT_EQ(pic.opaque_in_column(55, 20, 12), slim ? 0 : 12) << "right arm's back, last column";
        EXPECT_EQ(pic.opaque_in_column(47, 52, 12), slim ? 0 : 12) << "left arm's back, last column";
        EXPECT_EQ(pic.opaque_in_column(53, 20, 12), 12) << "right arm's back, third column";
    }
    EXPECT_EQ(std::set<std::string>(skin_keys.begin(), skin_keys.end()).size(), 6u) << "skin keys are unique";
    // The sample has both arm widths, and the assets' copy is the pack's.
    EXPECT_NE(entries["skins.json"].find("geometry.humanoid.customSlim"), std::string::npos);
    EXPECT_EQ(entries["skins.json"], testing_support::read_file(assets / "skins.json"));

    // texts/: the game's languages that match the app's, each naming the pack and every skin.
    const json languages = json::parse(entries["texts/languages.json"]);
    ASSERT_TRUE(languages.is_array());
    std::set<std::string> listed;
    for (const auto& l : languages) {
        ASSERT_TRUE(l.is_string());
        EXPECT_TRUE(kGameLanguages.count(l.get<std::string>())) << l;
        listed.insert(l.get<std::string>());
    }
    EXPECT_EQ(listed, (std::set<std::string>{"en_US", "ru_RU", "es_ES", "es_MX", "pt_BR", "pt_PT"}));
    std::set<std::string> wanted_keys = {"skinpack." + pack};
    for (const auto& k : skin_keys) wanted_keys.insert("skin." + pack + "." + k);
    std::map<std::string, std::map<std::string, std::string>> names;
    for (const auto& code : listed) {
        const std::string file = "texts/" + code + ".lang";
        expected_entries.insert(file);
        ASSERT_TRUE(entries.count(file)) << file;
        names[code] = read_lang(file, entries[file]);
        std::set<std::string> keys;
        for (const auto& [k, v] : names[code]) {
            keys.insert(k);
            EXPECT_FALSE(v.empty()) << file << ": " << k;
        }
        EXPECT_EQ(keys, wanted_keys) << file;
    }
    // The names are the app's own, from its text table.
    const json strings = json::parse(testing_support::read_file(fs::path(PACKDECK_SOURCE_DIR) / "product/strings.json"));
    for (const auto& [code, lang] : std::map<std::string, std::string>{
             {"en_US", "en"}, {"ru_RU", "ru"}, {"es_ES", "es"}, {"es_MX", "es"}, {"pt_BR", "pt"}, {"pt_PT", "pt"}}) {
        EXPECT_EQ(names[code]["skinpack." + pack], strings["skin_pack.name"][lang].get<std::string>()) << code;
        for (const auto& k : skin_keys) EXPECT_EQ(names[code]["skin." + pack + "." + k], strings["skin." + k][lang].get<std::string>()) << code;
    }
    EXPECT_EQ(names["ru_RU"]["skin." + pack + ".ninja"], "Ниндзя");

    // Nothing else rides along.
    std::set<std::string> names_in_zip;
    for (const auto& [name, data] : entries) names_in_zip.insert(name);
    EXPECT_EQ(names_in_zip, expected_entries);
}

}  // namespace
