// The PNG writer on any pixels (a product's pictures are re-encoded by it): what it writes
// decodes to the pixels it was given. The first byte is the width less one, the second picks
// the bands and whether alpha is dropped; the rest are the rows, the last one padded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/render/png_file.hpp"
#include "platform/png_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace render = platform::render;
    if (size < 3) return 0;
    const int width = data[0] + 1;
    const int bands = (data[1] & 3) + 1;
    const auto alpha = data[1] & 4 ? render::Alpha::dropped : render::Alpha::kept;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    const std::size_t rest = size - 2;
    const int height = static_cast<int>((rest + row - 1) / row);
    if (height > platform::kMaxPictureSide) return 0;  // the reader takes no taller picture
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height), 0);
    std::memcpy(pixels.data(), data + 2, rest);
    const auto png = render::encode_png(pixels.data(), width, height, static_cast<int>(row), bands, alpha);
    if (alpha == render::Alpha::dropped)
        for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    int w = 0, h = 0;
    std::vector<std::uint8_t> decoded;
    if (!render::decode_rgba_png(png, w, h, decoded) || w != width || h != height || decoded != pixels) std::abort();
    return 0;
}
