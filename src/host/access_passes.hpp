#pragma once
// The passes over a screen's accessible items once the node tree has been walked: names for
// what has none of its own, the device's screens, and the order a screen reader reads them in.

#include <vector>

#include "host/accessibility.hpp"
#include "platform/render/overlay.hpp"

namespace automation {

inline constexpr float kAccessCanvasW = 1080, kAccessCanvasH = 1920;

void name_progress_bars(std::vector<AccessItem>& items);
void tell_apart(std::vector<AccessItem>& items);
void reading_order(std::vector<AccessItem>& items, bool rtl);
void device_items(const std::vector<platform::render::Overlay>& overlays, std::vector<AccessItem>& items);

}  // namespace automation
