/*
 * Gets a PNG's dimensions from its leading bytes alone; the path version reads them and delegates
 * to the in-memory one.
 */
#include "platform/render/png_size.hpp"

#include <fstream>

namespace platform::render {

bool png_header_size(std::string_view bytes, int& width, int& height) {
    PngHeader head;
    if (!read_png_header(bytes, head)) return false;
    width = static_cast<int>(head.width);
    height = static_cast<int>(head.height);
    return true;
}

bool read_png_size(const std::string& path, int& width, int& height) {
    // 8 signature bytes, 8 of chunk length and type, 13 of IHDR data.
    char head[29];
    std::ifstream in(path, std::ios::binary);
    // A missing or shorter file fails here, leaving width and height untouched.
    if (!in.read(head, sizeof head)) return false;
    return png_header_size(std::string_view(head, sizeof head), width, height);
}

}  // namespace platform::render
