#include "host/web/page_a11y.hpp"

#include <emscripten.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "host/accessibility.hpp"
#include "host/host.hpp"

extern "C" {
void packdeck_js_a11y_update(const char* json);
int packdeck_js_reduce_motion();
}

namespace automation {
namespace {

Host* g_host = nullptr;
std::function<void()> g_woken;
std::uint64_t g_sent_generation = 0, g_sent_layout = ~std::uint64_t{0};

float css(float v) { return std::round(v * 10) / 10; }

}  // namespace

void set_accessible_host(Host* host, std::function<void()> woken) {
    g_host = host;
    g_woken = std::move(woken);
    g_sent_generation = 0;
    g_sent_layout = ~std::uint64_t{0};
}

void publish_accessibility(Host& host, const std::function<engine::Rect(const engine::Rect&)>& to_css,
                           std::uint64_t layout) {
    Accessibility& a = host.accessibility();
    const std::uint64_t generation = a.generation();
    if (generation == g_sent_generation && layout == g_sent_layout) return;
    g_sent_generation = generation;
    g_sent_layout = layout;
    const AccessTree& tree = a.tree();
    nlohmann::json out;
    out["lang"] = tree.lang;
    out["dir"] = tree.rtl ? "rtl" : "ltr";
    out["notice"] = tree.notice;
    auto& items = out["items"] = nlohmann::json::array();
    for (const AccessItem& i : tree.items) {
        const engine::Rect r = to_css(i.rect);
        items.push_back({{"key", i.key},
                         {"role", role_name(i.role)},
                         {"name", i.name},
                         {"x", css(r.x)},
                         {"y", css(r.y)},
                         {"w", css(r.w)},
                         {"h", css(r.h)},
                         {"group", i.group},
                         {"disabled", i.disabled},
                         {"checked", i.checked},
                         {"value", i.value},
                         {"action", i.action}});
    }
    packdeck_js_a11y_update(out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

bool page_reduces_motion() { return packdeck_js_reduce_motion() != 0; }

}  // namespace automation

namespace {
void woken() {
    if (automation::g_woken) automation::g_woken();
}
}  // namespace

// A click on an element of the layer (Enter, Space, a screen reader's double tap): what a tap on
// the drawing runs. 0 when nothing acted (a disabled button, a screen that moved on).
extern "C" EMSCRIPTEN_KEEPALIVE int packdeck_a11y_activate(const char* key) {
    if (!automation::g_host || !key) return 0;
    const bool acted = automation::g_host->accessibility().activate(key);
    woken();
    return acted ? 1 : 0;
}

// The browser's focus moved onto an element of the layer ("": off it); the ring follows.
extern "C" EMSCRIPTEN_KEEPALIVE void packdeck_a11y_focus(const char* key) {
    if (!automation::g_host || !key) return;
    automation::g_host->accessibility().focus(key);
    woken();
}

// An arrow: turns the figure `key` ("": the focused one, else the screen's) one step per unit.
extern "C" EMSCRIPTEN_KEEPALIVE int packdeck_a11y_turn(const char* key, int yaw_steps, int pitch_steps) {
    if (!automation::g_host || !key) return 0;
    auto& a = automation::g_host->accessibility();
    const float yaw = static_cast<float>(yaw_steps) * automation::Accessibility::kTurnStep;
    const float pitch = static_cast<float>(pitch_steps) * automation::Accessibility::kTurnStep;
    const bool turned = *key ? a.turn(key, yaw, pitch) : a.turn_figure(yaw, pitch);
    woken();
    return turned ? 1 : 0;
}
