// new-product's package reader on any bytes, as an add-on of several packs, of one, and as a
// skin pack: what it cannot present is an InputError, never a crash. libzip reads from a path,
// so each input is written to a file first, gone again once read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "product_tools/product_sources.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("packdeck-pack-sources-fuzz-" + std::to_string(::getpid()) + ".zip"))
            .string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    for (const bool several : {true, false}) {
        try {
            const tools::Addon a = tools::read_addon_file(path, several);
            // Every text it takes says where from; the presenting pack is a folder or the top.
            for (const tools::Texts* t : {&a.name, &a.description})
                for (std::size_t l = 0; l < t->text.size(); ++l)
                    if (!t->text[l].empty() && t->from[l].empty()) __builtin_trap();
            if (!a.pack.empty() && a.pack.back() != '/') __builtin_trap();
        } catch (const tools::InputError&) {
        }
    }
    try {
        const tools::Skins s = tools::read_skin_pack_file(path);
        if (s.skins.size() != 6) __builtin_trap();  // the product has six or the reader refuses
    } catch (const tools::InputError&) {
    }
    std::filesystem::remove(path);
    return 0;
}
