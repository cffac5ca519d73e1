#pragma once
// Something that finishes elsewhere and that a sequence can wait for (e.g. a packaged-asset
// read). Below the engine, so that platform interfaces can hand one out. It tells its waiters
// when it finishes, so a sequence waiting on it costs nothing per frame.
#include <functional>
#include <utility>
#include <vector>

namespace platform {

class AsyncOp {
public:
    virtual ~AsyncOp() = default;
    bool done() const { return m_done; }
    // Called once when the operation finishes (the engine wakes the waiting sequence).
    void add_waiter(std::function<void()> waiter) const { m_waiters.push_back(std::move(waiter)); }

protected:
    // Marks the operation done and tells its waiters. Main thread only.
    void finish() {
        m_done = true;
        for (auto& w : std::exchange(m_waiters, {})) w();
    }

private:
    bool m_done = false;
    mutable std::vector<std::function<void()>> m_waiters;
};

}  // namespace platform
