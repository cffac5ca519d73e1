#pragma once
// What `packdeck new-product` makes of the packs: the profile, the text table and the assets,
// each value with a report line saying where it came from, and the gaps the packs leave.
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "product_tools/new_product.hpp"
#include "product_tools/product_sources.hpp"
#include "product_tools/product_stage.hpp"

namespace tools {

struct Report {
    std::vector<std::string> profile, texts, pictures, gaps;
    static std::string row(const std::string& what, const std::string& value, const std::string& from);
};

// A name put in the shape a rule fixes, or "" when it cannot be: one hyphenated word
// ("Lantern Ores" -> "Lantern-Ores"), two words by one space ("Block  Raiders" -> "Block
// Raiders"), and an app name's two words ("Lantern Ore Mod" -> "Lantern", "Ore-Mod").
std::string as_hyphenated_word(const std::string& name);
std::string as_two_words(const std::string& name);
std::vector<std::string> as_app_name(const std::string& name);

struct Builder {
    using ordered = nlohmann::ordered_json;
    Builder(const NewProductInputs& inputs, const Sources& sources, ordered sample_profile, ordered sample_strings);
    const NewProductInputs& in;
    const Sources& src;
    Report report;
    ordered profile, strings;  // the sample's, changed field by field
    Assets assets;

    void build_profile();
    // The design names its product texts by slot: skin N and wallpaper N of the sample.
    void build_strings(const ordered& sample_skins, const std::vector<std::string>& wallpaper_slots);
    void build_assets(const std::filesystem::path& scratch, const ordered& sample_manifest,
                      const std::vector<std::string>& slots);
    // What the profile's rules refuse in the values the packs gave, named as gaps.
    void rule_gaps();

private:
    void field(const char* name, const std::string& value, const std::string& from);
    void given(const char* name, const std::string& flag_value, const char* flag);
    void fitted_field(const char* name, const std::string& value, const std::string& fitted, const std::string& from,
                      const char* shape);
    void text(const std::string& key, const Texts& t);
    void picture(const std::string& name, const Rgba& source, const std::string& from, bool skin_figure = false,
                 bool slim = false);
    void sample_file(const std::string& name, const std::string& why);
    std::vector<std::pair<std::string, std::string>> m_sources;  // field -> where its value came from
};

}  // namespace tools
