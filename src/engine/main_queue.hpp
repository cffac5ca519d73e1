#pragma once
// The main thread's queue: tasks posted from any thread, and tasks due at a game time. The runtime
// drains it once a frame (posted tasks first, then the delayed ones due, in time order); with
// `wait_for_io` set, a frame first waits for all work in flight.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "base/main_thread.hpp"

namespace engine {

class MainQueue : public platform::MainThread {
public:
    void post(std::function<void()> task) override;
    void post_after(double seconds, std::function<void()> task) override;
    double now() const override { return m_time; }
    void begin_io() override { ++m_io; }
    void end_io() override;

    // ---- the runtime's side ----
    // Called (from the posting thread, at most once between two take_due) when a task is
    // posted: a loop asleep until its next due time wakes for it. Empty: none.
    void set_wake(std::function<void()> wake);
    void set_time(double time) { m_time = time; }
    void set_wait_for_io(bool wait) { m_wait_for_io = wait; }
    // Blocks until no work is in flight, when `wait_for_io` is set.
    void wait_for_io();
    // The tasks to run now: everything posted, then the delayed tasks due by `now()`.
    std::vector<std::function<void()>> take_due();
    // Game time of the earliest delayed task; +inf when none.
    double next_due_time() const;

private:
    double m_time = 0;  // set by the runtime at the start of each frame
    std::mutex m_mutex;  // guards m_posted and the io wait
    std::condition_variable m_cv;
    // Taken whole by take_due: a task posted while the taken ones run waits for the next frame.
    std::vector<std::function<void()>> m_posted;
    std::function<void()> m_wake;  // guarded by m_mutex
    bool m_woken = false;          // guarded by m_mutex: a wake sent since the last take_due
    std::atomic<int> m_io{0};  // work begun and not yet ended
    bool m_wait_for_io = false;
    // Due time -> task, earliest first; tasks due at the same time keep their posting order.
    // Main thread only.
    std::multimap<double, std::function<void()>> m_delayed;
};

}  // namespace engine
