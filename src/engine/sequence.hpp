#pragma once
// Timed sequences as C++20 coroutines. Lazy and move-only: made by a function, started with
// Component::start_sequence, which runs the first step at once up to the first wait. A sequence
// can `co_await` another one: the inner one starts at once, and the outer resumes straight
// from the inner one's end (an error thrown inside reaches the outer one at its co_await).
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>
#include <variant>

#include "base/async_op.hpp"

namespace engine {

// Something a sequence can wait for that finishes elsewhere (e.g. a packaged-asset read).
using AsyncOp = platform::AsyncOp;

// What a suspended sequence waits for. Small, so that what a resume reads of its frame sits
// beside the frame's own header: a condition stays in its awaiter, in the suspended frame.
namespace wait {
struct NextFrame {};
struct Seconds {
    double seconds;
};
struct Until {
    std::function<bool()>* predicate;
};
struct Completion {
    const AsyncOp* op;
};
// Not a wait: the sequence has ended (returned or thrown), so one look tells a resume that the
// step waits for the next frame again.
struct Ended {};
}  // namespace wait
using Wait = std::variant<wait::NextFrame, wait::Seconds, wait::Until, wait::Completion, wait::Ended>;

class [[nodiscard]] Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        // The outermost sequence of a chain of co_awaits holds the chain's wait and the
        // innermost sequence, which is the one to resume. Control passes within a chain only
        // where an inner sequence begins or ends, and both places set it, so a wait never has
        // to. What every resume reads comes first.
        promise_type* root = this;
        Handle innermost = Handle::from_promise(*this);  // on the root
        Wait wait;                                       // on the root
        std::exception_ptr error;
        Handle continuation;  // the sequence awaiting this one

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle h) noexcept {
                    auto& p = h.promise();
                    if (!p.continuation) {
                        p.wait = wait::Ended{};
                        return std::noop_coroutine();
                    }
                    p.root->innermost = p.continuation;
                    return p.continuation;
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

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

    // Runs this sequence inside the awaiting one; the awaiting one owns it.
    auto operator co_await() && {
        struct Inner {
            Sequence inner;
            bool await_ready() const noexcept { return !inner; }
            std::coroutine_handle<> await_suspend(Handle outer) noexcept {
                auto& p = inner.m_handle.promise();
                p.root = outer.promise().root;
                p.continuation = outer;
                p.root->innermost = inner.m_handle;
                return inner.m_handle;
            }
            void await_resume() {
                if (inner && inner.m_handle.promise().error) std::rethrow_exception(inner.m_handle.promise().error);
            }
        };
        return Inner{std::move(*this)};
    }

private:
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

namespace detail {
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        h.promise().root->wait = wait;
    }
    void await_resume() const noexcept {}
};
// The condition lives here while the sequence waits; the runtime moves it out into its list.
struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept {
        h.promise().root->wait = wait::Until{&predicate};
    }
    void await_resume() const noexcept {}
};
// A sequence's step starts with its root's wait set to the next frame, and the root already
// knows which sequence of the chain runs, so the commonest wait only suspends.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle) noexcept {}
    void await_resume() const noexcept {}
};
}  // namespace detail

// Resumes in the first frame whose time is at least `s` seconds after the wait began.
inline detail::WaitAwaiter seconds(double s) { return {wait::Seconds{s}}; }
// Tested once per frame.
inline detail::UntilAwaiter until(std::function<bool()> pred) { return {std::move(pred)}; }
inline detail::NextFrameAwaiter next_frame() { return {}; }
// Resumes in the frame after the operation finishes (the same frame when it finishes before the
// waits are resumed); the caller keeps the operation alive (own it in the frame).
inline detail::WaitAwaiter completion(const AsyncOp& op) { return {wait::Completion{&op}}; }

}  // namespace engine
