// The system calls of the desktop's file writers.
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include "platform/posix/posix_io.hpp"

namespace platform::posix {

IoCalls& io() {
    static IoCalls calls{
        ::mkstemps,
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::write,
        [](int in, int out, std::size_t size) { return ::copy_file_range(in, nullptr, out, nullptr, size, 0); },
        ::fsync,
        ::fchmod,
        ::rename,
        [](const char* from, const char* to) { return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE); },
    };
    return calls;
}

}  // namespace platform::posix
