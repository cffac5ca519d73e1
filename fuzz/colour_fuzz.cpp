// The colour parsers on any text: a colour in range, or none.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/color.hpp"
#include "engine/scene_loader.hpp"

namespace {
void in_range(const engine::Color& c) {
    for (float v : {c.r, c.g, c.b, c.a})
        if (!(v >= 0.0f && v <= 1.0f)) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto c = engine::parse_color(text)) in_range(*c);
    engine::Color c;
    if (engine::SceneLoader::parse_scene_color(text, c)) in_range(c);
    return 0;
}
