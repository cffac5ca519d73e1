#pragma once
// SDL's video opened on another thread while this one does work of its own: the display
// answering takes some 20 ms in which this thread would only wait.
#include <functional>
#include <string>

namespace automation {

// Opens SDL's video subsystem on a thread of its own while `meanwhile` runs here, and waits for
// both. "" when it opened, else SDL's error (the subsystem not open). What `meanwhile` throws is
// thrown on once the other thread is done, the subsystem open or not.
std::string open_display_while(const std::function<void()>& meanwhile);

}  // namespace automation
