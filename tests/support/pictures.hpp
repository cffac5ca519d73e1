#pragma once
// PNG files for tests: a plain picture, and one whose header claims another size.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/program.hpp"

namespace testing_support {

inline void write_png(const std::filesystem::path& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw std::runtime_error(SDL_GetError());
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 40, 90, 160, 255));
    const int saved = IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    if (saved != 0) throw std::runtime_error(IMG_GetError());
}

// A real 64x64 PNG whose header then claims w x h, its header checksum made to match, so
// only a reader that trusts the header first would try to allocate that much.
inline void write_png_claiming(const std::filesystem::path& path, std::uint32_t w, std::uint32_t h) {
    write_png(path, 64, 64);
    std::string b = read_file(path);
    for (int i = 0; i < 4; ++i) {
        b[16 + i] = static_cast<char>(w >> (24 - 8 * i));
        b[20 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    std::uint32_t crc = 0xffffffffu;
    for (int i = 12; i < 29; ++i) {  // the chunk's type and data
        crc ^= static_cast<unsigned char>(b[i]);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xffffffffu;
    for (int i = 0; i < 4; ++i) b[29 + i] = static_cast<char>(crc >> (24 - 8 * i));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << b;
}

}  // namespace testing_support
