#include "engine/main_queue.hpp"

#include <limits>

namespace engine {
namespace {
constexpr double kTimeEpsilon = 1e-9;
}

void MainQueue::post(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(task));
        if (m_wake && !m_woken) {
            m_woken = true;
            m_wake();
        }
    }
    m_cv.notify_all();
}

void MainQueue::set_wake(std::function<void()> wake) {
    std::lock_guard lock(m_mutex);
    m_wake = std::move(wake);
    m_woken = false;
}

void MainQueue::post_after(double seconds, std::function<void()> task) {
    m_delayed.emplace(m_time + seconds, std::move(task));
}

void MainQueue::end_io() {
    {
        std::lock_guard lock(m_mutex);
        --m_io;
    }
    m_cv.notify_all();
}

void MainQueue::wait_for_io() {
    if (!m_wait_for_io) return;
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_io.load() == 0; });
}

std::vector<std::function<void()>> MainQueue::take_due() {
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard lock(m_mutex);
        tasks.swap(m_posted);
        m_woken = false;
    }
    while (!m_delayed.empty() && m_delayed.begin()->first <= m_time + kTimeEpsilon) {
        tasks.push_back(std::move(m_delayed.begin()->second));
        m_delayed.erase(m_delayed.begin());
    }
    return tasks;
}

double MainQueue::next_due_time() const {
    return m_delayed.empty() ? std::numeric_limits<double>::infinity() : m_delayed.begin()->first;
}

}  // namespace engine
