#pragma once
// On a screen that shows only part of the canvas (a phone turned to landscape), the scroll
// follows what the app shows, as a phone's scrolling page does: a new panel starts at its top,
// and a screen that opens over the one shown (a prompt) is brought into view.
#include <cstdint>
#include <vector>

namespace engine {
class Runtime;
}

namespace automation {

class ScreenScroll {
public:
    // After each frame. `bottom_inset`: canvas units the device covers at the bottom.
    void follow(engine::Runtime& rt, float bottom_inset);

private:
    const void* m_scene = nullptr;
    std::vector<std::uint64_t> m_shown;  // the screens shown: nodes designed the whole canvas
};

}  // namespace automation
