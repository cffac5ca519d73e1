// The picture reader's own PNG path on any bytes: a picture within bounds, or a refusal; the
// header reader agrees with it on the size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/render/png_size.hpp"
#include "platform/render/png_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> file(data, data + size);
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
    if (platform::render::decode_rgba_png(file, w, h, pixels)) {
        using platform::render::kMaxPictureSide;
        if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) std::abort();
        if (pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4) std::abort();
        int hw = 0, hh = 0;
        if (!platform::render::png_header_size(std::string_view(reinterpret_cast<const char*>(data), size), hw, hh) ||
            hw != w || hh != h)
            std::abort();
    }
    return 0;
}
