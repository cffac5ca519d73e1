#include "engine/scene_values.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace engine::scene_reading {
namespace {

namespace fs = std::filesystem;

// Positions, sizes and the like are canvas units (1080x1920); anything far outside is a typo.
constexpr double kMaxCoordinate = 100000;

}  // namespace

std::string read_text(const std::string& path) {
    std::error_code ec;
    // Not a folder, a pipe or a device (an include of /dev/zero would read forever).
    if (!fs::is_regular_file(path, ec)) throw SceneError(path, "", "", "cannot read the file (not a file)");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(path, "", "", "cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every library error (bad syntax, a number no double holds) is an error naming the file.
json parse_json(const std::string& text, const std::string& file) {
    try {
        return json::parse(text);
    } catch (const json::exception& e) {
        throw SceneError(file, "", "", std::string("bad JSON: ") + e.what());
    }
}

bool read_bool(const json& v, const Where& w) {
    if (!v.is_boolean()) w.fail("not true or false");
    return v.get<bool>();
}

std::string read_string(const json& v, const Where& w) {
    if (!v.is_string()) w.fail("not a text");
    return v.get<std::string>();
}

double read_number(const json& v, const Where& w, double limit) {
    if (!v.is_number()) w.fail("not a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > limit) w.fail("a number out of range");
    return d;
}

float read_coordinate(const json& v, const Where& w) {
    return static_cast<float>(read_number(v, w, kMaxCoordinate));
}

long long read_whole(const json& v, const Where& w, long long lo, long long hi) {
    const std::string range = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (!v.is_number_integer()) w.fail(range);
    // Non-negative numbers are held unsigned and may exceed what a long long holds.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi)) w.fail(range);
    const long long n = v.get<long long>();
    if (n < lo || n > hi) w.fail(range);
    return n;
}

Color read_color(const json& v, const Where& w) {
    Color c;
    if (!v.is_string() || !SceneLoader::parse_scene_color(v.get<std::string>(), c))
        w.fail("not a colour (#RRGGBB or #RRGGBBAA)");
    return c;
}

Vec2 read_pair(const json& v, const Where& w) {
    if (!v.is_array() || v.size() != 2) w.fail("two numbers [x, y]");
    return {read_coordinate(v[0], w), read_coordinate(v[1], w)};
}

// The keys of one UI element, each with the setter that reads its value.
template <class E>
using Setters = std::map<std::string, void (*)(E&, const json&, const Where&)>;

const Setters<Image> kImageKeys = {
    {"color", [](Image& e, const json& v, const Where& w) { e.set_color(read_color(v, w)); }},
    {"sprite", [](Image& e, const json& v, const Where& w) { e.set_sprite(read_string(v, w)); }},
    {"fill", [](Image& e, const json& v, const Where& w) { e.set_fill_amount(read_coordinate(v, w)); }},
    {"filled", [](Image& e, const json& v, const Where& w) { e.set_filled(read_bool(v, w)); }},
    {"radius", [](Image& e, const json& v, const Where& w) { e.set_radius(read_coordinate(v, w)); }},
    {"keep_aspect", [](Image& e, const json& v, const Where& w) { e.set_keep_aspect(read_bool(v, w)); }},
    {"raycast", [](Image& e, const json& v, const Where& w) { e.raycast = read_bool(v, w); }},
    {"flip_in_rtl", [](Image& e, const json& v, const Where& w) { e.flip_in_rtl = read_bool(v, w); }},
};

const Setters<RawImage> kRawImageKeys = {
    {"texture", [](RawImage& e, const json& v, const Where& w) { e.set_texture(read_string(v, w)); }},
    {"color", [](RawImage& e, const json& v, const Where& w) { e.set_color(read_color(v, w)); }},
    {"raycast", [](RawImage& e, const json& v, const Where& w) { e.raycast = read_bool(v, w); }},
};

// Turns in degrees; a whole number of turns either way is plenty.
const Setters<SkinModel> kSkinModelKeys = {
    {"texture", [](SkinModel& e, const json& v, const Where& w) { e.set_texture(read_string(v, w)); }},
    {"slim", [](SkinModel& e, const json& v, const Where& w) { e.set_slim(read_bool(v, w)); }},
    {"yaw", [](SkinModel& e, const json& v, const Where& w) { e.set_yaw(static_cast<float>(read_number(v, w, 3600))); }},
    {"pitch", [](SkinModel& e, const json& v, const Where& w) { e.set_pitch(static_cast<float>(read_number(v, w, 90))); }},
};

const Setters<Text> kTextKeys = {
    {"text", [](Text& e, const json& v, const Where& w) { e.set_text(read_string(v, w)); }},
    {"key", [](Text& e, const json& v, const Where& w) { e.set_key(read_string(v, w)); }},
    {"color", [](Text& e, const json& v, const Where& w) { e.set_color(read_color(v, w)); }},
    {"size", [](Text& e, const json& v, const Where& w) { e.set_font_size(static_cast<int>(read_whole(v, w, 1, 1000))); }},
    {"wrap", [](Text& e, const json& v, const Where& w) { e.set_wrap(read_bool(v, w)); }},
    {"bold", [](Text& e, const json& v, const Where& w) { e.set_bold(read_bool(v, w)); }},
    {"backdrop", [](Text& e, const json& v, const Where& w) { e.set_backdrop(read_color(v, w)); }},
    {"raycast", [](Text& e, const json& v, const Where& w) { e.raycast = read_bool(v, w); }},
    {"align",
     [](Text& e, const json& v, const Where& w) {
         static const std::map<std::string, Align> kAligns = {
             {"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}};
         const auto it = v.is_string() ? kAligns.find(v.get<std::string>()) : kAligns.end();
         if (it == kAligns.end()) w.fail("left, center or right");
         e.set_align(it->second);
     }},
};

// `w.key` is the element's key ("image"); each of its keys is named "image.color".
template <class E>
void read_element(const json& j, E& element, const Setters<E>& setters, const Where& w) {
    if (!j.is_object()) w.fail("not an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        const Where at = w.at(w.key + "." + it.key());
        const auto setter = setters.find(it.key());
        if (setter == setters.end()) at.fail("unknown key");
        setter->second(element, it.value(), at);
    }
}

const json* member(const json& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

void read_image(const json& j, Image& e, const Where& w) { read_element(j, e, kImageKeys, w); }
void read_raw_image(const json& j, RawImage& e, const Where& w) { read_element(j, e, kRawImageKeys, w); }
void read_skin_model(const json& j, SkinModel& e, const Where& w) { read_element(j, e, kSkinModelKeys, w); }
void read_text_element(const json& j, Text& e, const Where& w) { read_element(j, e, kTextKeys, w); }

}  // namespace engine::scene_reading
