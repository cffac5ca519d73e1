#pragma once
// A PNG's size from its header, so a picture is refused before anything decodes it: a few
// bytes may claim 60000x60000 pixels, which decoding would try to allocate.
#include <string>
#include <string_view>

#include "platform/png_check.hpp"

namespace platform::render {

using platform::kMaxPictureSide;

// Reads the signature and the IHDR chunk; false when the bytes (the file: it cannot be read or
// its bytes) do not start like a PNG.
bool png_header_size(std::string_view bytes, int& width, int& height);
bool read_png_size(const std::string& path, int& width, int& height);

}  // namespace platform::render
