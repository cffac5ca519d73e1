/*
 * Turns the packs found in a folder into a product: a profile, a text table and a set of assets,
 * with a report of where each value came from. Builder starts from the sample product's profile
 * and strings and overwrites them, so a value nobody gives keeps the sample's. The profile, string
 * and asset steps share that state and the report, and rule_gaps must come after build_profile,
 * because it checks the finished profile and looks up the sources noted while it was filled. A
 * missing text does not stop the build but is listed as a gap; a skin pack that cannot be written,
 * or a picture with no sample to size it by, throws InputError.
 */
#include "product_tools/product_builder.hpp"

#include <zip.h>

#include <algorithm>
#include <random>

#include "install/skin_pack.hpp"
#include "platform/render/png_size.hpp"
#include "profile/app_profile.hpp"
#include "profile/strings.hpp"
#include "product_tools/pictures.hpp"
#include "product_tools/product_rules.hpp"

namespace tools {
namespace {

namespace fs = std::filesystem;
using ordered = nlohmann::ordered_json;

// The game's languages the skin pack names its skins in, and which of ours each one reads.
const std::pair<const char*, std::size_t> kPackLanguages[] = {{"en_US", 0}, {"ru_RU", 1}, {"es_ES", 2},
                                                              {"es_MX", 2}, {"pt_BR", 3}, {"pt_PT", 3}};
// In the order of profile::kLanguages, as build_profile indexes both with the same number; the
// add-on's number is appended, giving names such as AboutModeRU2.
const char* const kDescriptionFields[] = {"AboutModeEN", "AboutModeRU", "AboutModeSpanish", "AboutModePortuguese",
                                          "AboutModeArabic"};

// Draws 32 random hex digits and puts a hyphen before digits 8, 12, 16 and 20, which gives the
// 8-4-4-4-12 form.
std::string fresh_uuid() {
    static std::random_device rd;
    std::uniform_int_distribution<int> nibble(0, 15);
    std::string u;
    for (int i = 0; i < 32; ++i) {
        int v = nibble(rd);
        if (i == 12) v = 4;                // version 4: random
        // Keeps the two low bits and sets the top one, so the digit is 8, 9, a or b: a drawn 6
        // becomes 8 | 2 = 10, written 'a'.
        if (i == 16) v = 8 | (v & 3);      // the standard variant
        if (i == 8 || i == 12 || i == 16 || i == 20) u += '-';
        u += "0123456789abcdef"[v];
    }
    return u;
}

// A short text as it stands, a long one by its length.
std::string shown(const std::string& text) {
    if (text.empty()) return "(gap)";
    const long n = utf8_length(text);
    return n >= 0 && n <= 32 ? "\"" + text + "\"" : "(" + std::to_string(n) + " characters)";
}

// Packs the entries into an archive at `scratch`, reads it back as bytes and removes the file.
// ZIP_EXCL makes the open fail if something is already at that path, so `scratch` must name a file
// that does not exist yet.
std::string zip_bytes(const std::vector<std::pair<std::string, std::string>>& entries, const fs::path& scratch) {
    int error = 0;
    zip_t* z = zip_open(scratch.c_str(), ZIP_CREATE | ZIP_EXCL, &error);
    if (!z) throw InputError("cannot make the skin pack in " + scratch.parent_path().string());
    for (const auto& [name, data] : entries) {
        // The source only borrows data's memory, and libzip reads it at zip_close, so `entries`
        // must stay unchanged until then.
        zip_source_t* src = zip_source_buffer(z, data.data(), data.size(), 0);
        if (!src || zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
            // zip_file_add owns the source once it succeeds; only after a failure is it ours to
            // free.
            if (src) zip_source_free(src);
            zip_discard(z);
            throw InputError("cannot add " + name + " to the skin pack");
        }
    }
    if (zip_close(z) != 0) {  // reads the buffers, which live until here
        // The text belongs to the archive, so it is copied before zip_discard frees it. A failed
        // zip_close leaves the archive open, which is why the discard is needed.
        const std::string why = zip_strerror(z);
        zip_discard(z);
        throw InputError("cannot write the skin pack: " + why);
    }
    std::string bytes = read_input_file(scratch.string(), 64u << 20);
    fs::remove(scratch);
    return bytes;
}

// The product's skin pack: the six skins with fresh uuids, named in each game language we have.
// The manifest keeps the sample's form, so it follows whatever the game wants of a skin pack.
std::string skin_pack(const Skins& skins, const ordered& sample_manifest, const fs::path& scratch,
                      std::string& skins_json) {
    // Works on a copy; only the name, uuids and description change, and everything else in the
    // sample's manifest is kept.
    ordered manifest = sample_manifest;
    // The header needs a name even when the packs give no English one, so the pack's key stands
    // in.
    manifest["header"]["name"] = skins.pack_name.text[0].empty() ? skins.pack_key : skins.pack_name.text[0];
    manifest["header"]["uuid"] = fresh_uuid();
    if (skins.description.empty()) manifest["header"].erase("description");
    else manifest["header"]["description"] = skins.description;
    // Each module gets its own uuid, since a uuid shared with the header or another module would
    // break the rule that every uuid is unique.
    for (auto& module : manifest["modules"]) module["uuid"] = fresh_uuid();

    ordered doc = {{"serialize_name", skins.pack_key}, {"localization_name", skins.pack_key}, {"skins", ordered::array()}};
    for (const auto& s : skins.skins)
        doc["skins"].push_back({{"localization_name", s.key},
                                {"geometry", s.slim ? "geometry.humanoid.customSlim" : "geometry.humanoid.custom"},
                                {"texture", s.file},
                                {"type", "free"}});
    // Handed back to the caller as well, so the skins.json among the assets has the same bytes as
    // the one inside the pack.
    skins_json = doc.dump(2) + "\n";

    std::vector<std::pair<std::string, std::string>> entries = {{"manifest.json", manifest.dump(2) + "\n"},
                                                                {"skins.json", skins_json}};
    for (const auto& s : skins.skins) entries.emplace_back(s.file, s.png);
    ordered codes = ordered::array();
    // One .lang file for each game language. Two codes may read the same language, so es_ES and
    // es_MX get the same lines.
    for (const auto& [code, language] : kPackLanguages) {
        // A name the packs lack is left out: check-profile names the gap.
        auto line = [&](const std::string& key, const Texts& t) {
            return t.text[language].empty() ? std::string() : key + "=" + t.text[language] + "\n";
        };
        // The keys are built from the same pack_key and skin keys that skins.json carries as
        // localization names; a change to one side alone would leave the game without the names.
        std::string lang = line("skinpack." + skins.pack_key, skins.pack_name);
        for (const auto& s : skins.skins) lang += line("skin." + skins.pack_key + "." + s.key, s.name);
        entries.emplace_back(std::string("texts/") + code + ".lang", lang);
        codes.push_back(code);
    }
    entries.emplace_back("texts/languages.json", codes.dump() + "\n");
    return zip_bytes(entries, scratch);
}

// Words split at blanks of any run.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> words;
    std::string w;
    // The added blank ends the last word, so it is stored inside the loop like the others.
    for (char c : text + " ") {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            if (!w.empty()) words.push_back(std::move(w));
            // A moved-from string has no promised content, so it is cleared before the next word
            // begins.
            w.clear();
        } else {
            w += c;
        }
    }
    return words;
}

// Joins the words from index `from` on: {"Lucky", "Block", "Mod"} from 1 by "-" gives "Block-Mod".
// A `from` past the end gives an empty text.
std::string joined(const std::vector<std::string>& words, std::size_t from, const char* by) {
    std::string s;
    for (std::size_t i = from; i < words.size(); ++i) s += (s.empty() ? "" : by) + words[i];
    return s;
}

}  // namespace

// Lays out a report line with the value at column 24 and the source at column 46. "  AppName1" is
// 10 characters long and gets 14 blanks; text that already reaches the column still gets one
// blank, so the parts never run together.
std::string Report::row(const std::string& what, const std::string& value, const std::string& from) {
    std::string line = "  " + what;
    // Padded by characters, not bytes, so that columns of Cyrillic line up too.
    auto pad = [&](long column) { line.append(std::max(1L, column - std::max(0L, utf8_length(line))), ' '); };
    pad(24);
    line += value;
    pad(46);
    return line + from;
}

// Joins the words with hyphens and tidies them: "Lucky - Blocks" becomes "Lucky---Blocks" and then
// "Lucky-Blocks". Empty means the name cannot take this shape, as with a single word.
std::string as_hyphenated_word(const std::string& name) {
    const std::string word = joined(words_of(name), 0, "-");
    // Runs of hyphens, and hyphens at the ends, are the blanks' and the pack's, not the name's.
    std::string out;
    // A hyphen is kept only after a character that is not one, which drops leading hyphens and
    // shortens runs to one.
    for (char c : word)
        if (c != '-' || (!out.empty() && out.back() != '-')) out += c;
    while (!out.empty() && out.back() == '-') out.pop_back();
    // Without a hyphen left there was only one word, which is not the shape asked for.
    return out.find('-') == std::string::npos ? std::string() : out;
}

// Gives "Lucky Blocks" for "Lucky  Blocks" and for "Lucky-Blocks", and an empty text for names of
// one word or of three and more.
std::string as_two_words(const std::string& name) {
    auto words = words_of(name);
    if (words.size() == 1 && std::count(words[0].begin(), words[0].end(), '-') == 1) {
        const auto dash = words[0].find('-');
        // Both halves must have something in them, so "-Blocks" and "Lucky-" stay one word and are
        // refused below.
        if (dash > 0 && dash + 1 < words[0].size()) words = {words[0].substr(0, dash), words[0].substr(dash + 1)};
    }
    return words.size() == 2 ? words[0] + " " + words[1] : std::string();
}

// Always returns two parts, so callers can index both. "Lucky-Block" gives "Lucky" and "Block",
// "Lucky Block Mod" gives "Lucky" and "Block-Mod", and a single word leaves the second part empty.
std::vector<std::string> as_app_name(const std::string& name) {
    const auto two = as_two_words(name);
    if (!two.empty()) return {two.substr(0, two.find(' ')), two.substr(two.find(' ') + 1)};
    const auto words = words_of(name);
    if (words.size() > 2) return {words[0], joined(words, 1, "-")};
    return {words.empty() ? std::string() : words[0], ""};
}

Builder::Builder(const NewProductInputs& inputs, const Sources& sources, ordered sample_profile, ordered sample_strings)
    : in(inputs), src(sources), profile(std::move(sample_profile)), strings(std::move(sample_strings)) {}

// A profile field, with where its value came from; an empty value is a gap.
void Builder::field(const char* name, const std::string& value, const std::string& from) {
    profile[name] = value;
    m_sources.emplace_back(name, from);
    m_sources.emplace_back(name, from);
    // The ad key's value is kept out of the report; the profile still gets it.
    report.profile.push_back(Report::row(name, std::string(name) == "adAppKey" ? "(not shown)" : shown(value), from));
    if (value.empty()) report.gaps.push_back(std::string(name) + ": " + from);
}
// A value of a fixed shape: fitted to it when it can be, and saying so; else as it is, for the
// check to name.
void Builder::fitted_field(const char* name, const std::string& value, const std::string& fitted, const std::string& from,
                           const char* shape) {
    // An empty `fitted` means the name could not be brought into shape. The value then goes in
    // unchanged, and rule_gaps reports what the rules say about it.
    if (fitted.empty() || fitted == value) return field(name, value, from);
    field(name, fitted, from + " " + shown(value) + ", fitted to " + shape);
}

// A flag's value, else the sample's.
void Builder::given(const char* name, const std::string& flag_value, const char* flag) {
    // Relies on the profile still holding the sample's value for this field, so it must run before
    // anything else writes that field.
    if (!flag_value.empty()) field(name, flag_value, flag);
    else field(name, profile[name].get<std::string>(), std::string("the sample product's (") + flag + " sets it)");
}
// A table entry in the five languages.
void Builder::text(const std::string& key, const Texts& t) {
    // The design's table decides which texts exist; a key it lacks is noted in the report, not
    // added, and does not count as a gap.
    if (!strings.contains(key)) {
        report.texts.push_back("  " + key + ": not in the design's text table, left out");
        return;
    }
    for (Language l : profile::kLanguages) {
        // The language's own value is the index into the texts, so Texts must keep the order of
        // the Language enumerators.
        const auto i = static_cast<std::size_t>(l);
        const std::string code = profile::language_code(l);
        // An empty text is written too: it replaces the sample's, so the new product does not show
        // another product's words, and the missing text is listed as a gap below.
        strings[key][code] = t.text[i];
        report.texts.push_back(Report::row(key + " " + code, shown(t.text[i]), t.from[i].empty() ? "no pack has it" : t.from[i]));
        if (t.text[i].empty()) report.gaps.push_back("strings " + key + " (" + code + "): no pack has it");
    }
}

void Builder::build_profile() {
    const std::string name = in.name.empty() ? src.addon1.name.text[0] : in.name;
    const std::string name_from = in.name.empty() ? src.addon1.name.from[0] + " (--name sets it)" : "--name";
    // Two words: a longer name keeps its first word, and the rest joined, so each is one word.
    const auto app = as_app_name(name);
    // A hyphenated single word is split without this note; only names of three or more words are
    // reported as fitted.
    const bool app_fitted = words_of(name).size() > 2;
    field("AppName1", app[0], name_from);
    field("AppName2", app[1], app_fitted ? name_from + " " + shown(name) + ", fitted to two words" : name_from);
    if (!in.account.empty()) {
        // Both parts come from the flag or both from the sample, so an account is never half of
        // each. A one-word --account leaves AccountName2 empty, which shows up as a gap.
        const auto account = as_app_name(in.account);
        field("AccountName1", account[0], "--account");
        field("AccountName2", account[1], "--account");
    } else {
        given("AccountName1", "", "--account");
        given("AccountName2", "", "--account");
    }
    given("ButtonColor", in.button_color, "--button-color");
    given("DownButton", in.down_color, "--down-color");
    given("ColorProgressBar", in.progress_color, "--progress-color");
    given("TextTitleColor", in.title_color, "--title-color");
    field("ModName1", "1", "the app's switch");
    field("ModName2", "1", "the app's switch");
    // Set directly because field() stores strings and this must be a JSON boolean.
    profile["TESTADS"] = false;
    report.profile.push_back(Report::row("TESTADS", "false", "a release build shows real ads"));
    // The names' shapes are the rules': the first add-on's two words, the second's one hyphenated word.
    const std::string& name1 = src.addon1.name.text[0];
    // Has to come before the loop below, which copies the fitted English value into the other
    // languages.
    fitted_field("ModName1EN", name1, as_two_words(name1), src.addon1.name.from[0], "two words");
    for (const char* f : {"ModName1RU", "ModName1ESP", "ModName1POR", "ModName1ARA"})
        field(f, profile["ModName1EN"].get<std::string>(), "ModName1EN (the same in every language)");
    const std::string& name2 = src.addon2.name.text[0];
    fitted_field("ModName2EN", name2, as_hyphenated_word(name2), src.addon2.name.from[0], "one hyphenated word");
    for (int n = 1; n <= 2; ++n) {
        const Addon& a = n == 1 ? src.addon1 : src.addon2;
        // A missing description still goes through field(), with a source that says which add-on
        // lacks the text, so the gap tells where to add it.
        for (std::size_t l = 0; l < 5; ++l)
            field((kDescriptionFields[l] + std::to_string(n)).c_str(), a.description.text[l],
                  a.description.from[l].empty() ? a.file + ": no " + profile::language_code(profile::kLanguages[l]) +
                                                      " text (pack.description)"
                                                : a.description.from[l]);
    }
    given("adAppKey", in.ad_key, "--ad-key");
    given("privacyPolicyURL", in.policy_url, "--policy-url");
    field("FileName1", src.addon1.file, "the folder");
    field("FileName2", src.addon2.file, "the folder");
    // Fields are numbered from 1 while the lists start at 0, so skins[0] goes to Skin1.
    for (std::size_t i = 0; i < src.skins.skins.size(); ++i)
        field(("Skin" + std::to_string(i + 1)).c_str(), src.skins.skins[i].file, src.skins.from);
    for (std::size_t i = 0; i < src.wallpapers.size(); ++i)
        field(("Wallpaper" + std::to_string(i + 1)).c_str(), src.wallpapers[i].file, src.wallpapers_from);
    field("applicationId", in.id, "--id");
    report.profile.push_back(Report::row("(store link)", "market://details?id=" + in.id, "--id"));
}

// The design names its product texts by slot: skin N and wallpaper N of the sample.
void Builder::build_strings(const ordered& sample_skins, const std::vector<std::string>& wallpaper_slots) {
    // Texts go under the sample's keys, since the design looks them up by those, while the new
    // skins' own keys are used only inside the skin pack. Each loop stops at the shorter list, so
    // an extra skin or wallpaper gets no text here.
    text("skin_pack.name", src.skins.pack_name);
    const auto& list = sample_skins.value("skins", ordered::array());
    for (std::size_t i = 0; i < src.skins.skins.size() && i < list.size(); ++i)
        text("skin." + list[i].value("localization_name", std::string()), src.skins.skins[i].name);
    for (std::size_t i = 0; i < src.wallpapers.size() && i < wallpaper_slots.size(); ++i)
        text("wallpaper." + key_from_file(wallpaper_slots[i]), src.wallpapers[i].name);
}

// Draws an asset under the design's name at the size the sample's picture has, so the screen
// layout still fits whatever shape the source is.
void Builder::picture(const std::string& name, const Rgba& source, const std::string& from, bool skin_figure,
             bool slim) {
    int w = 0, h = 0;
    if (!platform::render::read_png_size((fs::path(in.sample.assets) / name).string(), w, h))
        throw InputError(name + ": the sample product has no such picture to take its size from");
    // A skin's front is 32 skin pixels high, so the whole scale nearest below the target is used
    // first: for 200x300 it is 300 / 32 = 9, a 144x288 figure, which fitted() then brings to
    // 150x300 and centres with 25 empty columns on each side. The minimum of 1 covers targets
    // lower than 32.
    const Rgba drawn = skin_figure ? fitted(skin_front(source, slim, std::max(1, h / 32)), w, h) : fitted(source, w, h);
    assets.add(name, encode_picture(drawn));
    report.pictures.push_back(Report::row(name, std::to_string(w) + "x" + std::to_string(h), from));
}

// Takes an asset from the sample unchanged; `why` goes into the report so a reader can tell a
// fallback from a picture that belongs to the design.
void Builder::sample_file(const std::string& name, const std::string& why) {
    assets.copy(name, (fs::path(in.sample.assets) / name).string());
    report.pictures.push_back(Report::row(name, "as it is", why));
}

// Skins and wallpapers go in under their own file names before any previews are drawn, because the
// wallpaper step near the end asks which names are already taken.
void Builder::build_assets(const fs::path& scratch, const ordered& sample_manifest, const std::vector<std::string>& slots) {
    assets.copy(src.addon1.file, (fs::path(in.from) / src.addon1.file).string());
    assets.copy(src.addon2.file, (fs::path(in.from) / src.addon2.file).string());
    if (src.starter_pack.empty()) sample_file("starter_pack.mcpack", "the sample product's (the folder has none)");
    else assets.copy("starter_pack.mcpack", src.starter_pack);
    for (const auto& s : src.skins.skins) assets.add(s.file, s.png);
    for (const auto& w : src.wallpapers) assets.add(w.file, w.png);
    std::string skins_json;
    // This call fills skins_json, so it must come before the line that adds it.
    assets.add(kSkinPackFileName, skin_pack(src.skins, sample_manifest, scratch, skins_json));
    assets.add("skins.json", skins_json);

    // Cards and the add-on pages' pictures from each add-on's icon.
    for (int n = 1; n <= 2; ++n) {
        const Addon& a = n == 1 ? src.addon1 : src.addon2;
        const std::string tag = "addon" + std::to_string(n);
        // Without an icon all five pictures fall back to the sample's, so the screens that use
        // them still find a file.
        if (a.icon.empty()) {
            for (const auto& name : {tag + "_card.png", tag + "_large.png", "addon" + std::to_string(n + 2) + "_large.png",
                                     tag + "_shot1.png", tag + "_shot2.png"})
                sample_file(name, "the sample product's (" + a.file + " has no pack_icon.png)");
            continue;
        }
        // Decoded once and then drawn at each picture's own size.
        const Rgba icon = decode_picture(a.icon, a.icon_from);
        // The third name is numbered two higher: add-on 1 also fills addon3_large.png and add-on 2
        // fills addon4_large.png.
        for (const auto& name : {tag + "_card.png", tag + "_large.png", "addon" + std::to_string(n + 2) + "_large.png",
                                 tag + "_shot1.png", tag + "_shot2.png"})
            picture(name, icon, a.icon_from);
        // The app's icon comes from the first add-on alone; the line after the loop covers the
        // case where that add-on has none.
        if (n == 1) picture("app_icon.png", icon, a.icon_from);
    }
    if (src.addon1.icon.empty()) sample_file("app_icon.png", "the sample product's");
    for (std::size_t i = 0; i < src.skins.skins.size(); ++i) {
        const Skin& s = src.skins.skins[i];
        picture("skin" + std::to_string(i + 1) + "_preview.png", decode_picture(s.png, s.file),
                s.file + (s.slim ? ", slim arms" : ", classic arms") + " (" + s.slim_from + ")", true, s.slim);
    }
    // The wallpaper page shows each slot's picture under the design's name.
    for (std::size_t i = 0; i < src.wallpapers.size() && i < slots.size(); ++i)
        if (!assets.has(slots[i]))
            picture(slots[i], decode_picture(src.wallpapers[i].png, src.wallpapers[i].file),
                    src.wallpapers[i].file + " (the wallpaper page's preview)");
    // The screens' own pictures are the design's, not the product's.
    for (const char* name : {"background.png", "star_on.png", "star_off.png"}) sample_file(name, "the design's");
    // Directory order is not specified, so the names are gathered and sorted to keep the report's
    // order the same from run to run.
    std::vector<std::string> icons;
    for (const auto& e : fs::directory_iterator(in.sample.assets)) {
        const std::string name = e.path().filename().string();
        if (name.starts_with("icon_") && name.ends_with(".png")) icons.push_back(name);
    }
    std::sort(icons.begin(), icons.end());
    for (const auto& name : icons) sample_file(name, "the design's");
}

// Runs the profile rules over the finished profile and adds what they find to the gaps, each with
// the source of the value at fault.
void Builder::rule_gaps() {
    Problems problems;
    // The rules take the plain json type, so the ordered profile is passed through its text form.
    check_profile_fields(nlohmann::json::parse(profile.dump()), problems);
    for (const auto& p : problems) {
        // Relies on the rules starting each message with the field's name and a colon; a message
        // without a colon is taken whole, matches no field and is still reported.
        const std::string field = p.substr(0, p.find(':'));
        // An empty value is a gap already, by the field's own line.
        if (profile.contains(field) && profile[field].is_string() && profile[field].get<std::string>().empty()) continue;
        std::string from;
        for (const auto& [name, where] : m_sources)
            if (name == field) from = where;
        // A field set without field(), such as TESTADS, has no noted source, and its message is
        // added as it stands.
        report.gaps.push_back(p + (from.empty() ? "" : " (" + from + ")"));
    }
}

}  // namespace tools
