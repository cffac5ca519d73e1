// A library function loaded on first use that cannot be found ends the program as the loader
// would have at start: a message naming it, and status 127, which scripts read as "not found".
#include <gtest/gtest.h>

#include "platform/desktop/system/lazy_library.hpp"

namespace {

TEST(LazyLibrary, AMissingFunctionOrLibraryEndsTheProgramWith127NamingIt) {
    struct Case {
        const char* library;
        const char* function;
    };
    for (const Case& c : {Case{"libc.so.6", "packdeck_no_such_function"}, Case{"libpackdeck-none.so.1", "strlen"}}) {
        SCOPED_TRACE(c.library);
        EXPECT_EXIT(platform::desktop::lazy_symbol(c.library, c.function), ::testing::ExitedWithCode(127),
                    std::string("cannot load ") + c.function + " from " + c.library);
    }
    EXPECT_NE(platform::desktop::lazy_symbol("libc.so.6", "strlen"), nullptr);
}

// Each library the program loads on first use is named with the Debian package that brings it.
TEST(LazyLibrary, TheMessageNamesTheDebianPackageToInstall) {
    struct Case {
        const char* library;
        const char* package;
    };
    for (const Case& c : {Case{"libSDL2-2.0.so.0", "libsdl2-2.0-0"}, Case{"libSDL2_ttf-2.0.so.0", "libsdl2-ttf-2.0-0"},
                          Case{"libSDL2_image-2.0.so.0", "libsdl2-image-2.0-0"}, Case{"libzip.so.4", "libzip4"}}) {
        SCOPED_TRACE(c.library);
        EXPECT_EXIT(platform::desktop::lazy_symbol(c.library, "packdeck_no_such_function"), ::testing::ExitedWithCode(127),
                    std::string("Debian's package ") + c.package + "; as root: apt-get install " + c.package);
    }
}

}  // namespace
