// Bare reference programs, the floors the app's figures are measured against in the same run:
//   floor png LEVEL OUT_DIR PICTURE.rgba...   writes each picture as PNG the plainest way: one
//                                       thread, the app's row filter ("sub"), libdeflate at
//                                       LEVEL (1 fastest, 6 its default), as RGB or RGBA as the
//                                       file says; each file read whole in one go
//   floor window-frames SECONDS         a window presenting full frames at 60 Hz
//   floor window-rest SECONDS           a window that presents once and sleeps until an event
//                                       or the end
//   floor window-first                  a window that presents once and exits: its start to
//                                       the first frame on screen
// The windows are 540x960, SDL's software renderer with no GL framebuffer, as the app's window
// is without a GPU. A .rgba file is width, height and bytes per pixel (3: RGB, 4: RGBA; 32-bit
// little-endian each), then the rows.
#include <SDL.h>
#include <libdeflate.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(v >> s));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::uint8_t* data, std::size_t size) {
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

// The whole file in one read; empty when it cannot be read.
std::vector<std::uint8_t> read_file(const char* path) {
    std::vector<std::uint8_t> bytes;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return bytes;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > 0 && std::fseek(f, 0, SEEK_SET) == 0) {
            bytes.resize(static_cast<std::size_t>(size));
            if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
        }
    }
    std::fclose(f);
    return bytes;
}

int write_pngs(int argc, char** argv) {
    if (argc < 4) return 2;
    const int level = std::atoi(argv[2]);
    if (level < 0 || level > 12) return 2;
    libdeflate_compressor* c = libdeflate_alloc_compressor(level);
    const char* out_dir = argv[3];
    for (int i = 4; i < argc; ++i) {
        const std::vector<std::uint8_t> file = read_file(argv[i]);
        if (file.size() < 12) return 1;
        std::uint32_t w = 0, h = 0, bpp = 0;
        std::memcpy(&w, file.data(), 4);
        std::memcpy(&h, file.data() + 4, 4);
        std::memcpy(&bpp, file.data() + 8, 4);
        if (bpp != 3 && bpp != 4) return 1;
        const std::size_t row = std::size_t{w} * bpp;
        if (file.size() != 12 + row * h) return 1;
        const std::uint8_t* px = file.data() + 12;
        const std::size_t raw_size = (row + 1) * h;
        std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[raw_size]);
        for (std::size_t y = 0; y < h; ++y) {
            const std::uint8_t* src = px + y * row;
            std::uint8_t* dst = raw.get() + y * (row + 1);
            dst[0] = 1;
            std::memcpy(dst + 1, src, bpp);
            for (std::size_t x = bpp; x < row; ++x) dst[1 + x] = static_cast<std::uint8_t>(src[x] - src[x - bpp]);
        }
        const std::size_t bound = libdeflate_zlib_compress_bound(c, raw_size);
        std::unique_ptr<std::uint8_t[]> z(new std::uint8_t[bound]);
        const std::size_t n = libdeflate_zlib_compress(c, raw.get(), raw_size, z.get(), bound);
        std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<std::uint8_t> header;
        put32(header, w);
        put32(header, h);
        header.insert(header.end(), {8, static_cast<std::uint8_t>(bpp == 3 ? 2 : 6), 0, 0, 0});
        chunk(png, "IHDR", header.data(), header.size());
        chunk(png, "IDAT", z.get(), n);
        chunk(png, "IEND", nullptr, 0);
        const std::string out = std::string(out_dir) + "/" + std::to_string(i - 4) + ".png";
        std::FILE* f = std::fopen(out.c_str(), "wb");
        if (!f || std::fwrite(png.data(), 1, png.size(), f) != png.size() || std::fclose(f) != 0) return 1;
    }
    libdeflate_free_compressor(c);
    return 0;
}

enum class Window { frames, rest, first };

int window(Window kind, double seconds) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!r) {
        std::fprintf(stderr, "floor: %s\n", SDL_GetError());
        return 1;
    }
    const Uint64 start = SDL_GetTicks64(), end = start + static_cast<Uint64>(seconds * 1000);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    for (Uint64 frame = 1; kind != Window::first && SDL_GetTicks64() < end; ++frame) {
        SDL_Event e;
        if (kind == Window::rest) {
            // Asleep until an event or the end, as a window with nothing to do.
            const Uint64 now = SDL_GetTicks64();
            if (SDL_WaitEventTimeout(&e, static_cast<int>(end > now ? end - now : 0)) && e.type == SDL_QUIT) break;
            continue;
        }
        while (SDL_PollEvent(&e)) {
        }
        // A full frame: every pixel drawn anew, then shown.
        SDL_SetRenderDrawColor(r, static_cast<Uint8>(frame), 40, 80, 255);
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        const Uint64 due = start + frame * 1000 / 60, now = SDL_GetTicks64();
        if (due > now) SDL_Delay(static_cast<Uint32>(due - now));
    }
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "png") return write_pngs(argc, argv);
    if (what == "window-first") return window(Window::first, 0);
    if ((what == "window-frames" || what == "window-rest") && argc > 2)
        return window(what == "window-frames" ? Window::frames : Window::rest, std::atof(argv[2]));
    std::fprintf(stderr,
                 "usage: floor png LEVEL OUT_DIR PICTURE.rgba... | window-frames SECONDS | window-rest SECONDS | "
                 "window-first\n");
    return 2;
}
