#include "support/community_packs.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "support/zip_entries.hpp"

namespace testing_support {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// A picture of one colour fading to another downwards, as PNG bytes.
std::string png(int w, int h, SDL_Color top, SDL_Color bottom) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw std::runtime_error(SDL_GetError());
    for (int y = 0; y < h; ++y) {
        auto mix = [&](Uint8 a, Uint8 b) { return static_cast<Uint8>(a + (b - a) * y / std::max(1, h - 1)); };
        SDL_Rect row{0, y, w, 1};
        SDL_FillRect(s, &row, SDL_MapRGBA(s->format, mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), 255));
    }
    SDL_RWops* rw = SDL_RWFromFile((fs::temp_directory_path() / ("community-" + std::to_string(::getpid()) + ".png")).c_str(), "w+b");
    if (!rw) throw std::runtime_error(SDL_GetError());
    IMG_SavePNG_RW(s, rw, 0);
    SDL_FreeSurface(s);
    const Sint64 size = SDL_RWsize(rw);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    SDL_RWseek(rw, 0, RW_SEEK_SET);
    SDL_RWread(rw, bytes.data(), 1, bytes.size());
    SDL_RWclose(rw);
    fs::remove(fs::temp_directory_path() / ("community-" + std::to_string(::getpid()) + ".png"));
    return bytes;
}

std::string manifest(const char* uuid, const char* module_type, const char* module_uuid, int format = 2) {
    json m = {{"format_version", format},
              {"header", {{"name", "pack.name"}, {"description", "pack.description"}, {"uuid", uuid}, {"version", {1, 0, 0}}}},
              {"modules", {{{"type", module_type}, {"uuid", module_uuid}, {"version", {1, 0, 0}}}}}};
    if (format == 2) m["header"]["min_engine_version"] = {1, 20, 0};
    else m["header"].erase("description");
    return m.dump(2);
}

std::size_t characters(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// A description of the length a page shows: `sentences` repeated up to at least `min` characters.
std::string description(const std::vector<std::string>& sentences, std::size_t min) {
    std::string d;
    for (std::size_t i = 0; characters(d) < min; ++i) d += (d.empty() ? "" : " ") + sentences[i % sentences.size()];
    return d;
}

const char* const kCodes[] = {"en_US", "ru_RU", "es_ES", "pt_BR"};

}  // namespace

std::string zip_bytes(const std::map<std::string, std::string>& entries) {
    const fs::path tmp = fs::temp_directory_path() / ("community-" + std::to_string(::getpid()) + ".zip");
    write_zip(tmp, entries);
    std::ifstream in(tmp, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    fs::remove(tmp);
    return bytes;
}

CommunityPacks community_packs() {
    CommunityPacks p;
    // Texts in ASCII in every language keep the lengths plain; the caves' in Cyrillic show that
    // lengths are counted in characters.
    const std::map<std::string, std::pair<std::string, std::string>> caves = {
        {"en_US", {"Lantern Caves", description({"Deep caves lit by hanging lanterns wind below every mountain.",
                                                 "Follow the glow to hidden halls of amethyst and moss.",
                                                 "Each cave holds a chest for the first player who finds it."}, 280)}},
        {"ru_RU", {"Lantern Caves", description({"Глубокие пещеры освещены висящими фонарями под каждой горой.",
                                                 "Иди на свет к скрытым залам из аметиста и мха.",
                                                 "В каждой пещере сундук для того, кто найдёт его первым."}, 280)}},
        {"es_ES", {"Lantern Caves", description({"Cuevas profundas iluminadas por faroles bajo cada montaña.",
                                                 "Sigue el brillo hasta salas ocultas de amatista y musgo.",
                                                 "Cada cueva guarda un cofre para quien la encuentre primero."}, 280)}},
        {"pt_BR", {"Lantern Caves", description({"Cavernas profundas iluminadas por lanternas sob cada montanha.",
                                                 "Siga o brilho até salões escondidos de ametista e musgo.",
                                                 "Cada caverna guarda um baú para quem a encontrar primeiro."}, 280)}},
    };
    const std::map<std::string, std::pair<std::string, std::string>> ores = {
        {"en_US", {"Lantern Ores", description({"Ores that glow like lanterns in the dark.", "Mine them for light that never fades."}, 150)}},
        {"ru_RU", {"Lantern Ores", description({"Руды светятся в темноте как фонари.", "Добывай их ради света, что не гаснет."}, 150)}},
        {"es_ES", {"Lantern Ores", description({"Minerales que brillan como faroles en la oscuridad.", "Extráelos por una luz que no se apaga."}, 150)}},
        {"pt_BR", {"Lantern Ores", description({"Minérios que brilham como lanternas no escuro.", "Minere-os por uma luz que nunca se apaga."}, 150)}},
    };
    auto lang = [](const std::pair<std::string, std::string>& t) {
        return "## community texts\npack.name=" + t.first + "\npack.description=" + t.second + "\n";
    };
    const std::string icon_caves = png(128, 128, {250, 190, 80, 255}, {90, 40, 20, 255});
    const std::string icon_ores = png(128, 128, {120, 230, 255, 255}, {20, 40, 90, 255});
    p.caves_bp = {{"manifest.json", manifest("6f1c2a3e-4b5d-4e6f-8a7b-1c2d3e4f5a61", "data", "6f1c2a3e-4b5d-4e6f-8a7b-1c2d3e4f5a62")},
                  {"pack_icon.png", icon_caves}};
    p.caves_rp = {{"manifest.json", manifest("6f1c2a3e-4b5d-4e6f-8a7b-1c2d3e4f5a63", "resources", "6f1c2a3e-4b5d-4e6f-8a7b-1c2d3e4f5a64")},
                  {"pack_icon.png", icon_caves}};
    p.ores = {{"manifest.json", manifest("6f1c2a3e-4b5d-4e6f-8a7b-1c2d3e4f5a65", "resources", "6f1c2a3e-4b5d-4e6f-8a7b-1c2d3e4f5a66")},
              {"pack_icon.png", icon_ores}};
    for (const char* code : kCodes) {
        p.caves_bp[std::string("texts/") + code + ".lang"] = lang(caves.at(code));
        p.caves_rp[std::string("texts/") + code + ".lang"] = lang(caves.at(code));
        p.ores[std::string("texts/") + code + ".lang"] = lang(ores.at(code));
    }
    // Six skins, each with the geometry the pack gives it (no model tag in the names).
    const std::pair<const char*, bool> skins[] = {{"keeper", false}, {"miner", true},  {"smith", false},
                                                  {"scout", true},   {"guard", false}, {"seer", true}};
    json list = json::array();
    std::string en = "skinpack.LanternSkins=Lantern Skins\n";
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string file = std::string("lantern_") + skins[i].first + ".png";
        const Uint8 shade = static_cast<Uint8>(60 + 30 * i);
        p.skins[file] = png(64, 64, {shade, 120, 60, 255}, {40, 30, shade, 255});
        list.push_back({{"localization_name", skins[i].first},
                        {"geometry", skins[i].second ? "geometry.humanoid.customSlim" : "geometry.humanoid.custom"},
                        {"texture", file},
                        {"type", "free"}});
        std::string name = skins[i].first;
        name[0] = static_cast<char>(name[0] - 'a' + 'A');
        en += "skin.LanternSkins." + std::string(skins[i].first) + "=Lantern " + name + "\n";
    }
    p.skins["manifest.json"] = manifest("6f1c2a3e-4b5d-4e6f-8a7b-1c2d3e4f5a67", "skin_pack", "6f1c2a3e-4b5d-4e6f-8a7b-1c2d3e4f5a68", 1);
    p.skins["skins.json"] = json({{"serialize_name", "LanternSkins"}, {"localization_name", "LanternSkins"}, {"skins", list}}).dump(2);
    // The skins' names in every language the pack lists (as many community packs do, English in each).
    for (const char* code : kCodes) p.skins[std::string("texts/") + code + ".lang"] = en;
    p.skins["texts/languages.json"] = R"(["en_US", "ru_RU", "es_ES", "pt_BR"])";
    return p;
}

void CommunityPacks::only_languages(const std::vector<std::string>& codes) {
    for (CommunityPack* pack : {&caves_bp, &caves_rp, &ores})
        for (const char* code : kCodes)
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) pack->erase(std::string("texts/") + code + ".lang");
}

void CommunityPacks::write(const fs::path& dir) const {
    fs::create_directories(dir);
    write_zip(dir / "lantern_caves.mcaddon",
              {{"LanternCaves_BP.mcpack", zip_bytes(caves_bp)}, {"LanternCaves_RP.mcpack", zip_bytes(caves_rp)}});
    write_zip(dir / "lantern_ores.mcpack", ores);
    write_zip(dir / "lantern_skins.mcpack", skins);
    auto file = [&](const char* name, const std::string& bytes) { std::ofstream(dir / name, std::ios::binary) << bytes; };
    file("wallpaper_lantern_glow.png", png(540, 960, {250, 200, 90, 255}, {40, 20, 10, 255}));
    file("wallpaper_deep_caves.png", png(540, 960, {30, 60, 90, 255}, {5, 5, 20, 255}));
}

}  // namespace testing_support
