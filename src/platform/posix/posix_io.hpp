#pragma once
// Small POSIX file helpers shared by the desktop backends that write files.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::posix {

// The system calls the file writers make, gathered so a fault test can make any of them fail
// (a full disk, a read-only folder, a filesystem that refuses a rename flag). Tests swap an
// entry and put it back; the program never changes them. Each build has its own table: the
// desktop's (platform/desktop/files/posix_io_calls.cpp) and the browser's (platform/web/files/io_calls.cpp).
struct IoCalls {
    int (*make_temp)(char* path_template, int suffix_length);  // mkstemps
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    ssize_t (*copy_range)(int in, int out, std::size_t size);  // copy_file_range at both offsets
    int (*fsync)(int fd);
    int (*fchmod)(int fd, mode_t mode);
    int (*rename)(const char* from, const char* to);
    int (*rename_noreplace)(const char* from, const char* to);  // renameat2(RENAME_NOREPLACE)
};
IoCalls& io();

// `what` followed by the text of the current errno.
std::string errno_text(const std::string& what);

// Writes all `size` bytes, retrying short writes and interrupted calls.
bool write_all(int fd, const void* data, std::size_t size);

// Gives a finished file its final mode. A filesystem without modes (FAT, exFAT, many FUSE
// mounts) refuses with EPERM, ENOSYS or EOPNOTSUPP: its files are readable as they are, so that
// is no failure.
bool set_mode(int fd, mode_t mode);

// Flushes a folder's entries (a rename or a new file in it) to the disk.
bool sync_directory(const std::string& dir);

// A lock on a folder that orders making a locked file against a sweep of the folder: a writer
// holds it shared from creating its file to locking it, a sweep holds it exclusively, so no
// sweep sees a live writer's file between the two. A sweep only tries (`try_exclusive`) and
// skips the folder when a writer is at work; the next one takes what it left. Held until
// destroyed; where the folder cannot be locked, nothing is held and a sweep does not run.
class FolderLock {
public:
    enum Mode { Shared, TryExclusive };
    FolderLock(const std::string& dir, Mode mode);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Opens `path` with O_CREAT | O_EXCL and locks it, under the folder's lock; -1 and errno when it
// could not be made.
int create_locked(const std::string& dir, const std::string& path, mode_t mode);

// The names the app gives its own files in the user's folders, and only those a sweep removes:
// a fixed prefix and suffix no other program uses, so that a user's ".notes.a1B2c3" or an
// editor's backup is never taken for ours, whatever its shape. A temporary is
// ".packdeck-NAME.XXXXXX.packdeck-tmp"; the mark of a gallery claim ".packdeck-NAME.packdeck-claim".
inline constexpr std::string_view kOwnPrefix = ".packdeck-";
inline constexpr std::string_view kTempSuffix = ".packdeck-tmp";
inline constexpr std::string_view kClaimSuffix = ".packdeck-claim";
// The mkstemps template of a temporary of `name` in `dir`.
std::string temporary_template(const std::string& dir, const std::string& name);
// `entry` is a temporary of ours (of `name`, or of any name when `name` is empty).
bool is_our_temporary(std::string_view entry, std::string_view name = "");
// The mark's file name for a claim of `name`, and back: the claimed name, "" when `entry` is none of ours.
std::string claim_mark_name(std::string_view name);
std::string claimed_by_mark(std::string_view entry);

// A temporary file of our naming (see above) in `dir`, locked while it lives so that a cleanup knows it is
// in use (made and locked under the folder's lock, see FolderLock); removed on destruction
// unless it was renamed away.
class TempFile {
public:
    TempFile(const std::string& dir, const std::string& name);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    bool ok() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    const std::string& path() const { return m_path; }
    // The file now goes by another name: the destructor leaves it.
    void renamed() { m_renamed = true; }

private:
    std::string m_path;
    int m_fd = -1;
    bool m_renamed = false;
};

// Replaces the file at `path` with `bytes`, whole or not at all, so that it survives a power cut:
// a temporary beside it, written, given `mode`, flushed, renamed over the target, the folder
// flushed. On a failure the temporary goes and the target is as it was (or, when only the
// folder's flush failed, in place but reported). What a killed write of the same target left
// goes first. Returns "" or the error's text, which names the file.
std::string replace_file(const std::string& path, std::string_view bytes, mode_t mode = 0644);
inline std::string replace_file(const std::string& path, const std::vector<std::uint8_t>& bytes, mode_t mode = 0644) {
    return replace_file(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mode);
}

// Removes the temporaries of our naming (see kOwnPrefix; any NAME when `name` is empty) in
// `dir` that no live writer holds: what a killed write left behind. Returns how many went, or -1
// when a writer held the folder (see FolderLock) and nothing was looked at.
int remove_stale_temporaries(const std::string& dir, const std::string& name = "");

}  // namespace platform::posix
