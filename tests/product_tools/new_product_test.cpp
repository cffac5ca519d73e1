// A product made from a folder of packs: from the sample's own packs it comes back as the
// sample, passes the product check and shows the packs' texts; bad input writes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/pictures.hpp"
#include "support/program.hpp"
#include "support/zip_entries.hpp"
#include "product_tools/check_profile.hpp"
#include "product_tools/new_product.hpp"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::read_file;
using testing_support::read_zip;
using testing_support::TempHome;
using testing_support::write_zip;

// Read straight from the build folder and never spoiled by these tests: whatever changes a pack
// works on the copy a Folder makes.
const fs::path kSamplePacks = fs::path(PACKDECK_BINARY_DIR) / "product" / "packs";
const fs::path kSampleAssets = testing_support::sample_assets();

json sample_profile() { return json::parse(read_file(testing_support::sample_profile())); }

// A copy of the sample's packs to spoil, and the product made from it.
struct Folder {
    // Declared first because packs and out are initialised from it, in declaration order. The out
    // folder is only named here and not created, so a test can point it elsewhere before calling
    // make().
    TempHome home;
    fs::path packs = home.path() / "packs";
    fs::path out = home.path() / "product";
    std::string output, errors;

    // Without the recursive option, fs::copy creates the target and copies the files directly in
    // the source folder; subfolders would not come along.
    Folder() { fs::copy(kSamplePacks, packs); }

    // Changes one entry of a package in the folder ("" removes it).
    void entry(const std::string& package, const std::string& name, const std::string& data) {
        // The archive is unpacked to a map, changed and written again as a whole. Since empty data
        // means removal, an entry of no bytes cannot be made this way.
        auto entries = read_zip(packs / package);
        if (data.empty()) entries.erase(name);
        else entries[name] = data;
        write_zip(packs / package, entries);
    }
    // Parses the manifest, lets `change` edit it and stores it through entry(). The entry must be
    // there already and be valid JSON, or the parse throws. The result is compact, with its keys
    // sorted, even where `change` alters nothing.
    void manifest(const std::string& package, const std::string& name, const std::function<void(json&)>& change) {
        json m = json::parse(read_zip(packs / package)[name]);
        change(m);
        entry(package, name, m.dump());
    }
    // Runs the command in this process, so its two streams can be checked apart. The tests below
    // expect 0 for a product that passes, 1 for one written with problems, and 2 when nothing was
    // written.
    int make(std::vector<std::pair<std::string, std::string>> flags = {}) {
        tools::NewProductInputs in;
        in.from = packs.string();
        in.id = "com.example.ores";
        in.out = out.string();
        // Flags are matched by their exact spelling, and a name not listed here changes nothing.
        // Fields without a flag keep the defaults of NewProductInputs.
        for (const auto& [flag, value] : flags) {
            if (flag == "--name") in.name = value;
            if (flag == "--account") in.account = value;
            if (flag == "--policy-url") in.policy_url = value;
            if (flag == "--ad-key") in.ad_key = value;
            if (flag == "--button-color") in.button_color = value;
        }
        // Fresh streams for each call: output and errors hold the last run only.
        std::ostringstream o, e;
        const int status = tools::run_new_product(in, o, e);
        output = o.str();
        errors = e.str();
        return status;
    }
    json profile() const { return json::parse(read_file(out / "profile.json")); }
    json strings() const { return json::parse(read_file(out / "strings.json")); }
    // Checks the files on disk anew, apart from the check the command makes and prints itself, so
    // a test can compare the two.
    tools::CheckReport check() const {
        return tools::check_product({(out / "profile.json").string(), (out / "assets").string(),
                                     (out / "scenes" / "scenes.json").string(), (out / "strings.json").string()});
    }
};

// Gives a copy of entry `name` (added as `stand_in`, a name of the same length) the name itself,
// in the entry's header and the archive's list: one name twice, as a zip may hold it.
void twice(const fs::path& package, const std::string& name, const std::string& stand_in) {
    auto entries = read_zip(package);
    entries[stand_in] = entries[name];
    write_zip(package, entries);
    // A zip keeps entry names uncompressed, in the local header and again in the central
    // directory, and its checksums cover the data and not the names. With names of one length,
    // such as manifest.json and manifesX.json at 13 bytes each, every offset in the archive still
    // holds.
    std::string bytes = read_file(package);
    // The search resumes at the place just replaced, which no longer matches, so it moves on to
    // the next one. This ends only because the two names differ.
    for (auto at = bytes.find(stand_in); at != std::string::npos; at = bytes.find(stand_in, at))
        bytes.replace(at, stand_in.size(), name);
    // The unnamed stream is closed at the end of the statement, so the bytes are on disk before
    // the command reads the package.
    std::ofstream(package, std::ios::binary | std::ios::trunc) << bytes;
}

std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

TEST(NewProduct, TheSamplesPacksGiveBackTheSampleWhichPassesTheCheck) {
    Folder f;
    ASSERT_EQ(f.make(), 0) << f.errors;
    const json made = f.profile(), sample = sample_profile();
    for (const char* field : {"ModName1EN", "ModName2EN", "AppName1", "AppName2", "AboutModeEN1", "AboutModeRU1",
                              "AboutModeSpanish1", "AboutModePortuguese1", "AboutModeEN2", "AboutModeRU2",
                              "AboutModeSpanish2", "AboutModePortuguese2", "FileName1", "FileName2", "Skin3", "Wallpaper1",
                              "Wallpaper2", "ButtonColor", "adAppKey", "privacyPolicyURL"})
        EXPECT_EQ(made[field], sample[field]) << field;
    // The game has no Arabic, so neither have its packs: Arabic readers get the English texts.
    EXPECT_EQ(made["AboutModeArabic1"], sample["AboutModeEN1"]);
    // The id comes from make() and not from the packs, so it is compared with that input and left
    // out of the fields compared with the sample.
    EXPECT_EQ(made["applicationId"], "com.example.ores");
    EXPECT_NE(f.output.find("English: the game has no Arabic"), std::string::npos) << f.output;
    // The loop above found the key in the profile, so it must travel from the packs' sample to the
    // product without showing in the report.
    EXPECT_EQ(f.output.find(sample["adAppKey"].get<std::string>()), std::string::npos) << "the ad key is never printed";

    const json texts = f.strings(), sample_texts = json::parse(read_file(fs::path(PACKDECK_SOURCE_DIR) / "product/strings.json"));
    for (const char* key : {"skin.raider_knight", "skin.ninja", "skin_pack.name", "menu.skins"})
        for (const char* lang : {"en", "ru", "es", "pt"}) EXPECT_EQ(texts[key][lang], sample_texts[key][lang]) << key << " " << lang;
    EXPECT_EQ(texts["wallpaper.night_sky"]["ru"], "Night Sky");  // from the file's name: no pack translates it

    const auto report = f.check();
    EXPECT_TRUE(report.unreadable.empty()) << report.unreadable;
    EXPECT_TRUE(report.problems.empty()) << lines(report.problems);
    EXPECT_NE(f.output.find("check-profile: the product passes every check"), std::string::npos) << f.output;

    // The packages as they are; the skin pack the same skins under fresh uuids.
    EXPECT_EQ(read_file(f.out / "assets/block_raiders.mcaddon"), read_file(kSamplePacks / "block_raiders.mcaddon"));
    auto made_pack = read_zip(f.out / "assets/skin_pack.mcpack"), sample_pack = read_zip(kSamplePacks / "skin_pack.mcpack");
    EXPECT_EQ(made_pack["skin_ninja.png"], sample_pack["skin_ninja.png"]);
    const json m = json::parse(made_pack["manifest.json"]), sm = json::parse(sample_pack["manifest.json"]);
    EXPECT_NE(m["header"]["uuid"], sm["header"]["uuid"]);
    EXPECT_NE(m["modules"][0]["uuid"], sm["modules"][0]["uuid"]);
    EXPECT_NE(m["header"]["uuid"], m["modules"][0]["uuid"]);
    // The mask leaves a single bit, so this asks only that others may read the product folder,
    // whatever its other permissions are.
    EXPECT_EQ(fs::status(f.out).permissions() & fs::perms::others_read, fs::perms::others_read);
}

// What each language's reader sees on the two add-on pages of the product.
TEST(NewProduct, ItsPagesShowThePacksNamesAndDescriptionsInEachLanguage) {
    Folder f;
    ASSERT_EQ(f.make(), 0) << f.errors;
    const json p = f.profile();
    // Each tag goes to --lang, and its suffix picks the profile field the page must show. The
    // regional tags es-MX and pt-BR must lead to the plain Spanish and Portuguese texts.
    const std::pair<const char*, const char*> languages[] = {
        {"en", "EN"}, {"ru", "RU"}, {"es-MX", "Spanish"}, {"pt-BR", "Portuguese"}, {"ar", "Arabic"}};
    for (const auto& [tag, suffix] : languages) {
        std::string script = "wait 10.3\nwait 15\nexpect panel s2\n";
        // Adds the steps for both add-on pages. The name is looked for in its EN field whatever
        // the language, the description in the reader's own: for ru and n = 2 these are ModName2EN
        // and AboutModeRU2. dump() quotes and escapes the text, so quotes or line breaks in it
        // cannot split a script line.
        for (int n = 1; n <= 2; ++n)
            script += "call SelectMod.mod" + std::to_string(n) + "\ncall MainController.Back s6\nwait 0.5\nexpect shown " +
                      json(p["ModName" + std::to_string(n) + "EN"]).dump() + "\nexpect shown " +
                      json(p["AboutMode" + std::string(suffix) + std::to_string(n)]).dump() + "\n";
        const auto path = f.home.write(std::string("pages_") + tag + ".script", script);
        // The expectations are judged inside the program, so the test learns of a miss from the
        // exit code and prints the output to show which one it was.
        auto r = testing_support::run_packdeck(
            f.home, {"--headless", "--lang", tag, "--ads", "consent=none,interstitial=nofill", "--product",
                     f.out.string(), "--script", path.string()});
        EXPECT_EQ(r.exit_code, 0) << tag << ": " << r.output;
    }
    // One run draws the pages for all languages; the Arabic picture stands for the rest in the
    // check below.
    auto shots = testing_support::run_packdeck(
        f.home, {"screenshots", "--out", (f.home.path() / "shots").string(), "--lang", "all", "--product", f.out.string()});
    EXPECT_EQ(shots.exit_code, 0) << shots.output;
    EXPECT_TRUE(fs::exists(f.home.path() / "shots/main_s6_ar.png"));
}

TEST(NewProduct, SixSkinPicturesMakeTheSkinPackWithNamesAndArmsFromThePictures) {
    Folder f;
    // With no skin pack in the folder, the loose pictures have to supply the skins.
    fs::remove(f.packs / "skin_pack.mcpack");
    // The sample's skins without their names' model tags, so the arms are read from the pixels;
    // one keeps a tag, which wins.
    const json sample = sample_profile();
    for (int i = 1; i <= 6; ++i) {
        std::string name = sample["Skin" + std::to_string(i)];
        // Cuts the model tag and the extension at the last underscore, and substr(5) below drops
        // the leading "skin_". A name like skin_robot_custom.png becomes skin_robot, then robot,
        // and is copied as skin_night_robot.png. The second skin alone gets a tag back.
        name.erase(name.rfind('_'));
        fs::copy_file(kSampleAssets / sample["Skin" + std::to_string(i)].get<std::string>(),
                      f.packs / ("skin_night_" + name.substr(5) + (i == 2 ? "_customslim.png" : ".png")));
    }
    ASSERT_EQ(f.make(), 0) << f.errors;
    const json skins = json::parse(read_file(f.out / "assets/skins.json"));
    // Keyed by texture, so the comparison does not depend on the order of the skins, yet a missing
    // or extra one still fails it.
    std::map<std::string, std::string> geometry;
    for (const auto& s : skins["skins"]) geometry[s["texture"]] = s["geometry"];
    // The expected names also show the renaming: a picture that came without a tag leaves with the
    // one its arms call for, so skin_night_robot.png ships as skin_night_robot_custom.png.
    const std::map<std::string, std::string> expected = {
        {"skin_night_raider_knight_custom.png", "geometry.humanoid.custom"},
        {"skin_night_explorer_customslim.png", "geometry.humanoid.customSlim"},  // as its name says
        {"skin_night_ninja_customslim.png", "geometry.humanoid.customSlim"},            // drawn with slim arms
        {"skin_night_robot_custom.png", "geometry.humanoid.custom"},
        {"skin_night_miner_custom.png", "geometry.humanoid.custom"},
        {"skin_night_wizard_custom.png", "geometry.humanoid.custom"}};
    EXPECT_EQ(geometry, expected);
    // The list inside the pack and the one beside it must be the same bytes, or the app and the
    // game could give a skin different arms.
    EXPECT_EQ(read_zip(f.out / "assets/skin_pack.mcpack")["skins.json"], read_file(f.out / "assets/skins.json"));
    EXPECT_EQ(f.profile()["Skin1"], "skin_night_explorer_customslim.png");
    // The text keys stay the sample's, whichever picture fills the place: skin.raider_knight now
    // names the explorer, which became Skin1. A file name offers one name, so Portuguese readers
    // get the English words.
    EXPECT_EQ(f.strings()["skin.raider_knight"]["pt"], "Night Explorer");
    EXPECT_EQ(f.strings()["skin.ninja"]["ru"], "Night Ninja");
    const auto report = f.check();
    EXPECT_TRUE(report.problems.empty()) << lines(report.problems);
}

TEST(NewProduct, FlagsGiveWhatThePacksCannotAndAMissingTextIsAGapTheCheckReports) {
    Folder f;
    // Only the second add-on loses its Russian texts, so the gap must be reported for AboutModeRU2
    // and for no other field.
    f.entry("glow_ores.mcpack", "texts/ru_RU.lang", "");
    ASSERT_EQ(f.make({{"--name", "Ore Hunters"},
                      {"--account", "ACME GAMES"},
                      {"--policy-url", "https://acme.example/privacy"},
                      {"--ad-key", std::string(48, 'a')},
                      {"--button-color", "#102030"}}),
              1)
        << "written, but with a problem the check names\n"
        << f.errors;
    const json p = f.profile();
    // The name is split at its space, one word to each field; the account name is treated alike,
    // with GAMES as its second word.
    EXPECT_EQ(p["AppName1"], "Ore");
    EXPECT_EQ(p["AppName2"], "Hunters");
    EXPECT_EQ(p["AccountName2"], "GAMES");
    EXPECT_EQ(p["privacyPolicyURL"], "https://acme.example/privacy");
    EXPECT_EQ(p["adAppKey"], std::string(48, 'a'));
    EXPECT_EQ(p["ButtonColor"], "#102030");
    EXPECT_EQ(p["AboutModeRU2"], "") << "a text the packs lack is never made up";
    EXPECT_NE(f.output.find("AboutModeRU2: glow_ores.mcpack: no ru text"), std::string::npos) << f.output;
    const auto report = f.check();
    // An assertion and not an expectation, because the next line indexes the first problem and an
    // empty list would be read out of bounds.
    ASSERT_EQ(report.problems.size(), 1u) << lines(report.problems);
    // rfind with position 0 can match only at the start, so this asks whether the problem begins
    // with these words.
    EXPECT_EQ(report.problems[0].rfind("AboutModeRU2: 0 characters", 0), 0u) << report.problems[0];
    EXPECT_NE(f.output.find("check-profile: 1 problem; packdeck check-profile --product"), std::string::npos) << f.output;
}

TEST(NewProduct, TheProductTakesThePlaceOfAnEmptyFolderOrGoesBelowNewOnes) {
    for (const bool empty_folder : {true, false}) {
        // A new home for each round, so the product of the first cannot be in the way of the
        // second.
        Folder f;
        if (empty_folder) fs::create_directory(f.out);
        else f.out = f.home.path() / "new" / "deeper" / "product";
        EXPECT_EQ(f.make(), 0) << f.errors;
        EXPECT_TRUE(fs::exists(f.out / "assets/skin_pack.mcpack")) << empty_folder;
        EXPECT_TRUE(fs::exists(f.out / "scenes/scenes.json")) << empty_folder;
    }
}

// Each fault stops the command with its file named, and leaves nothing behind.
TEST(NewProduct, BadInputNamesTheFileAndWritesNothing) {
    const json bp_manifest = json::parse(read_zip(kSamplePacks / "block_raiders.mcaddon")["BlockRaiders_BP/manifest.json"]);
    // Cases capture this by reference, which holds because they run before the test returns.
    const std::string bp_uuid = bp_manifest["header"]["uuid"];
    // `spoil` makes one fault in a fresh folder, and every string in `message` must then appear
    // among the errors.
    struct Case {
        const char* name;
        std::function<void(Folder&)> spoil;
        std::vector<std::string> message;
    };
    // Each case leaves the rest of the folder good, so the fault named can only be the one made.
    // For the entries' bound, (1 << 20) + 1 gives 1048577 bytes, one more than 1 MiB, and the
    // message must quote that figure.
    const Case cases[] = {
        {"a package that is no zip", [](Folder& f) { std::ofstream(f.packs / "glow_ores.mcpack") << "not a zip"; },
         {"glow_ores.mcpack: not a zip archive"}},
        {"a manifest that does not parse",
         [](Folder& f) { f.entry("block_raiders.mcaddon", "BlockRaiders_BP/manifest.json", "{\"header\": "); },
         {"block_raiders.mcaddon: BlockRaiders_BP/manifest.json: not valid JSON"}},
        {"two packs with one uuid",
         [&](Folder& f) { f.manifest("glow_ores.mcpack", "manifest.json", [&](json& m) { m["modules"][0]["uuid"] = bp_uuid; }); },
         {"glow_ores.mcpack: manifest.json: uuid " + bp_uuid + " is also used by block_raiders.mcaddon: BlockRaiders_BP/manifest.json"}},
        {"a skin pack's skin of another size",
         [](Folder& f) {
             // A real PNG that decodes, so its size is the only thing wrong with it. The scratch
             // home must last until the picture has been read back.
             TempHome scratch;
             testing_support::write_png(scratch.path() / "big.png", 128, 128);
             f.entry("skin_pack.mcpack", sample_profile()["Skin3"], read_file(scratch.path() / "big.png"));
         },
         {"skin_pack.mcpack: " + sample_profile()["Skin3"].get<std::string>() + ": 128x128; a skin must be 64x64 or 64x32"}},
        {"a skin picture of another size",
         [](Folder& f) {
             // Without the skin pack the pictures themselves are checked. The fourth alone is 48
             // high, so the error has to name skin_4.png and not merely the first file.
             fs::remove(f.packs / "skin_pack.mcpack");
             for (int i = 1; i <= 6; ++i)
                 testing_support::write_png(f.packs / ("skin_" + std::to_string(i) + ".png"), 64, i == 4 ? 48 : 64);
         },
         {"skin_4.png: 64x48; a skin must be 64x64 or 64x32"}},
        {"skins.json that does not parse", [](Folder& f) { f.entry("skin_pack.mcpack", "skins.json", "[1,"); },
         {"skin_pack.mcpack: skins.json: not valid JSON"}},
        {"a skin pack's picture named outside it",
         [](Folder& f) {
             json s = json::parse(read_zip(f.packs / "skin_pack.mcpack")["skins.json"]);
             s["skins"][0]["texture"] = "../../evil.png";
             f.entry("skin_pack.mcpack", "skins.json", s.dump());
         },
         {"skin_pack.mcpack: skins.json: skins[0].texture: must be the bare name"}},
        {"an entry that would unpack outside the pack",
         [](Folder& f) { f.entry("glow_ores.mcpack", "../../evil.txt", "x"); },
         {"glow_ores.mcpack: entry '../../evil.txt' would unpack outside its folder"}},
        {"a second manifest.json in a .mcpack",
         [](Folder& f) { f.entry("glow_ores.mcpack", "old/manifest.json", read_zip(f.packs / "glow_ores.mcpack")["manifest.json"]); },
         {"glow_ores.mcpack: holds 2 manifest.json (manifest.json, old/manifest.json); a .mcpack holds one pack"}},
        {"one entry name twice",
         [](Folder& f) { twice(f.packs / "glow_ores.mcpack", "manifest.json", "manifesX.json"); },
         {"glow_ores.mcpack: entry 'manifest.json' is in the archive twice"}},
        {"a text past the entries' bound",
         [](Folder& f) { f.entry("glow_ores.mcpack", "texts/en_US.lang", std::string((1 << 20) + 1, '#')); },
         {"glow_ores.mcpack: texts/en_US.lang: unpacks to 1048577 bytes; new-product reads entries of at most 1 MiB"}},
        {"a wallpaper that is no picture", [](Folder& f) { std::ofstream(f.packs / "wallpaper_night_sky.png") << "text"; },
         {"wallpaper_night_sky.png: not a picture that decodes"}},
        {"an add-on's package that is a FIFO",
         [](Folder& f) {
             // Opening a FIFO to read waits for a writer, and none ever comes here: a command that
             // opened it before looking at its type would hang instead of failing.
             fs::remove(f.packs / "glow_ores.mcpack");
             ASSERT_EQ(mkfifo((f.packs / "glow_ores.mcpack").c_str(), 0600), 0);
         },
         {"glow_ores.mcpack: not a regular file"}},
        {"an add-on's package that is a link to /dev/zero",
         [](Folder& f) {
             // The name looks like a package but leads to a device that can be read without end,
             // so the type must be judged on what the link points to, before any reading.
             fs::remove(f.packs / "block_raiders.mcaddon");
             fs::create_symlink("/dev/zero", f.packs / "block_raiders.mcaddon");
         },
         {"block_raiders.mcaddon: not a regular file"}},
        {"a second add-on of one kind",
         [](Folder& f) { fs::copy_file(f.packs / "block_raiders.mcaddon", f.packs / "more.mcaddon"); },
         {"holds 2 .mcaddon add-ons; give exactly one"}},
        {"an existing folder with files",
         [](Folder& f) {
             // The one case where the output folder exists before the run, which is what had_out
             // records below.
             fs::create_directories(f.out);
             std::ofstream(f.out / "keep.txt") << "mine";
         },
         {"product: exists and is not empty"}},
    };
    for (const auto& c : cases) {
        Folder f;
        f.out = f.home.path() / "made" / "product";  // below a folder that is not there yet
        c.spoil(f);
        // Taken after the spoiling and before the run, so it tells what the run found from what it
        // made.
        const bool had_out = fs::exists(f.out);
        EXPECT_EQ(f.make(), 2) << c.name << "\n" << f.output;
        for (const auto& m : c.message) EXPECT_NE(f.errors.find(m), std::string::npos) << c.name << ": " << f.errors;
        EXPECT_NE(f.errors.find("nothing written"), std::string::npos) << c.name;
        // The report goes to the output stream only once there is a product, so a refused run must
        // leave that stream empty.
        EXPECT_TRUE(f.output.empty()) << c.name << ": " << f.output;
        // A stage has .partial in its name. The whole home is searched, so one left at any depth
        // is found.
        std::vector<std::string> left;
        for (const auto& e : fs::recursive_directory_iterator(f.home.path()))
            if (e.path().filename().string().find(".partial") != std::string::npos) left.push_back(e.path().string());
        EXPECT_TRUE(left.empty()) << c.name << ": " << lines(left);
        // A run that fails must also remove the parent folders it created, and must leave those
        // that were there before.
        EXPECT_EQ(fs::exists(f.home.path() / "made"), had_out) << c.name << ": the folder made for it stays";
        if (had_out) {
            EXPECT_EQ(read_file(f.out / "keep.txt"), "mine") << c.name;
        }
    }
}

// The stages runs leave beside the output: a killed run's (its lock file unlocked) is swept by
// the next run; a live run's, and folders that are not a stage of ours, stay.
TEST(NewProduct, TheNextRunSweepsOnlyTheStagesOfDeadRuns) {
    Folder f;
    // Makes a folder beside the output that looks like a run's stage, with or without the lock
    // file that marks it as one.
    auto stage = [&](const std::string& name, bool lock_file) {
        fs::create_directories(f.home.path() / name / "assets");
        if (lock_file) f.home.write(name + "/.new-product.lock", "");
        return f.home.path() / name;
    };
    // Stage names are a dot, the output's name, .partial- and a suffix. The output is called
    // product, so the first three match and .other.partial-AbC123 does not.
    const fs::path dead = stage(".product.partial-AbC123", true);
    const fs::path live = stage(".product.partial-LiVe42", true);
    const fs::path foreign = stage(".product.partial-NoLock", false);
    const fs::path other = stage(".other.partial-AbC123", true);
    // A flock belongs to the open file description, so another open of the file finds it locked
    // even from this same process, where make() runs. The descriptor has to stay open until make()
    // returns, or the live stage would look dead.
    const int held = ::open((live / ".new-product.lock").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(f.make(), 0) << f.errors;
    ::close(held);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_TRUE(fs::exists(live)) << "a live run's stage";
    EXPECT_TRUE(fs::exists(foreign)) << "not a stage of ours";
    EXPECT_TRUE(fs::exists(other)) << "a stage for another output";
    EXPECT_FALSE(fs::exists(f.out / ".new-product.lock")) << "the lock file stays out of the product";
}

// A write that fails midway, at a file-size limit: ended by the signal the limit sends, the run
// leaves its stage, which the next run sweeps; with the signal ignored, the write fails and the
// run takes its stage away itself. Either way no product and no stage are left.
TEST(NewProduct, AWriteThatFailsMidwayLeavesNothing) {
    Folder f;
    const fs::path out = f.home.path() / "made" / "product";
    // In 512-byte blocks: the profile, texts and scenes fit; the larger pictures do not.
    auto run = [&](const std::string& signal) {
        // The limit and the signal setting would bind the test program too, so they are set in a
        // shell of their own. The words after the -c script become $0, $1 and $2, which keeps
        // paths with spaces whole, and exec puts the command in the shell's place, so the signal
        // strikes the command itself. The limit is 400 blocks of 512 bytes, or 204800 bytes a
        // file.
        return testing_support::run_program(
            "sh", f.home,
            {"-c", signal + "ulimit -f 400; exec \"$0\" new-product --from \"$1\" --id com.example.ores --out \"$2\"",
             PACKDECK_BINARY, f.packs.string(), out.string()});
    };
    auto left = [&] {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(f.home.path()))
            if (e.path().filename().string().find(".partial") != std::string::npos) found.push_back(e.path().string());
        return found;
    };

    // With nothing set, SIGXFSZ ends the process at once and none of its own tidying can run.
    const auto killed = run("");
    EXPECT_NE(killed.exit_code, 0) << killed.output;
    // Status 2 would mean the command had noticed the failed write and stopped by itself, which is
    // the second half of this test.
    EXPECT_NE(killed.exit_code, 2) << "ended by the limit's signal: " << killed.output;
    ASSERT_EQ(left().size(), 1u) << "the killed run's stage, with what it wrote before the limit";
    EXPECT_FALSE(fs::exists(out));

    // An empty trap ignores the signal, and an ignored signal stays ignored across exec. The write
    // then returns an error, "File too large", which the command can report and clean up after.
    const auto failed = run("trap '' XFSZ; ");
    EXPECT_EQ(failed.exit_code, 2) << failed.output;
    EXPECT_NE(failed.output.find("File too large"), std::string::npos) << failed.output;
    EXPECT_NE(failed.output.find("nothing written"), std::string::npos) << failed.output;
    // Both stages must be gone: the one this run made and the one the killed run left.
    EXPECT_TRUE(left().empty()) << lines(left());
    EXPECT_FALSE(fs::exists(out));
    // The second run found this folder already there, so it is not its own to remove, unlike the
    // parents a failed run creates for itself.
    EXPECT_TRUE(fs::is_empty(f.home.path() / "made")) << "the killed run's folder for it stays, empty";
}

}  // namespace
