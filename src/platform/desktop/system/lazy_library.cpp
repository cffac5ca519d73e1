#include "platform/desktop/system/lazy_library.hpp"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform::desktop {
namespace {

// The Debian package each library loaded on first use comes with, so the message can say what
// to install.
const char* package_of(const char* library) {
    static const struct {
        const char* soname;
        const char* package;
    } kPackages[] = {
        {"libSDL2-2.0.so.0", "libsdl2-2.0-0"},
        {"libSDL2_ttf-2.0.so.0", "libsdl2-ttf-2.0-0"},
        {"libSDL2_image-2.0.so.0", "libsdl2-image-2.0-0"},
        {"libzip.so.4", "libzip4"},
    };
    for (const auto& p : kPackages)
        if (std::strcmp(p.soname, library) == 0) return p.package;
    return nullptr;
}

}  // namespace

void* lazy_symbol(const char* library, const char* name) {
    // Each library is opened once per caller; dlopen counts the opens and keeps one copy.
    // Lazily bound: the display, sound and codec libraries under SDL have thousands of calls
    // the app never makes, and resolving each at load would cost milliseconds of the start.
    void* handle = dlopen(library, RTLD_LAZY | RTLD_GLOBAL);
    void* symbol = handle ? dlsym(handle, name) : nullptr;
    if (!symbol) {
        const char* why = dlerror();
        std::fprintf(stderr, "packdeck: cannot load %s from %s: %s", name, library, why ? why : "not found");
        if (const char* package = package_of(library))
            std::fprintf(stderr, " (it comes with Debian's package %s; as root: apt-get install %s)", package, package);
        std::fprintf(stderr, "\n");
        std::_Exit(127);
    }
    return symbol;
}

}  // namespace platform::desktop
