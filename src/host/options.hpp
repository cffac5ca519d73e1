#pragma once
#include <filesystem>
#include <string>

#include "host/bundled_product.hpp"

namespace automation {

struct Options {
    bool headless = false;
    std::string script;
    std::string lang;
    bool lang_given = false;
    std::string platform = "android";
    std::string java = "stand-in";  // the Java bridge: the C++ stand-in, or "jvm" (JNI)
    std::string profile = bundled_product().profile;
    std::string assets = bundled_product().assets;
    std::string scenes = bundled_product().scenes;
    std::string strings = bundled_product().strings;
    // The product's texts for a device that does a step its own way ("download": a browser
    // downloads the add-on); "" for the phone's.
    std::string text_variant;
    std::string data_dir;
    std::string gallery_dir;
    std::string ads;
    std::string screenshots;
    std::string log_file;
    bool reduce_motion = false;  // nothing moves on its own (the skin page's figure stays still)
    double time_scale = 1.0;
    // Start the desktop's programs (the browser, the game's launcher, through xdg-open) in a
    // scripted window run too, as an interactive one does: for tests of the hand-off that give
    // the run a desktop of its own. Headless runs never start them.
    bool launch_programs = false;
    int window_width = 0;  // 0: fit the screen
    int window_height = 0;
};

// A headless run in `lang` (as if given on the command line) with the bundled product, whose
// files (private data, gallery, log) go under `dir`: what the tests and the screenshots tool start.
inline Options headless_options(const std::filesystem::path& dir, const std::string& lang, const std::string& ads,
                                const std::string& script = "") {
    Options o;
    o.headless = true;
    o.script = script;
    o.lang = lang;
    o.lang_given = true;
    o.data_dir = (dir / "data").string();
    o.gallery_dir = (dir / "gallery").string();
    o.log_file = (dir / "log.txt").string();
    o.ads = ads;
    return o;
}

}  // namespace automation
