#pragma once
// Timed sequences as C++20 coroutines. Lazy and move-only: made by a function, started with
// Component::start_sequence, which runs the first step at once up to the first wait.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "platform/async_op.hpp"

namespace engine {

// Something a sequence can wait for that finishes elsewhere (e.g. a packaged-asset read).
using AsyncOp = platform::AsyncOp;

enum class WaitKind { None, Seconds, Until, NextFrame, Op };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double seconds = 0;
        std::function<bool()> predicate;
        const AsyncOp* op = nullptr;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : m_handle(h) {}
    Sequence(Sequence&& o) noexcept : m_handle(std::exchange(o.m_handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            m_handle = std::exchange(o.m_handle, {});
        }
        return *this;
    }
    ~Sequence() { reset(); }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;

    explicit operator bool() const { return static_cast<bool>(m_handle); }
    Handle release() { return std::exchange(m_handle, {}); }

private:
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    const AsyncOp* op = nullptr;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) {
        auto& p = h.promise();
        p.wait = kind;
        p.seconds = seconds;
        p.predicate = std::move(predicate);
        p.op = op;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the first frame whose time is at least `s` seconds after the wait began.
inline detail::WaitAwaiter seconds(double s) { return {WaitKind::Seconds, s, {}, nullptr}; }
// Tested once per frame.
inline detail::WaitAwaiter until(std::function<bool()> pred) {
    return {WaitKind::Until, 0, std::move(pred), nullptr};
}
inline detail::WaitAwaiter next_frame() { return {WaitKind::NextFrame, 0, {}, nullptr}; }
// Resumes once the operation is done; the caller keeps the operation alive (own it in the frame).
inline detail::WaitAwaiter completion(const AsyncOp& op) { return {WaitKind::Op, 0, {}, &op}; }

}  // namespace engine
