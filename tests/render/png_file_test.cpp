#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/render/png_file.hpp"
#include "platform/png_check.hpp"
#include "support/pictures.hpp"
#include "support/program.hpp"

namespace {

namespace render = platform::render;

// A picture whose every byte depends on its place, so a wrong filter, band or row shows.
std::vector<std::uint8_t> pattern(int width, int height, int pitch) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0xEE);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 4; ++x)
            p[static_cast<std::size_t>(y * pitch + x)] = static_cast<std::uint8_t>(x * 7 + y * 13 + (x * y) % 5);
    return p;
}

// Pixels that do not compress (stored blocks) and flat colour (the longest matches).
std::vector<std::uint8_t> noise(int, int height, int pitch) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height));
    std::uint32_t x = 12345;
    for (auto& b : p) b = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 23);
    return p;
}
std::vector<std::uint8_t> flat(int width, int height, int pitch) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0x40);
    for (int y = 0; y < height; ++y) p[static_cast<std::size_t>(y * pitch + (y % width) * 4)] = 0xFF;
    return p;
}

// A screen's kind of picture, opaque (or not, with `alpha` below 255): runs of rows the same as
// the row above of every length from one up (the first at the top, the last at the bottom, some
// across band boundaries), between noisy rows and rows of flat colour.
std::vector<std::uint8_t> mixed(int width, int height, int pitch, std::uint8_t alpha) {
    std::vector<std::uint8_t> p(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(height), 0xEE);
    std::uint32_t seed = 777;
    auto next = [&] { return static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 23); };
    int run = 0, left = 0;  // rows still to copy from the row above
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = &p[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch)];
        if (y > 0 && (left > 0 || y >= height - 3)) {
            std::memcpy(row, row - pitch, static_cast<std::size_t>(width) * 4);
            --left;
            continue;
        }
        const bool noisy = y % 3 == 0;
        for (int x = 0; x < width; ++x) {
            row[4 * x] = noisy ? next() : static_cast<std::uint8_t>(y);
            row[4 * x + 1] = noisy ? next() : 0x40;
            row[4 * x + 2] = static_cast<std::uint8_t>(x);
            row[4 * x + 3] = alpha;
        }
        left = run++ % 7;
    }
    return p;
}
std::vector<std::uint8_t> opaque(int w, int h, int pitch) { return mixed(w, h, pitch, 255); }
std::vector<std::uint8_t> translucent(int w, int h, int pitch) { return mixed(w, h, pitch, 200); }

// The picture's colour type, from its header.
int colour_type(const std::vector<std::uint8_t>& png) {
    platform::PngHeader head;
    return platform::read_png_header({reinterpret_cast<const char*>(png.data()), png.size()}, head) ? head.colour_type : -1;
}

// Encoded, then decoded by the PNG reader the program draws pictures with (the independent
// one, not ours): the same pixels, as RGB when alpha is dropped and RGBA, opaque or not, else.
TEST(PngFile, DecodesToThePixelsItWasGiven) {
    using Pixels = std::vector<std::uint8_t> (*)(int, int, int);
    struct Case {
        int width, height, pitch;
        Pixels make = pattern;
        render::Alpha alpha = render::Alpha::kept;
    };
    const auto dropped = render::Alpha::dropped;
    // One pixel; rows padded; fewer rows than a band; bands of unequal height; the canvas; the
    // window's size with noise and with flat colour, so every band joins after each kind of block;
    // rows the same as the rows above in opaque and translucent pictures, odd sizes among them,
    // one a pixel wide, one too wide for a copy of the row above to reach; alpha dropped.
    for (const Case& c : {Case{1, 1, 4}, Case{3, 5, 16}, Case{17, 63, 68}, Case{31, 1001, 124}, Case{1080, 1920, 4320},
                          Case{540, 960, 2160, noise}, Case{540, 960, 2160, flat}, Case{1, 50, 4, opaque},
                          Case{37, 301, 160, opaque}, Case{37, 301, 148, translucent}, Case{1080, 1920, 4320, opaque},
                          Case{541, 960, 2164, translucent}, Case{8200, 6, 8200 * 4, translucent},
                          Case{31, 1001, 124, pattern, dropped}, Case{540, 960, 2160, flat, dropped},
                          Case{1, 50, 4, opaque, dropped}, Case{37, 301, 160, opaque, dropped},
                          Case{1080, 1920, 4320, opaque, dropped}, Case{541, 960, 2164, translucent, dropped}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + (c.alpha == dropped ? " dropped" : ""));
        auto pixels = c.make(c.width, c.height, c.pitch);
        auto png = render::encode_png(pixels.data(), c.width, c.height, c.pitch, 0, c.alpha);
        if (c.alpha == dropped)
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x) pixels[static_cast<std::size_t>(y * c.pitch + 4 * x + 3)] = 255;
        EXPECT_EQ(colour_type(png), c.alpha == dropped ? 2 : 6);
        SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
        SDL_Surface* loaded = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_NE(loaded, nullptr) << IMG_GetError();
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(rgba, nullptr);
        ASSERT_EQ(rgba->w, c.width);
        ASSERT_EQ(rgba->h, c.height);
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width * 4; ++x)
                wrong += static_cast<const std::uint8_t*>(rgba->pixels)[y * rgba->pitch + x] != pixels[static_cast<std::size_t>(y * c.pitch + x)];
        SDL_FreeSurface(rgba);
        EXPECT_EQ(wrong, 0);
        // The fast reader too.
        int w = 0, h = 0;
        std::vector<std::uint8_t> fast;
        if (c.width <= platform::kMaxPictureSide) {
            ASSERT_TRUE(render::decode_rgba_png(png, w, h, fast));
            wrong = 0;
            for (int y = 0; y < c.height; ++y)
                wrong += std::memcmp(fast.data() + static_cast<std::size_t>(y * c.width * 4),
                                     &pixels[static_cast<std::size_t>(y * c.pitch)], static_cast<std::size_t>(c.width) * 4) != 0;
            EXPECT_EQ(wrong, 0) << "rows that differ in the fast reader";
        }
    }
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every picture of the product (written with adaptive filters: all five kinds occur) reads the
// same through the fast path as through the general reader.
TEST(PngFile, TheFastReaderAgreesWithTheGeneralOneOnTheProductsPictures) {
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(testing_support::sample_assets())) {
        if (e.path().extension() != ".png") continue;
        SCOPED_TRACE(e.path().filename().string());
        ++files;
        std::vector<std::uint8_t> fast;
        int w = 0, h = 0;
        ASSERT_TRUE(render::decode_rgba_png(read_bytes(e.path()), w, h, fast));
        SDL_Surface* loaded = IMG_Load(e.path().c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* general = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        ASSERT_EQ(general->w, w);
        ASSERT_EQ(general->h, h);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            wrong += std::memcmp(static_cast<const std::uint8_t*>(general->pixels) + y * general->pitch,
                                 fast.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4,
                                 static_cast<std::size_t>(w) * 4) != 0;
        SDL_FreeSurface(general);
        EXPECT_EQ(wrong, 0) << "rows that differ";
    }
    EXPECT_GT(files, 5);
}

// What the fast path does not take, it leaves to the general reader: other pixel formats, and
// damage it can see (a bad checksum, a cut file, rows that are not the size the header says, a
// colour made clear in an RGB picture).
TEST(PngFile, TheFastReaderRefusesWhatItCannotReadExactly) {
    const auto pixels = pattern(8, 8, 32);
    const auto good = render::encode_png(pixels.data(), 8, 8, 32);
    std::vector<std::uint8_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(render::decode_rgba_png(good, w, h, out));

    auto bad_crc = good;
    bad_crc[40] ^= 0x01;  // inside the image data
    auto bad_crc_only = good;
    bad_crc_only.at(good.size() - 13) ^= 0x01;  // the image data chunk's own checksum, its data intact
    auto cut = good;
    cut.resize(cut.size() - 20);
    auto rgb = good;
    rgb[25] = 2;  // colour type RGB over RGBA rows; the header's checksum redone below
    const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, rgb.data() + 12, 17));
    for (int i = 0; i < 4; ++i) rgb[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    const std::vector<std::uint8_t> solid(8 * 8 * 4, 255);
    auto clear_colour = render::encode_png(solid.data(), 8, 8, 32, 0, render::Alpha::dropped);  // RGB, then a tRNS chunk put in
    ASSERT_EQ(colour_type(clear_colour), 2);
    const std::uint8_t trns[] = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, 255, 0, 255, 0, 255};
    std::vector<std::uint8_t> trns_chunk(trns, trns + sizeof trns);
    const std::uint32_t trns_crc = static_cast<std::uint32_t>(crc32(0, trns + 4, 10));
    for (int i = 0; i < 4; ++i) trns_chunk.push_back(static_cast<std::uint8_t>(trns_crc >> (24 - 8 * i)));
    clear_colour.insert(clear_colour.begin() + 33, trns_chunk.begin(), trns_chunk.end());
    for (const auto* bytes : {&bad_crc, &bad_crc_only, &cut, &rgb, &clear_colour})
        EXPECT_FALSE(render::decode_rgba_png(*bytes, w, h, out));

    // An RGB picture written by the general writer reads through the fast path, opaque.
    const auto dir = std::filesystem::temp_directory_path() / ("packdeck-png-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 10, 20, 30));
    ASSERT_EQ(IMG_SavePNG(s, (dir / "rgb.png").c_str()), 0);
    SDL_FreeSurface(s);
    ASSERT_TRUE(render::decode_rgba_png(read_bytes(dir / "rgb.png"), w, h, out));
    ASSERT_EQ(out.size(), 4u * 3 * 4);
    EXPECT_EQ((std::vector<std::uint8_t>(out.begin(), out.begin() + 4)), (std::vector<std::uint8_t>{10, 20, 30, 255}));
    SDL_Surface* loaded = render::load_picture((dir / "rgb.png").string());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->w, 4);
    SDL_FreeSurface(loaded);
    EXPECT_EQ(render::load_picture((dir / "missing.png").string()), nullptr);
    std::filesystem::remove_all(dir);
}

// Pictures decoded ahead (before the screenshot tool forks its languages) come back with the
// pixels a decoding gives, over the shared copy; any other picture is read from its file.
TEST(PngFile, PreloadedPicturesComeBackAsDecoded) {
    const auto dir = std::filesystem::temp_directory_path() / ("packdeck-png-preload-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "sub");
    const auto pixels = pattern(19, 7, 19 * 4);
    const auto png = render::encode_png(pixels.data(), 19, 7, 19 * 4);
    std::ofstream(dir / "sub" / "a.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    render::preload_pictures({dir.string()}, 2);
    std::ofstream(dir / "b.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    for (const auto& [name, shared] : {std::pair{"sub/a.png", true}, std::pair{"sub/../sub/a.png", true}, std::pair{"b.png", false}}) {
        SCOPED_TRACE(name);
        SDL_Surface* s = render::load_picture((dir / name).string());
        ASSERT_NE(s, nullptr) << SDL_GetError();
        EXPECT_EQ((s->flags & SDL_PREALLOC) != 0, shared);
        ASSERT_EQ(s->w, 19);
        ASSERT_EQ(s->h, 7);
        int wrong = 0;
        for (int y = 0; y < 7; ++y)
            wrong += std::memcmp(static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch, &pixels[static_cast<std::size_t>(y * 19 * 4)], 19 * 4) != 0;
        EXPECT_EQ(wrong, 0);
        SDL_FreeSurface(s);
    }
    std::filesystem::remove_all(dir);
}

// Pictures are outside input: a size past the bound is refused from the header, by the fast
// path and by the general reader alike, before anything is allocated for it.
TEST(PngFile, APictureOverTheBoundIsRefusedByEveryPath) {
    const auto dir = std::filesystem::temp_directory_path() / ("packdeck-png-bound-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> wide_rgba(4097 * 4, 200);
    const auto wide = render::encode_png(wide_rgba.data(), 4097, 1, 4097 * 4);
    int w = 0, h = 0;
    std::vector<std::uint8_t> out;
    EXPECT_FALSE(render::decode_rgba_png(wide, w, h, out));
    testing_support::write_png_claiming(dir / "claims.png", 60000, 60000);  // RGBA, header patched
    std::ofstream(dir / "wide.png", std::ios::binary).write(reinterpret_cast<const char*>(wide.data()),
                                                           static_cast<std::streamsize>(wide.size()));
    for (const char* name : {"claims.png", "wide.png"}) {
        EXPECT_EQ(render::load_picture((dir / name).string()), nullptr) << name;
        EXPECT_NE(std::string(SDL_GetError()).find("a picture must be at most 4096 on a side"), std::string::npos)
            << SDL_GetError();
    }
    std::filesystem::remove_all(dir);
}

// The bound itself is a size a picture may have, on either side.
TEST(PngFile, APictureAtTheBoundLoads) {
    const auto dir = std::filesystem::temp_directory_path() / ("packdeck-png-at-bound-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::vector<std::uint8_t> rgba(4096 * 4, 90);
    for (const auto& [w, h] : {std::pair{4096, 1}, std::pair{1, 4096}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const auto png = render::encode_png(rgba.data(), w, h, w * 4);
        int rw = 0, rh = 0;
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(render::decode_rgba_png(png, rw, rh, out));
        const auto file = dir / "at_bound.png";
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
        SDL_Surface* s = render::load_picture(file.string());
        ASSERT_NE(s, nullptr) << SDL_GetError();
        EXPECT_EQ(s->w, w);
        EXPECT_EQ(s->h, h);
        SDL_FreeSurface(s);
    }
    std::filesystem::remove_all(dir);
}

// The one header reader every PNG reader starts from: the signature, then a 13-byte header
// chunk first, read field by field; anything else is no PNG header.
TEST(PngHeader, ReadsTheHeaderChunkAndRefusesWhatIsNotOne) {
    const auto file = render::encode_png(pattern(3, 2, 12).data(), 3, 2, 12);
    const std::string whole(file.begin(), file.end());
    platform::PngHeader head;
    ASSERT_TRUE(platform::read_png_header(whole, head));
    EXPECT_EQ(head.width, 3u);
    EXPECT_EQ(head.height, 2u);
    EXPECT_EQ(head.bit_depth, 8);
    EXPECT_EQ(head.colour_type, 6);
    EXPECT_EQ(head.interlace, 0);
    struct Case {
        const char* what;
        std::size_t at;  // byte changed, or the length kept when `cut`
        char to;
        bool cut;
    };
    for (const Case& c : {Case{"cut inside the header", 28, 0, true}, Case{"signature", 1, 'Q', false},
                          Case{"header length", 11, 14, false}, Case{"first chunk not the header", 12, 'i', false},
                          Case{"zero width", 19, 0, false}, Case{"width past 2^31 - 1", 16, '\x80', false}}) {
        SCOPED_TRACE(c.what);
        std::string bytes = c.cut ? whole.substr(0, c.at) : whole;
        if (!c.cut) bytes[c.at] = c.to;
        EXPECT_FALSE(platform::read_png_header(bytes, head));
    }
}

}  // namespace
