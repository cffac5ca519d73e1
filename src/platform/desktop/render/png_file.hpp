#pragma once
// PNG writing for screenshots: 8-bit RGBA, one fixed filter on every row and the fastest
// deflate level, in bands of rows deflated on all cores. Screens of flat colour and text
// compress well so; an adaptive filter search at the default level costs about ten times as
// long for files a little smaller.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::desktop::render {

// Rows of `width` RGBA pixels, `pitch` bytes apart.
std::vector<std::uint8_t> encode_png(const std::uint8_t* rgba, int width, int height, int pitch);

// Writes the bytes beside `path` first, then renames them over it. Returns "" or why not.
std::string write_file_replacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace platform::desktop::render
