#pragma once
// What `packdeck screenshots` writes: the pictures, encoded and written on a thread of their own
// while the next screen is drawn, and the index page that lays them out by language.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace automation {

struct Shot {
    std::string scene, panel, lang, file;
};

// Encodes and writes the pictures on a thread of its own while the next screen is drawn (each
// picture in bands on all cores, or in one when languages run side by side). At most a few
// drawings wait, 8 MB each.
class PictureWriter {
public:
    // `bands`: how many bands each picture is encoded in (0: one per core).
    explicit PictureWriter(int bands) : m_bands(bands), m_thread([this] { run(); }) {}
    ~PictureWriter() { finish(); }

    // A buffer for the next drawing: one an encoded picture is done with, when there is one.
    std::vector<std::uint8_t> spare() {
        std::lock_guard lock(m_mutex);
        if (m_spare.empty()) return {};
        auto buffer = std::move(m_spare.back());
        m_spare.pop_back();
        return buffer;
    }
    void submit(std::string path, std::vector<std::uint8_t> rgba, int width, int height) {
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [&] { return m_jobs.size() < kMaxWaiting; });
        m_jobs.push_back({std::move(path), std::move(rgba), width, height});
        m_ready.notify_one();
    }
    // Waits for every picture; returns "path: why" of each that was not written.
    std::vector<std::string> finish() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_ready.notify_one();
        if (m_thread.joinable()) m_thread.join();
        return m_errors;
    }

private:
    static constexpr std::size_t kMaxWaiting = 3;
    struct Job {
        std::string path;
        std::vector<std::uint8_t> rgba;
        int width, height;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_ready, m_space;
    std::deque<Job> m_jobs;
    std::vector<std::vector<std::uint8_t>> m_spare;
    bool m_done = false;
    std::vector<std::string> m_errors;
    int m_bands;
    std::thread m_thread;  // last: starts once the rest is made
};

// index.html in `out`: a row per screen, a column per language, each picture linked.
void write_index(const std::filesystem::path& out, const std::vector<Shot>& shots,
                 const std::vector<std::string>& langs);

}  // namespace automation
