#pragma once
// What `packdeck new-product` reads from a folder of packs: each add-on's name, description and
// icon, the six skins with their names and arm models, and the two wallpapers, each with where
// it came from.
#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "product_tools/pictures.hpp"

namespace tools {

// Input the command cannot build from; the message names the file. Nothing is written.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text in each of the app's languages, in Language's order (en, ru, es, pt, ar), and where
// each came from. An empty text is a gap the packs leave.
struct Texts {
    std::array<std::string, 5> text, from;
};

struct Addon {
    std::string file;  // its bare name in the folder
    std::string pack;  // the pack that presents it: "" in a .mcpack, "FOLDER/" in a .mcaddon
    Texts name, description;
    std::string icon, icon_from;  // pack_icon.png's bytes ("" when no pack has one)
};

struct Skin {
    std::string file, key;  // the picture's bare name, and the skin's key in texts/
    bool slim = false;
    std::string slim_from;  // why that arm model
    std::string png;
    Texts name;
};

struct Skins {
    std::string from;  // the skin pack's name, or "the skin PNGs"
    std::string pack_key;
    Texts pack_name;
    std::string description;  // the skin pack's own, if it has one
    std::vector<Skin> skins;
};

struct Wallpaper {
    std::string file, png;
    Texts name;
};

struct Sources {
    Addon addon1, addon2;
    Skins skins;
    std::vector<Wallpaper> wallpapers;
    std::string wallpapers_from = "the folder";
    std::string starter_pack;        // the folder's starter_pack.mcpack, "" when it has none
    std::vector<std::string> notes;  // taken from the sample, or left out, and why
};

struct SampleProduct {
    std::string assets;                        // skins and wallpapers when the folder has none
    std::vector<std::string> wallpaper_slots;  // the design's wallpaper names, in slot order
};

// Reads `dir` (not its sub-folders). Throws InputError on a package that is no zip, a manifest
// or skins.json that does not parse, a uuid used twice, a skin of another size, or a folder
// that does not hold one of each add-on.
Sources read_sources(const std::string& dir, const SampleProduct& sample);

// One package on its own, as read_sources reads it: an add-on (a .mcaddon when `several_packs`)
// or a skin pack. Throws InputError.
Addon read_addon_file(const std::string& path, bool several_packs);
Skins read_skin_pack_file(const std::string& path);

// A picture's name as a user reads it: "skin_raider_knight.png" -> "Raider Knight".
std::string name_from_file(const std::string& file);
// Its key for the text table and .lang lines: "skin_raider_knight.png" -> "raider_knight".
std::string key_from_file(const std::string& file);

// The name with the model tag the game reads the arms from: "skin_ninja.png" -> "skin_ninja_customslim.png".
std::string with_model_tag(const std::string& file, bool slim);

// PNG bytes to pixels, throwing InputError that names `where`; and pixels to PNG bytes.
Rgba decode_picture(const std::string& bytes, const std::string& where);
std::string encode_picture(const Rgba& picture);

// A whole regular file of at most `cap` bytes, opened without blocking; throws InputError.
std::string read_input_file(const std::string& path, std::size_t cap);

}  // namespace tools
