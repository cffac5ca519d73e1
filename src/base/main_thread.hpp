#pragma once
// The entry through which backends reach the core: run work on the main thread, now or after a
// delay of game time, read the game time, and say when work is in flight off the main thread.
// Backends get it at construction; they never see the runtime.
#include <functional>

namespace platform {

class MainThread {
public:
    virtual ~MainThread() = default;
    // Runs `task` on the main thread at the next frame. Safe from any thread.
    virtual void post(std::function<void()> task) = 0;
    // Runs `task` on the main thread once `seconds` of game time have passed. Main thread only.
    virtual void post_after(double seconds, std::function<void()> task) = 0;
    // Game time of the current frame, in seconds.
    virtual double now() const = 0;
    // Work begun off the main thread that will post its result; with a virtual clock a frame
    // waits for every begun piece to end, so headless runs are deterministic.
    virtual void begin_io() = 0;
    virtual void end_io() = 0;
};

}  // namespace platform
