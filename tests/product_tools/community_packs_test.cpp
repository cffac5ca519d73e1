// A second product from packs shaped as the community ships them (support/community_packs.hpp):
// names only in texts/*.lang and with spaces, an .mcaddon of .mcpack files, a skin pack with a
// geometry per skin. What the rules fix the shape of is fitted and said; what the packs cannot
// give is a gap the report names, and the command fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/community_packs.hpp"
#include "support/program.hpp"
#include "support/zip_entries.hpp"
#include "product_tools/check_profile.hpp"
#include "product_tools/new_product.hpp"
#include "product_tools/product_rules.hpp"

namespace {
namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::read_file;
using testing_support::read_zip;
using testing_support::TempHome;

struct Made {
    int status = -1;
    std::string output, errors;
    json profile, strings;
    tools::CheckReport check;
};

Made make(const testing_support::CommunityPacks& packs, const TempHome& home) {
    packs.write(home.path() / "packs");
    tools::NewProductInputs in;
    in.from = (home.path() / "packs").string();
    in.id = "com.example.lanterns";
    in.out = (home.path() / "product").string();
    std::ostringstream o, e;
    Made m;
    m.status = tools::run_new_product(in, o, e);
    m.output = o.str();
    m.errors = e.str();
    const fs::path out = home.path() / "product";
    if (fs::exists(out / "profile.json")) {
        m.profile = json::parse(read_file(out / "profile.json"));
        m.strings = json::parse(read_file(out / "strings.json"));
        m.check = tools::check_product({(out / "profile.json").string(), (out / "assets").string(),
                                        (out / "scenes/scenes.json").string(), (out / "strings.json").string()});
    }
    return m;
}

std::string lines(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v) s += l + "\n";
    return s;
}

TEST(CommunityPacks, MakeASecondProductThatPassesTheCheck) {
    TempHome home;
    const auto packs = testing_support::community_packs();
    const Made m = make(packs, home);
    ASSERT_EQ(m.status, 0) << m.errors << m.output;
    EXPECT_TRUE(m.check.problems.empty()) << lines(m.check.problems);
    EXPECT_NE(m.output.find("check-profile: the product passes every check"), std::string::npos) << m.output;

    // Names from the texts of the .mcaddon's behaviour pack, a nested .mcpack; the one with a
    // space made one hyphenated word, and the report says so.
    EXPECT_EQ(m.profile["AppName1"], "Lantern");
    EXPECT_EQ(m.profile["AppName2"], "Caves");
    EXPECT_EQ(m.profile["ModName1EN"], "Lantern Caves");
    EXPECT_EQ(m.profile["ModName2EN"], "Lantern-Ores");
    EXPECT_NE(m.output.find("lantern_ores.mcpack: texts/en_US.lang pack.name \"Lantern Ores\", fitted to one hyphenated word"),
              std::string::npos)
        << m.output;
    EXPECT_NE(m.output.find("lantern_caves.mcaddon: LanternCaves_BP.mcpack/texts/ru_RU.lang pack.description"),
              std::string::npos)
        << m.output;
    EXPECT_EQ(m.profile["AboutModeRU1"], tools::lang_entries(packs.caves_bp.at("texts/ru_RU.lang")).at("pack.description"));

    // Each skin keeps the geometry its pack gave it, and its name from the pack's texts.
    const json skins = json::parse(read_file(home.path() / "product/assets/skins.json"));
    std::map<std::string, std::string> geometry;
    for (const auto& s : skins["skins"]) geometry[s["texture"]] = s["geometry"];
    EXPECT_EQ(geometry["lantern_miner_customslim.png"], "geometry.humanoid.customSlim");
    EXPECT_EQ(geometry["lantern_keeper_custom.png"], "geometry.humanoid.custom");
    EXPECT_EQ(m.strings["skin_pack.name"]["en"], "Lantern Skins");
    // The packages ship as they are.
    EXPECT_EQ(read_file(home.path() / "product/assets/lantern_caves.mcaddon"),
              read_file(home.path() / "packs/lantern_caves.mcaddon"));
}

// What the packs cannot give: the report names each gap, check-profile reports it, and the
// command exits 1 with the product written for the builder to fill in.
TEST(CommunityPacks, WhatThePacksCannotGiveIsAGapAndTheCommandFails) {
    struct Case {
        const char* name;
        std::function<void(testing_support::CommunityPacks&)> change;
        std::vector<std::string> gaps;
        const char* count;
    };
    const Case cases[] = {
        {"descriptions in two languages only",
         [](auto& p) { p.only_languages({"en_US", "es_ES"}); },
         {"AboutModeRU1: lantern_caves.mcaddon: no ru text", "AboutModePortuguese2: lantern_ores.mcpack: no pt text"},
         "check-profile: 4 problems;"},
        {"a description shorter than the page asks",
         [](auto& p) { p.ores["texts/en_US.lang"] = "pack.name=Lantern Ores\npack.description=Glowing ores.\n"; },
         {"AboutModeEN2: 13 characters; must be 140 to 220 (lantern_ores.mcpack: texts/en_US.lang pack.description)"},
         // Arabic readers get the English text: it is short too.
         "check-profile: 2 problems;"},
        {"a one-word name that no hyphen fits",
         [](auto& p) {
             for (const char* code : {"en_US", "ru_RU", "es_ES", "pt_BR"}) {
                 std::string& t = p.ores[std::string("texts/") + code + ".lang"];
                 t.replace(t.find("Lantern Ores"), 12, "Lanterns");
             }
         },
         {"ModName2EN: must be one hyphenated word, like \"Glow-Ores\" (lantern_ores.mcpack: texts/en_US.lang pack.name)"},
         "check-profile: 1 problem;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        auto packs = testing_support::community_packs();
        c.change(packs);
        const Made m = make(packs, home);
        EXPECT_EQ(m.status, 1) << m.errors << m.output;
        const auto gaps = m.output.find("gaps the packs leave");
        ASSERT_NE(gaps, std::string::npos) << m.output;
        for (const auto& g : c.gaps) EXPECT_NE(m.output.find(g, gaps), std::string::npos) << g << "\n" << m.output;
        EXPECT_NE(m.output.find(c.count), std::string::npos) << m.output;
        EXPECT_FALSE(m.check.problems.empty());
    }
}

// Names are put in the shapes the rules fix wherever they can be.
TEST(CommunityPacks, NamesAreFittedToTheShapesTheRulesFix) {
    const struct {
        const char* caves;
        const char* ores;
        const char* mod1;
        const char* mod2;
    } cases[] = {
        {"Lantern Caves", "Lantern Ores", "Lantern Caves", "Lantern-Ores"},
        {"  Lantern   Caves ", "Lantern  -  Ores", "Lantern Caves", "Lantern-Ores"},
        {"Lantern-Caves", "Glow-Ores", "Lantern Caves", "Glow-Ores"},
        {"Lantern Caves", "Deep Lantern Ores", "Lantern Caves", "Deep-Lantern-Ores"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.caves) + " / " + c.ores);
        TempHome home;
        auto packs = testing_support::community_packs();
        for (const char* code : {"en_US", "ru_RU", "es_ES", "pt_BR"}) {
            for (auto* pack : {&packs.caves_bp, &packs.caves_rp}) {
                std::string& t = (*pack)[std::string("texts/") + code + ".lang"];
                t.replace(t.find("Lantern Caves"), 13, c.caves);
            }
            std::string& t = packs.ores[std::string("texts/") + code + ".lang"];
            t.replace(t.find("Lantern Ores"), 12, c.ores);
        }
        const Made m = make(packs, home);
        EXPECT_EQ(m.status, 0) << m.output;
        EXPECT_EQ(m.profile["ModName1EN"], c.mod1);
        EXPECT_EQ(m.profile["ModName1RU"], c.mod1);
        EXPECT_EQ(m.profile["ModName2EN"], c.mod2);
    }
}

}  // namespace
