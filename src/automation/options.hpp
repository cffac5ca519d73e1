#pragma once
#include <string>

namespace automation {

struct Options {
    bool headless = false;
    std::string script;
    std::string lang;
    bool lang_given = false;
    std::string platform = "android";
    std::string profile = PACKDECK_DEFAULT_PROFILE;
    std::string assets = PACKDECK_DEFAULT_ASSETS;
    std::string scenes = PACKDECK_DEFAULT_SCENES;
    std::string strings = PACKDECK_DEFAULT_STRINGS;
    std::string data_dir;
    std::string gallery_dir;
    std::string ads;
    std::string screenshots;
    std::string log_file;
    double time_scale = 1.0;
    int window_width = 0;  // 0: fit the screen
    int window_height = 0;
};

}  // namespace automation
