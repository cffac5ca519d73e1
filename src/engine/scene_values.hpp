#pragma once
// Reading a scene file's values for the scene loader: each reader checks the JSON type and
// range, and on a fault throws the SceneError that names where the value sits.
#include <nlohmann/json.hpp>
#include <string>

#include "engine/elements.hpp"
#include "engine/node.hpp"
#include "engine/scene_loader.hpp"

namespace engine::scene_reading {

using nlohmann::json;

// Where a value sits in the design: the error about it names the file, node path and key.
struct Where {
    const std::string* file;
    std::string node;
    std::string key;

    Where at(std::string k) const { return {file, node, std::move(k)}; }
    [[noreturn]] void fail(const std::string& why) const { throw SceneError(*file, node, key, why); }
};

// The whole file, which must be a regular one; every JSON library error names the file.
std::string read_text(const std::string& path);
json parse_json(const std::string& text, const std::string& file);

bool read_bool(const json& v, const Where& w);
std::string read_string(const json& v, const Where& w);
double read_number(const json& v, const Where& w, double limit);  // finite, |x| <= limit
float read_coordinate(const json& v, const Where& w);              // canvas units
long long read_whole(const json& v, const Where& w, long long lo, long long hi);
Color read_color(const json& v, const Where& w);
Vec2 read_pair(const json& v, const Where& w);
const json* member(const json& j, const char* key);  // null when absent

// One UI element's object; `w.key` is the element's key ("image"), and each of its keys is
// named "image.color".
void read_image(const json& j, Image& e, const Where& w);
void read_raw_image(const json& j, RawImage& e, const Where& w);
void read_skin_model(const json& j, SkinModel& e, const Where& w);
void read_text_element(const json& j, Text& e, const Where& w);

}  // namespace engine::scene_reading
