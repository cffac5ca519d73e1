#include "platform/hand_off.hpp"

namespace platform {
namespace {
HandOffListener* g_listener = nullptr;
}  // namespace

void set_hand_off_listener(HandOffListener* listener) { g_listener = listener; }
HandOffListener* hand_off_listener() { return g_listener; }

void report_hand_off(const std::string& path, HandOff outcome) {
    if (g_listener) g_listener->on_hand_off(path, outcome);
}

}  // namespace platform
