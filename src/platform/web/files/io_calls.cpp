// The system calls of the file writers in the browser. Its file system has no renameat2; the
// page runs on one thread, so a rename that first makes sure the target is absent cannot be
// raced.
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_io.hpp"

namespace platform::posix {
namespace {

int rename_noreplace(const char* from, const char* to) {
    if (::access(to, F_OK) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}

}  // namespace

IoCalls& io() {
    static IoCalls calls{
        ::mkstemps,
        [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
        ::write,
        [](int, int, std::size_t) -> ssize_t {
            errno = ENOSYS;  // no kernel copy: the writer copies in chunks
            return -1;
        },
        ::fsync,
        ::fchmod,
        ::rename,
        rename_noreplace,
    };
    return calls;
}

}  // namespace platform::posix
