#pragma once
#include <optional>
#include <string_view>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// "#RRGGBB" to an opaque colour; any other form does not parse.
std::optional<Color> parse_color(std::string_view text);

// WCAG's relative luminance of a colour (its alpha left aside), and the contrast ratio of two,
// from 1 to 21.
double relative_luminance(const Color& c);
double contrast_ratio(const Color& a, const Color& b);
// `top` drawn at its alpha over an opaque `under`.
Color blend_over(const Color& top, const Color& under);

}  // namespace engine
