#include "platform/desktop/files/file_assets.hpp"

namespace platform::desktop {

FileAssets::FileAssets(MainThread& main_thread) : FolderAssets(main_thread), m_thread([this] { worker(); }) {}

FileAssets::~FileAssets() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    m_thread.join();
}

void FileAssets::run_job(const std::string&, std::function<void()> job) {
    m_main_thread.begin_io();
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_cv.notify_all();
}

void FileAssets::worker() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        job();
        m_main_thread.end_io();
    }
}

}  // namespace platform::desktop
