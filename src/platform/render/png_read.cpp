// Reading pictures: a fast path for the 8-bit RGB and RGBA PNGs the screens are drawn from,
// the general image reader for anything else, and pictures decoded once before workers fork.
#include "platform/png_check.hpp"
#include "platform/render/png_file.hpp"

#include <SDL_image.h>
#include <libdeflate.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <system_error>
#include <thread>

namespace platform::render {

namespace {

std::string_view bytes_of(const std::vector<std::uint8_t>& file) {
    return {reinterpret_cast<const char*>(file.data()), file.size()};
}

// The zlib stream of an 8-bit RGB or RGBA, non-interlaced PNG whose header `head` was read
// from `file` (its sides bounded by the caller), chunk CRCs checked; empty otherwise.
std::vector<std::uint8_t> rgba_png_stream(const std::vector<std::uint8_t>& file, const PngHeader& head) {
    // 8 bits, colour type 2 (RGB) or 6 (RGBA), deflate, adaptive filters, not interlaced
    if (head.bit_depth != 8 || (head.colour_type != 2 && head.colour_type != 6) || head.compression || head.filter ||
        head.interlace)
        return {};
    std::vector<std::uint8_t> stream;
    bool end = false;
    for (std::size_t at = 8; !end;) {
        if (file.size() - at < 12) return {};
        const std::uint32_t size = png_number(&file[at]);
        if (size > file.size() - at - 12) return {};
        const std::uint8_t* type = &file[at + 4];
        const std::uint8_t* data = type + 4;
        if (libdeflate_crc32(0, type, size + 4) != png_number(data + size)) return {};
        // The header comes first and once: the size is the one every other reader sees.
        if ((at == 8) != (std::memcmp(type, "IHDR", 4) == 0)) return {};
        if (std::memcmp(type, "IDAT", 4) == 0) {
            stream.insert(stream.end(), data, data + size);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (at != 8 && (!(type[0] & 0x20) || std::memcmp(type, "tRNS", 4) == 0)) {
            // A critical chunk this path does not know (a palette, say), or a colour made clear.
            return {};
        }
        at += 12 + size;
    }
    return stream;
}

// The one of left (a), above (b) and above-left (c) nearest a + b - c, ties to a, then b. Worked
// out as where 3c - (a + b) falls against the smaller and the larger of a and b (the same choice
// for every a, b, c, checked over all of them): fewer steps hang on the pixel to the left, which
// each pixel waits for.
std::uint8_t paeth(int a, int b, int c) {
    const int t = 3 * c - (a + b), lo = a < b ? a : b, hi = a < b ? b : a;
    return static_cast<std::uint8_t>(t >= hi ? lo : t <= lo ? hi : c);
}

// One row of `row` bytes, pixels `bpp` bytes each, unfiltered from `in` into `out` (which may be
// `in`) over the unfiltered row `up`. False for an unknown filter.
template <std::size_t bpp>
bool unfilter(std::uint8_t filter, const std::uint8_t* in, const std::uint8_t* up, std::uint8_t* out, std::size_t row) {
    // The first pixel has no left neighbour (taken as 0); "sub" and "none" then read as "up"
    // and "avg" with a zero row above would, so each filter is one loop from the second pixel on.
    for (std::size_t i = 0; i < bpp; ++i) {
        const int b = up[i];
        out[i] = static_cast<std::uint8_t>(in[i] + (filter == 2 || filter == 4 ? b : filter == 3 ? b / 2 : 0));
    }
    switch (filter) {
        case 0: std::memmove(out + bpp, in + bpp, row - bpp); break;
        case 1: for (std::size_t i = bpp; i < row; ++i) out[i] = static_cast<std::uint8_t>(in[i] + out[i - bpp]); break;
        case 2: {
            // A chunk at a time through a buffer of its own: `out` may lie just before `in` (a
            // picture unfiltered in place), which keeps the compiler from adding whole vectors
            // of the two straight; a chunk is read whole before any of it is written.
            constexpr std::size_t chunk = 64;
            std::size_t i = bpp;
            for (std::uint8_t t[chunk]; i + chunk <= row; i += chunk) {
                std::memcpy(t, in + i, chunk);
                for (std::size_t k = 0; k < chunk; ++k) t[k] = static_cast<std::uint8_t>(t[k] + up[i + k]);
                std::memcpy(out + i, t, chunk);
            }
            for (; i < row; ++i) out[i] = static_cast<std::uint8_t>(in[i] + up[i]);
            break;
        }
        case 3:
            for (std::size_t i = bpp; i < row; ++i) out[i] = static_cast<std::uint8_t>(in[i] + (out[i - bpp] + up[i]) / 2);
            break;
        case 4:
            if constexpr (bpp == 4) {
                // The pixel to the left kept in hand rather than read back from what was just
                // written: each pixel waits for that one, and a store read back costs cycles.
                std::uint8_t a[4] = {out[0], out[1], out[2], out[3]};
                for (std::size_t i = bpp; i + 4 <= row; i += 4)
                    for (std::size_t k = 0; k < 4; ++k) {
                        a[k] = static_cast<std::uint8_t>(in[i + k] + paeth(a[k], up[i + k], up[i + k - 4]));
                        out[i + k] = a[k];
                    }
                break;
            }
            for (std::size_t i = bpp; i < row; ++i)
                out[i] = static_cast<std::uint8_t>(in[i] + paeth(out[i - bpp], up[i], up[i - bpp]));
            break;
        default: return false;
    }
    return true;
}

// Inflates and unfilters into RGBA rows `pitch` bytes apart; RGB pixels get alpha 255. With
// `in_place` (RGBA, `pitch` width * 4), `dst` has room for the filtered rows, (width * 4 + 1) *
// height bytes: they are inflated there and each unfiltered where it lies, moved back over the
// filter bytes before it, so that no second picture's worth of memory is touched.
bool decode_stream(const std::vector<std::uint8_t>& stream, int width, int height, int channels, std::uint8_t* dst,
                   int pitch, bool in_place = false, bool* opaque = nullptr) {
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const std::size_t size = (row + 1) * static_cast<std::size_t>(height);
    std::unique_ptr<std::uint8_t[]> own;
    if (!in_place) own.reset(new std::uint8_t[size]);  // filled in full, or failed
    std::uint8_t* raw = in_place ? dst : own.get();
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return false;
    const auto rc = libdeflate_zlib_decompress(d, stream.data(), stream.size(), raw, size, nullptr);
    libdeflate_free_decompressor(d);
    if (rc != LIBDEFLATE_SUCCESS) return false;
    const std::vector<std::uint8_t> zero_row(row, 0);
    const std::uint8_t* up = zero_row.data();
    for (int y = 0; y < height; ++y) {
        // In place, a row's output ends before the next row's input begins, and each byte is
        // written below the input bytes still to be read.
        std::uint8_t* in = raw + static_cast<std::size_t>(y) * (row + 1);
        std::uint8_t* out = dst + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        if (channels == 4) {
            if (!unfilter<4>(in[0], in + 1, up, out, row)) return false;
            // Looked into while the row is at hand: its pixels ANDed together as words keep
            // their alpha byte 255 only if each does.
            if (opaque && *opaque) {
                std::uint32_t all = ~std::uint32_t{0};
                for (std::size_t x = 0; x < row; x += 4) {
                    std::uint32_t pixel;
                    std::memcpy(&pixel, out + x, 4);
                    all &= pixel;
                }
                std::uint8_t bytes[4];
                std::memcpy(bytes, &all, 4);
                *opaque = bytes[3] == 255;
            }
            up = out;
            continue;
        }
        // RGB rows are unfiltered where they lie, over the row above there, then spread out.
        if (!unfilter<3>(in[0], in + 1, up, in + 1, row)) return false;
        up = in + 1;
        for (int x = 0; x < width; ++x) {
            std::memcpy(out + 4 * x, up + 3 * x, 3);
            out[4 * x + 3] = 0xFF;
        }
    }
    return true;
}

}  // namespace

bool decode_rgba_png(const std::vector<std::uint8_t>& file, int& width, int& height, std::vector<std::uint8_t>& out) {
    PngHeader head;
    if (!read_png_header(bytes_of(file), head) || head.width > kMaxPictureSide || head.height > kMaxPictureSide)
        return false;
    const auto stream = rgba_png_stream(file, head);
    if (stream.empty()) return false;
    const int w = static_cast<int>(head.width), h = static_cast<int>(head.height);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h));
    if (!decode_stream(stream, w, h, head.colour_type == 2 ? 3 : 4, pixels.data(), w * 4)) return false;
    width = w;
    height = h;
    out = std::move(pixels);
    return true;
}

namespace {

struct Preloaded {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};
std::map<std::string, Preloaded> g_preloaded;  // by lexically normal path; written before it is read

std::vector<std::uint8_t> file_bytes(const std::string& path, bool& opened) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    opened = static_cast<bool>(in);
    const std::streamoff size = opened ? static_cast<std::streamoff>(in.tellg()) : 0;
    if (size <= 0) return {};
    // In one read: a picture of a few hundred kilobytes byte by byte costs a millisecond.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

}  // namespace

void preload_pictures(const std::vector<std::string>& dirs, int threads) {
    std::vector<std::string> paths;
    for (const auto& d : dirs) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(d, ec); !ec && it != std::filesystem::end(it);
             it.increment(ec))
            if (it->path().extension() == ".png" && it->is_regular_file(ec))
                paths.push_back(it->path().lexically_normal().string());
    }
    std::vector<Preloaded> decoded(paths.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i; (i = next++) < paths.size();) {
            bool opened = false;
            const auto file = file_bytes(paths[i], opened);
            // What the fast path does not take stays for the general reader, when drawn.
            if (!decode_rgba_png(file, decoded[i].width, decoded[i].height, decoded[i].rgba)) decoded[i].width = 0;
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < threads; ++t) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // the rest here
        }
    }
    work();
    for (auto& w : workers) w.join();
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (decoded[i].width > 0) g_preloaded[paths[i]] = std::move(decoded[i]);
}

SDL_Surface* load_picture(const std::string& path) {
    if (!g_preloaded.empty()) {
        if (const auto it = g_preloaded.find(std::filesystem::path(path).lexically_normal().string());
            it != g_preloaded.end()) {
            Preloaded& p = it->second;
            return SDL_CreateRGBSurfaceWithFormatFrom(p.rgba.data(), p.width, p.height, 32, p.width * 4,
                                                      SDL_PIXELFORMAT_RGBA32);
        }
    }
    bool opened = false;
    const auto file = file_bytes(path, opened);
    if (!opened) {
        SDL_SetError("cannot open %s", path.c_str());
        return nullptr;
    }
    return picture_from_bytes(file, path);
}

SDL_Surface* owning_surface(void* pixels, int width, int height) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    // Not marked as another's memory: freeing the surface gives the pixels back (SDL_free).
    if (s) s->flags &= ~static_cast<Uint32>(SDL_PREALLOC);
    return s;
}

namespace {

// The fast path of picture_from_bytes (header `head`, sides within bounds): null for any other
// kind of picture, or damaged data.
SDL_Surface* fast_picture(const std::vector<std::uint8_t>& file, const PngHeader& head) {
    const int w = static_cast<int>(head.width), h = static_cast<int>(head.height);
    const auto stream = rgba_png_stream(file, head);
    if (stream.empty()) return nullptr;
    // Pixels every byte of which the decoding writes: not cleared first, as a surface of SDL's
    // own would be. An RGBA picture is inflated into them as well.
    const bool rgba = head.colour_type != 2;
    const std::size_t pitch = static_cast<std::size_t>(w) * 4;
    const std::size_t room = rgba ? (pitch + 1) * static_cast<std::size_t>(h) : pitch * static_cast<std::size_t>(h);
    if (auto* pixels = static_cast<std::uint8_t*>(SDL_malloc(room))) {
        if (decode_stream(stream, w, h, rgba ? 4 : 3, pixels, static_cast<int>(pitch), rgba))
            if (SDL_Surface* s = owning_surface(pixels, w, h)) return s;
        SDL_free(pixels);
    }
    return nullptr;
}

}  // namespace

SDL_Surface* picture_from_bytes(const std::vector<std::uint8_t>& file, const std::string& name) {
    // A picture is outside input: a header may claim far more than the file holds, and any
    // reader would allocate what it claims.
    PngHeader head;
    const bool is_png = read_png_header(bytes_of(file), head);
    if (is_png && (head.width > kMaxPictureSide || head.height > kMaxPictureSide)) {
        SDL_SetError("%s is %ux%u; a picture must be at most %d on a side", name.c_str(), head.width, head.height,
                     kMaxPictureSide);
        return nullptr;
    }
    if (SDL_Surface* s = is_png ? fast_picture(file, head) : nullptr) return s;
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

SDL_Surface* decode_png_picture(const std::string& path) {
    if (!g_preloaded.empty() && g_preloaded.count(std::filesystem::path(path).lexically_normal().string()))
        return nullptr;
    bool opened = false;
    const auto file = file_bytes(path, opened);
    PngHeader head;
    if (!opened || !read_png_header(bytes_of(file), head) || head.width > kMaxPictureSide ||
        head.height > kMaxPictureSide)
        return nullptr;
    return fast_picture(file, head);
}

Straight decode_png_into(const std::string& path, int width, int height, void* pixels, std::size_t room) {
    const std::size_t row = static_cast<std::size_t>(width > 0 ? width : 0) * 4;
    if (width <= 0 || height <= 0 || room < (row + 1) * static_cast<std::size_t>(height)) return Straight::untouched;
    if (!g_preloaded.empty() && g_preloaded.count(std::filesystem::path(path).lexically_normal().string()))
        return Straight::untouched;
    bool opened = false;
    const auto file = file_bytes(path, opened);
    PngHeader head;
    if (!opened || !read_png_header(bytes_of(file), head) || head.colour_type != 6 ||
        head.width != static_cast<std::uint32_t>(width) || head.height != static_cast<std::uint32_t>(height))
        return Straight::untouched;
    const auto stream = rgba_png_stream(file, head);
    if (stream.empty()) return Straight::untouched;
    bool opaque = true;
    if (!decode_stream(stream, width, height, 4, static_cast<std::uint8_t*>(pixels), static_cast<int>(row), true, &opaque))
        return Straight::spoilt;
    return opaque ? Straight::done : Straight::see_through;
}

}  // namespace platform::render
