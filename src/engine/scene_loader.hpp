#pragma once
// Builds scenes from JSON files. Every unknown type, field, operation or dangling path is a
// SceneError naming the file, the node path and the key.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/registry.hpp"
#include "engine/scene.hpp"

namespace engine {

class SceneError : public std::runtime_error {
public:
    SceneError(const std::string& file, const std::string& node_path, const std::string& key,
               const std::string& why);
    std::string file, node_path, key;
};

class SceneLoader {
public:
    // Builds the scene without activating it: no component callback runs.
    static std::unique_ptr<Scene> load_file(const std::string& path);
    static std::unique_ptr<Scene> load_text(const std::string& json_text,
                                            const std::string& name_for_errors,
                                            const std::string& include_dir = ".");
    // Reads the scene list: {"scenes": ["splash.json", ...]}, paths relative to the list.
    static std::vector<std::string> load_scene_list(const std::string& path);
    // "#RRGGBB" or "#RRGGBBAA".
    static bool parse_scene_color(const std::string& text, Color& out);
};

}  // namespace engine
