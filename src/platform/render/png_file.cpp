#include "platform/render/png_file.hpp"
#include "platform/png_check.hpp"
#include "platform/render/row_deflate.hpp"

#include <SDL_image.h>
#include <libdeflate.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace platform::render {
namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                               static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
    out.insert(out.end(), b, b + 4);
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// Rows y0..y1 filtered ("sub": each byte minus the same byte of the pixel to its left), each
// after its filter-type byte, into `raw`; `channels` 3 leaves out the alpha bytes.
void filter_rows(const std::uint8_t* rgba, int width, int pitch, int y0, int y1, int channels, std::uint8_t* raw) {
    const std::size_t out_row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    const std::size_t in_row = static_cast<std::size_t>(width) * 4;
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* src = rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        std::uint8_t* dst = raw + static_cast<std::size_t>(y - y0) * (out_row + 1);
        dst[0] = 1;
        if (channels == 4) {
            std::memcpy(dst + 1, src, 4);
            for (std::size_t i = 4; i < in_row; ++i) dst[1 + i] = static_cast<std::uint8_t>(src[i] - src[i - 4]);
            continue;
        }
        std::memcpy(dst + 1, src, 3);
        for (std::size_t x = 1, n = static_cast<std::size_t>(width); x < n; ++x) {
            const std::uint8_t* p = src + 4 * x;
            std::uint8_t* q = dst + 1 + 3 * x;
            q[0] = static_cast<std::uint8_t>(p[0] - p[-4]);
            q[1] = static_cast<std::uint8_t>(p[1] - p[-3]);
            q[2] = static_cast<std::uint8_t>(p[2] - p[-2]);
        }
    }
}

// The rows filtered at a time: two blocks' worth (about 160 rows of a 1080-wide screen), after as
// many rows before them as a copy may reach back to, so that a band needs no more than this in
// memory rather than all its filtered rows.
constexpr std::size_t piece_input = 512 * 1024, reach = 32768;

struct Pieces {
    std::size_t rows, history_rows;
};
Pieces pieces_of(std::size_t row) {
    return {std::max<std::size_t>(1, piece_input / row), (reach + row - 1) / row};
}

// Room the deflated pieces of `rows` rows need.
std::size_t out_room_for(std::size_t rows, std::size_t row) {
    const Pieces p = pieces_of(row);
    std::size_t room = 0;
    for (std::size_t done = 0; done < rows; done += p.rows) room += row_deflate_bound(row * std::min(p.rows, rows - done));
    return room + row_deflate_bound(0);
}

// One band of rows, filtered and deflated a piece at a time into its stretch of the caller's
// buffers. A band other than the last is left open at its end (no final block, byte-aligned),
// so the bands joined make one deflate stream.
struct Band {
    std::uint8_t* raw = nullptr;  // room for a piece and the rows before it
    std::size_t raw_size = 0;     // the band's filtered bytes
    std::uint8_t* out = nullptr;
    std::size_t out_size = 0;
    std::uint32_t adler = 1;
    RowDeflater* deflater = nullptr;  // what it found in the band's pieces so far
};

void encode_band(const std::uint8_t* rgba, int width, int pitch, int y0, int y1, int channels, bool last, Band& band) {
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) + 1;
    const Pieces p = pieces_of(row);
    std::size_t history = 0;  // rows of the band before the piece, kept at the start of `raw`
    band.out_size = 0;
    band.deflater->start(row);
    int y = y0;
    do {
        const int to = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(y1 - y), p.rows)) + y;
        std::uint8_t* piece = band.raw + history * row;
        filter_rows(rgba, width, pitch, y, to, channels, piece);
        const std::size_t size = row * static_cast<std::size_t>(to - y);
        band.adler = libdeflate_adler32(band.adler, piece, size);
        band.out_size += band.deflater->deflate(piece, size, last && to == y1, band.out + band.out_size);
        // The last rows of this piece are the history of the next.
        const std::size_t rows = history + static_cast<std::size_t>(to - y), keep = std::min(rows, p.history_rows);
        std::memmove(band.raw, band.raw + (rows - keep) * row, keep * row);
        history = keep;
        y = to;
    } while (y < y1);
}

int usable_cores() {
    cpu_set_t usable;
    if (sched_getaffinity(0, sizeof usable, &usable) == 0) return std::max(1, CPU_COUNT(&usable));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The bands' rooms for their pieces and their deflated bytes, and their deflaters' tables, of
// the last picture this thread encoded: a writer encoding picture after picture reuses them
// instead of faulting in fresh pages each time.
struct Scratch {
    std::unique_ptr<std::uint8_t[]> raw, out;
    std::vector<RowDeflater> deflaters;
    std::size_t raw_room = 0, out_room = 0;
    std::uint8_t* room(std::unique_ptr<std::uint8_t[]>& buffer, std::size_t& have, std::size_t need) {
        if (need > have) {
            buffer.reset(new std::uint8_t[need]);  // written before it is read
            have = need;
        }
        return buffer.get();
    }
};

}  // namespace

std::vector<std::uint8_t> encode_png(const std::uint8_t* rgba, int width, int height, int pitch, int max_bands, Alpha alpha) {
    const int channels = alpha == Alpha::dropped ? 3 : 4;
    // Bands on the cores this process may use, four at most unless asked for more: a thread
    // costs its start and the pages it touches, and more of them would shorten a screen's wait
    // by a millisecond at most. A band under 64 rows is not worth a thread.
    const int cores = max_bands > 0 ? max_bands : std::min(usable_cores(), 4);
    const int bands = std::clamp(height / 64, 1, std::min(cores, 16));
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels) + 1;
    std::vector<Band> parts(static_cast<std::size_t>(bands));
    std::vector<std::size_t> out_room(parts.size());
    std::size_t raw_total = 0, out_total = 0;
    const Pieces pieces = pieces_of(row);
    const std::size_t raw_room = row * (pieces.rows + pieces.history_rows);
    for (int b = 0; b < bands; ++b) {
        Band& band = parts[static_cast<std::size_t>(b)];
        const auto rows = static_cast<std::size_t>(height * (b + 1) / bands - height * b / bands);
        band.raw_size = row * rows;
        out_room[static_cast<std::size_t>(b)] = out_room_for(rows, row);
        raw_total += raw_room;
        out_total += out_room[static_cast<std::size_t>(b)];
    }
    thread_local Scratch scratch;
    std::uint8_t* raw = scratch.room(scratch.raw, scratch.raw_room, raw_total);
    std::uint8_t* out = scratch.room(scratch.out, scratch.out_room, out_total);
    if (scratch.deflaters.size() < parts.size()) scratch.deflaters.resize(parts.size());
    for (std::size_t b = 0; b < parts.size(); ++b) {
        parts[b].deflater = &scratch.deflaters[b];
        parts[b].raw = raw;
        parts[b].out = out;
        raw += raw_room;
        out += out_room[b];
    }
    std::vector<std::thread> workers;
    for (int b = 0; b < bands; ++b) {
        const int y0 = height * b / bands, y1 = height * (b + 1) / bands;
        auto work = [=, &parts] {
            encode_band(rgba, width, pitch, y0, y1, channels, b == bands - 1, parts[static_cast<std::size_t>(b)]);
        };
        if (b == bands - 1) {
            work();
            continue;
        }
        try {
            workers.emplace_back(work);
        } catch (const std::system_error&) {
            work();  // no thread to be had: this band here
        }
    }
    for (auto& w : workers) w.join();

    std::size_t deflated = 0;
    for (const auto& part : parts) deflated += part.out_size;
    std::vector<std::uint8_t> z;
    z.reserve(deflated + 6);
    z.insert(z.end(), {0x78, 0x01});  // zlib header: deflate, 32 KiB window, fastest
    std::uint32_t adler = 1;
    for (const auto& part : parts) {
        z.insert(z.end(), part.out, part.out + part.out_size);
        adler = adler32_joined(adler, part.adler, part.raw_size);
    }
    put32(z, adler);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    png.reserve(z.size() + 64);
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    // 8 bits, RGB or RGBA, deflate, filtered rows, not interlaced
    header.insert(header.end(), {8, static_cast<std::uint8_t>(channels == 3 ? 2 : 6), 0, 0, 0});
    chunk(png, "IHDR", header.data(), header.size());
    chunk(png, "IDAT", z.data(), z.size());
    chunk(png, "IEND", nullptr, 0);
    return png;
}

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

std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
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
        case 2: for (std::size_t i = bpp; i < row; ++i) out[i] = static_cast<std::uint8_t>(in[i] + up[i]); break;
        case 3:
            for (std::size_t i = bpp; i < row; ++i) out[i] = static_cast<std::uint8_t>(in[i] + (out[i - bpp] + up[i]) / 2);
            break;
        case 4:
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
                   int pitch, bool in_place = false) {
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
    std::ifstream in(path, std::ios::binary);
    opened = static_cast<bool>(in);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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
    const int w = static_cast<int>(head.width), h = static_cast<int>(head.height);
    if (const auto stream = is_png ? rgba_png_stream(file, head) : std::vector<std::uint8_t>{}; !stream.empty()) {
        // Pixels every byte of which the decoding writes: not cleared first, as a surface of
        // SDL's own would be. An RGBA picture is inflated into them as well.
        const bool rgba = head.colour_type != 2;
        const std::size_t pitch = static_cast<std::size_t>(w) * 4;
        const std::size_t room = rgba ? (pitch + 1) * static_cast<std::size_t>(h) : pitch * static_cast<std::size_t>(h);
        if (auto* pixels = static_cast<std::uint8_t*>(SDL_malloc(room))) {
            if (decode_stream(stream, w, h, rgba ? 4 : 3, pixels, static_cast<int>(pitch), rgba))
                if (SDL_Surface* s = owning_surface(pixels, w, h)) return s;
            SDL_free(pixels);
        }
    }
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    return rw ? IMG_Load_RW(rw, 1) : nullptr;
}

}  // namespace platform::render
