// Reading a folder of packs for `packdeck new-product`. The packages are read, never unpacked:
// only their manifests, texts, icons and skins are taken out, into memory.
#include "product_tools/product_sources.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/echo.hpp"
#include "engine/path.hpp"
#include "platform/render/png_file.hpp"
#include "profile/strings.hpp"
#include "product_tools/product_packages.hpp"
#include "product_tools/product_rules.hpp"

namespace tools {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Applies to loose PNG files in the folder, the limit itself included; pictures inside a package
// are held to kMaxEntryBytes by Package::read instead.
constexpr std::size_t kMaxPictureBytes = 64u << 20;

// The game's languages that hold each of ours, best first. The game has no Arabic.
const std::array<std::vector<const char*>, 5> kGameCodes = {{
    {"en_US"}, {"ru_RU"}, {"es_ES", "es_MX"}, {"pt_BR", "pt_PT"}, {},
}};
// Index of the last list above, the empty one. Loops that run up to kArabic thus cover the four
// languages the game has, and Arabic is filled in afterwards.
constexpr std::size_t kArabic = 4;

// Arabic players read the English texts, as in the game.
void arabic_from_english(Texts& t) {
    // Must run once the English text is settled, fallbacks included: an empty English text leaves
    // Arabic empty too.
    if (t.text[kArabic].empty() && !t.text[0].empty()) {
        t.text[kArabic] = t.text[0];
        t.from[kArabic] = t.from[0] + " (English: the game has no Arabic)";
    }
}

// The text of a manifest field in each language: the pack's texts/ for the key the field names
// (the game's "pack.name" convention), else the field's own text, for English only.
Texts manifest_texts(const Package& p, const std::string& dir, const json& manifest, const char* field,
                     const char* key) {
    Texts t;
    const std::string own = text_of(manifest.value("header", json()), field);
    for (std::size_t l = 0; l < kArabic; ++l) {
        // The first non-empty hit wins, since a later one finds t.text[l] filled: codes in their
        // listed order, and within a code the field's own value before the usual key. For Spanish
        // that means es_ES own, es_ES key, es_MX own, es_MX key.
        for (const char* code : kGameCodes[l]) {
            const auto entries = p.lang(dir, code);
            for (const std::string& k : {own, std::string(key)}) {
                auto it = entries.find(k);
                if (t.text[l].empty() && it != entries.end() && !it->second.empty()) {
                    t.text[l] = it->second;
                    t.from[l] = p.where(dir + "texts/" + code + ".lang") + " " + k;
                }
            }
        }
    }
    // A field that merely holds the key, such as "pack.name", is no text to show when the English
    // file lacks it, so English then stays empty.
    if (t.text[0].empty() && !own.empty() && own != key) {
        t.text[0] = own;
        t.from[0] = p.where(dir + "manifest.json") + " header." + field;
    }
    arabic_from_english(t);
    return t;
}

Addon read_addon(const Package& p) {
    Addon a;
    a.file = p.file;
    // A behaviour pack presents an add-on of several packs: the resources serve it.
    auto chosen = p.packs.begin();
    // The first pack with a "data" or "script" module is taken; without one, the choice stays on
    // the first pack. open_pack_file throws rather than return an empty list, so begin() can be
    // read.
    for (auto it = p.packs.begin(); it != p.packs.end(); ++it)
        if (has_module(it->second, "data") || has_module(it->second, "script")) {
            chosen = it;
            break;
        }
    a.pack = chosen->first;
    a.name = manifest_texts(p, a.pack, chosen->second, "name", "pack.name");
    a.description = manifest_texts(p, a.pack, chosen->second, "description", "pack.description");
    // The chosen pack's folder goes first, so its icon wins over those of the other packs. It
    // comes up again in the loop over p.packs, which at worst repeats a lookup that found nothing.
    std::vector<std::string> dirs{a.pack};
    for (const auto& [dir, m] : p.packs) dirs.push_back(dir);
    for (const auto& dir : dirs)
        if (a.icon.empty() && p.read(dir + "pack_icon.png", a.icon)) a.icon_from = p.where(dir + "pack_icon.png");
    return a;
}

void check_skin_size(const std::string& png, const std::string& where) {
    int w = 0, h = 0;
    std::string why;
    if (!png_size(png, w, h, why)) throw InputError(where + ": not a PNG picture that decodes (" + why + ")");
    if (!(w == 64 && (h == 64 || h == 32)))
        throw InputError(where + ": " + std::to_string(w) + "x" + std::to_string(h) +
                         "; a skin must be 64x64 or 64x32, as the game takes it");
}

// The game tells the arm models by a tag in the picture's name: one without gets it.
void tag_model(Skin& skin) {
    // A name that already has a tag is left as it is. Otherwise "ember.png" with slim set becomes
    // "ember_customslim.png". Both slim and slim_from must be set before the call, as one picks
    // the tag and the other is appended to.
    if (model_tag(skin.file) != ModelTag::none) return;
    const std::string tagged = with_model_tag(skin.file, skin.slim);
    skin.slim_from += "; named " + tagged + ", since the game tells the arms by the name";
    skin.file = tagged;
}

Skins read_skin_pack(const Package& p) {
    Skins s;
    s.from = p.file;
    const json& manifest = p.packs.front().second;
    const json doc = parse_entry(p, "skins.json");
    const json& list = doc.is_object() ? doc.value("skins", json()) : json();
    if (!list.is_array() || list.size() != 6)
        throw InputError(p.where("skins.json") + ": lists " + std::to_string(list.is_array() ? list.size() : 0) +
                         " skins; the product has six");
    s.pack_key = text_of(doc, "localization_name");
    // Each language file is read once here and then searched for the pack's name and for each
    // skin's. The second bound must hold the longest list in kGameCodes, which has two codes.
    std::map<std::string, std::string> lang[kArabic][2];
    for (std::size_t l = 0; l < kArabic; ++l)
        for (std::size_t c = 0; c < kGameCodes[l].size(); ++c) lang[l][c] = p.lang("", kGameCodes[l][c]);
    // The name of `key` in each language, from the first of its game languages that has it.
    auto names = [&](const std::string& key) {
        Texts t;
        for (std::size_t l = 0; l < kArabic; ++l)
            for (std::size_t c = 0; c < kGameCodes[l].size() && t.text[l].empty(); ++c)
                if (auto it = lang[l][c].find(key); it != lang[l][c].end() && !it->second.empty()) {
                    t.text[l] = it->second;
                    t.from[l] = p.where(std::string("texts/") + kGameCodes[l][c] + ".lang") + " " + key;
                }
        return t;
    };
    s.pack_name = names("skinpack." + s.pack_key);
    const json& header = manifest.value("header", json());
    // Runs before arabic_from_english so that a name taken from the manifest reaches Arabic as
    // well.
    if (s.pack_name.text[0].empty() && !text_of(header, "name").empty()) {
        s.pack_name.text[0] = text_of(header, "name");
        s.pack_name.from[0] = p.where("manifest.json") + " header.name";
    }
    arabic_from_english(s.pack_name);
    s.description = text_of(header, "description");
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = p.where("skins.json") + ": skins[" + std::to_string(i) + "]";
        Skin skin;
        skin.file = text_of(list[i], "texture");
        if (!engine::is_bare_file_name(skin.file) || skin.file.find("..") != std::string::npos ||
            !skin.file.ends_with(".png"))
            throw InputError(at + ".texture: must be the bare name of a .png file in the pack");
        for (const auto& other : s.skins)
            if (other.file == skin.file) throw InputError(at + ".texture: '" + skin.file + "' is another skin's too");
        // Has to come before tag_model, which may change skin.file to a name the package does not
        // hold.
        if (!p.read(skin.file, skin.png)) throw InputError(p.where(skin.file) + ": missing or cannot be read");
        check_skin_size(skin.png, p.where(skin.file));
        skin.key = text_of(list[i], "localization_name");
        if (skin.key.empty()) skin.key = key_from_file(skin.file);
        skin.slim = text_of(list[i], "geometry") == "geometry.humanoid.customSlim";
        skin.slim_from = at + ".geometry";
        tag_model(skin);
        skin.name = names("skin." + s.pack_key + "." + skin.key);
        arabic_from_english(skin.name);
        s.skins.push_back(std::move(skin));
    }
    return s;
}

Skins read_skin_pictures(const std::vector<fs::path>& files) {
    Skins s;
    s.from = "the skin PNGs";
    for (const auto& f : files) {
        Skin skin;
        skin.file = f.filename().string();
        skin.png = read_input_file(f.string(), kMaxPictureBytes);
        check_skin_size(skin.png, skin.file);
        skin.key = key_from_file(skin.file);
        // A tag in the file name decides over the pixels; looks_slim is asked only about an
        // untagged picture, which then gets the matching tag.
        if (const ModelTag tag = model_tag(skin.file); tag != ModelTag::none) {
            skin.slim = tag == ModelTag::slim;
            skin.slim_from = skin.file + ": its name's model tag";
        } else {
            skin.slim = looks_slim(decode_picture(skin.png, skin.file));
            skin.slim_from = skin.file + (skin.slim ? ": its arms' fourth columns are empty" : ": its arms are four pixels wide");
            tag_model(skin);
        }
        for (std::size_t l = 0; l < 5; ++l) {
            // tag_model may have added a tag by now, but key_from_file drops it: "skin_ember.png",
            // renamed "skin_ember_custom.png", still gives "Ember".
            skin.name.text[l] = name_from_file(skin.file);
            skin.name.from[l] = skin.file + " (its file name, the same in every language)";
        }
        s.skins.push_back(std::move(skin));
    }
    return s;
}

Wallpaper read_wallpaper(const fs::path& path) {
    Wallpaper w;
    w.file = path.filename().string();
    w.png = read_input_file(path.string(), kMaxPictureBytes);
    decode_picture(w.png, w.file);
    for (std::size_t l = 0; l < 5; ++l) {
        w.name.text[l] = name_from_file(w.file);
        w.name.from[l] = w.file + " (its file name, the same in every language)";
    }
    return w;
}

std::string count_of(std::size_t n, const std::string& what) {
    return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
}

}  // namespace

Addon read_addon_file(const std::string& path, bool several_packs) { return read_addon(open_pack_file(path, !several_packs)); }

Skins read_skin_pack_file(const std::string& path) { return read_skin_pack(open_pack_file(path, true)); }

Rgba decode_picture(const std::string& bytes, const std::string& where) {
    using namespace platform::render;
    SDL_Surface* loaded = picture_from_bytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), where);
    if (!loaded) throw InputError(where + ": not a picture that decodes (" + SDL_GetError() + ")");
    // The copy below needs four bytes a pixel in red, green, blue, alpha order, which
    // SDL_PIXELFORMAT_RGBA32 gives on either byte order.
    SDL_Surface* s = loaded->format->format == SDL_PIXELFORMAT_RGBA32
                         ? loaded
                         : SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // Frees the loaded surface also when the conversion failed and s is null. If no conversion was
    // needed, both names point to one surface, which is freed once after the copy.
    if (s != loaded) SDL_FreeSurface(loaded);
    if (!s) throw InputError(where + ": cannot be converted (" + SDL_GetError() + ")");
    Rgba p(s->w, s->h);
    // Rows are copied one at a time since SDL may pad them: pitch can be larger than width * 4.
    for (int y = 0; y < s->h; ++y)
        std::copy_n(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, std::size_t(s->w) * 4, p.at(0, y));
    SDL_FreeSurface(s);
    return p;
}

std::string encode_picture(const Rgba& picture) {
    const auto png = platform::render::encode_png(picture.pixels.data(), picture.width, picture.height,
                                                           picture.width * 4);
    return std::string(png.begin(), png.end());
}

// Builds a lower-case key from the runs of letters and digits in the name, less the words for
// model tag and kind. "Skin_Ember-Fox_slim.png" splits into skin, ember, fox and slim; slim goes
// as a tag at the end, skin as the kind, and "ember_fox" is left.
std::string key_from_file(const std::string& file) {
    std::vector<std::string> words(1);
    for (char c : lower(fs::path(file).stem().string())) {
        if (std::isalnum(static_cast<unsigned char>(c))) words.back() += c;
        else if (!words.back().empty()) words.emplace_back();
    }
    if (words.back().empty()) words.pop_back();
    // The words that say what the picture is for, not what it shows.
    const bool tagged = model_tag(file) != ModelTag::none;
    auto is_tag = [&](const std::string& w) {
        return tagged && (w == "s" || w == "steve" || w == "custom" || w == "a" || w == "alex" || w == "slim" ||
                          w == "customslim");
    };
    // The size checks keep at least one word, so "skin.png" stays "skin", and they guard back()
    // and front() when a name without letters or digits left no words. Tags go before the kind, so
    // "slim_skin_fox.png" comes down to "fox".
    if (words.size() > 1 && is_tag(words.back())) words.pop_back();
    if (words.size() > 1 && is_tag(words.front())) words.erase(words.begin());
    if (words.size() > 1 && (words.front() == "skin" || words.front() == "wallpaper")) words.erase(words.begin());
    std::string key;
    for (const auto& w : words) key += (key.empty() ? "" : "_") + w;
    return key;
}

std::string with_model_tag(const std::string& file, bool slim) {
    return fs::path(file).stem().string() + (slim ? "_customslim" : "_custom") + fs::path(file).extension().string();
}

// Works on the key, so capitals inside the file name are lost: "skin_TNT_miner.png" has the key
// "tnt_miner" and becomes "Tnt Miner".
std::string name_from_file(const std::string& file) {
    std::string name;
    bool word_start = true;
    for (char c : key_from_file(file)) {
        if (c == '_') {
            if (!name.empty() && name.back() != ' ') name += ' ';
            word_start = true;
            continue;
        }
        name += word_start ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        word_start = false;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

// Sorts the folder's files by kind first and checks the counts only then: exactly one .mcaddon and
// one .mcpack add-on, with skins and wallpapers either complete or taken from the sample. A wrong
// count throws InputError; what was left out or borrowed goes to out.notes.
Sources read_sources(const std::string& dir, const SampleProduct& sample) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) throw InputError(dir + ": not a folder");
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir, ec)) files.push_back(e.path());
    if (ec) throw InputError(dir + ": cannot be read (" + ec.message() + ")");
    // The iterator's order is unspecified, and the order here fixes that of skins given as PNGs.
    // It compares text, so "skin_10.png" comes before "skin_2.png".
    std::sort(files.begin(), files.end());

    Sources out;
    std::vector<Package> addons1, addons2, skin_packs;
    std::vector<fs::path> skin_pngs, wallpapers;
    for (const auto& f : files) {
        const std::string name = f.filename().string();
        const bool package = name.ends_with(".mcaddon") || name.ends_with(".mcpack");
        // is_regular_file follows links, so a link to a plain file is accepted. A folder named
        // "x.mcpack" stops the run here, while one named "docs" only earns a note.
        if (!fs::is_regular_file(f, ec) && (package || name.ends_with(".png"))) {
            // A FIFO or a link to a device under a package's name is named, not counted out.
            throw InputError(engine::echo(name, 160) + ": not a regular file; give the file itself");
        } else if (!fs::is_regular_file(f, ec)) {
            out.notes.push_back(name + ": left out (not a file)");
        } else if (name.ends_with(".mcaddon")) {
            addons1.push_back(open_pack_file(f, false));
        } else if (name.ends_with(".mcpack")) {
            Package p = open_pack_file(f, true);
            // The manifest and not the name marks a skin pack, and this is tested first.
            // starter_pack.mcpack is known by its name and kept only as a path, so it does not
            // count towards the one .mcpack add-on.
            if (has_module(p.packs.front().second, "skin_pack")) skin_packs.push_back(std::move(p));
            else if (name == "starter_pack.mcpack") out.starter_pack = f.string();
            else addons2.push_back(std::move(p));
        } else if (name.ends_with(".png")) {
            (lower(name).starts_with("skin") ? skin_pngs : wallpapers).push_back(f);
        } else {
            out.notes.push_back(name + ": left out (not a package or a PNG)");
        }
    }
    // Hands back a reference into addons1 or addons2, so those vectors must not change while first
    // and second are in use.
    auto one = [&](const std::vector<Package>& found, const char* what) -> const Package& {
        if (found.size() != 1)
            throw InputError(dir + ": holds " + count_of(found.size(), std::string(what)) + "; give exactly one");
        return found.front();
    };
    Uuids uuids;
    const Package& first = one(addons1, ".mcaddon add-on");
    const Package& second = one(addons2, ".mcpack add-on");
    uuids.claim(first);
    uuids.claim(second);
    out.addon1 = read_addon(first);
    out.addon2 = read_addon(second);

    if (skin_packs.size() > 1) throw InputError(dir + ": holds " + count_of(skin_packs.size(), "skin pack") + "; give one");
    if (!skin_packs.empty() && !skin_pngs.empty())
        throw InputError(dir + ": holds a skin pack and skin PNGs; give one or the other");
    if (!skin_pngs.empty() && skin_pngs.size() != 6)
        throw InputError(dir + ": holds " + count_of(skin_pngs.size(), "skin PNG") + " (skin*.png); the product has six");
    if (!skin_packs.empty()) {
        out.skins = read_skin_pack(skin_packs.front());
    } else if (!skin_pngs.empty()) {
        out.skins = read_skin_pictures(skin_pngs);
    } else {
        out.skins = read_skin_pack_file((fs::path(sample.assets) / "skin_pack.mcpack").string());
        out.skins.from = "the sample product's skin_pack.mcpack";
        out.notes.push_back("skins: none in " + dir + ", so the sample product's six");
    }

    if (!wallpapers.empty() && wallpapers.size() != 2)
        throw InputError(dir + ": holds " + count_of(wallpapers.size(), "wallpaper") + " (PNGs not named skin*); give two");
    if (wallpapers.empty()) {
        for (const auto& slot : sample.wallpaper_slots) wallpapers.push_back(fs::path(sample.assets) / slot);
        out.notes.push_back("wallpapers: none in " + dir + ", so the sample product's two");
        out.wallpapers_from = "the sample product's";
    }
    // A wallpaper under one of the design's names takes that slot; the rest fill the others.
    std::vector<fs::path> slots(2);
    // Design names are placed in a first pass so that an earlier file cannot take their slot. With
    // slots "w1.png" and "w2.png" and files "cave.png" and "w1.png", w1 takes slot 0 and cave,
    // though sorted first, goes to slot 1.
    for (const auto& w : wallpapers)
        for (std::size_t i = 0; i < slots.size() && i < sample.wallpaper_slots.size(); ++i)
            if (w.filename() == sample.wallpaper_slots[i]) slots[i] = w;
    for (const auto& w : wallpapers)
        if (std::find(slots.begin(), slots.end(), w) == slots.end())
            *std::find(slots.begin(), slots.end(), fs::path()) = w;
    // Read in slot order, so out.wallpapers[i] belongs to the design's slot i.
    for (const auto& w : slots) out.wallpapers.push_back(read_wallpaper(w));
    return out;
}

}  // namespace tools
