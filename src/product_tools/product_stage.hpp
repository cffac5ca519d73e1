#pragma once
// Where `packdeck new-product` writes: a stage folder beside the output, every file flushed,
// renamed into place whole; and the stages of runs that were killed, swept.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tools {

// The output folder, absolute; throws InputError for a link, a file or a folder with files.
std::filesystem::path target_folder(const std::string& out);

// The folders above the product that do not exist yet: made for it, and taken away again
// (those still empty) when it cannot be made.
class Parents {
public:
    explicit Parents(const std::filesystem::path& target);
    ~Parents();
    void kept() { m_kept = true; }

private:
    std::vector<std::filesystem::path> m_made;
    bool m_kept = false;
};

// The folder the product is written in before it is renamed into place; gone unless kept. It
// holds a lock file while its run lives, so that a later run tells a dead run's stage (swept)
// from a live one's and from folders of other programs (left alone).
class Stage {
public:
    explicit Stage(const std::filesystem::path& target);
    ~Stage();
    const std::filesystem::path& path() const { return m_path; }
    // Takes the lock file out, flushes the stage and renames it to `target`.
    void put_in_place(const std::filesystem::path& target);

private:
    std::filesystem::path m_path;
    int m_lock = -1;
    bool m_kept = false;
};

// Removes the stages beside `target` that a run left when it was killed; returns how many.
std::size_t sweep_dead_stages(const std::filesystem::path& target);

// A whole file written and flushed to the disk, or InputError naming it.
void write_synced(const std::filesystem::path& path, const std::string& bytes);
// A file, or a folder with everything in it, copied and flushed.
void copy_synced(const std::filesystem::path& from, const std::filesystem::path& to);

// The files of assets/, by name: bytes made here, or a file copied as it is.
class Assets {
public:
    void add(const std::string& name, std::string bytes) { claim(name).bytes = std::move(bytes); }
    void copy(const std::string& name, const std::string& path) { claim(name).source = path; }
    bool has(const std::string& name) const { return m_files.count(name) > 0; }
    void write(const std::filesystem::path& dir) const;
    std::size_t size() const { return m_files.size(); }

private:
    struct File {
        std::string bytes, source;
    };
    File& claim(const std::string& name);
    std::map<std::string, File> m_files;
};

}  // namespace tools
