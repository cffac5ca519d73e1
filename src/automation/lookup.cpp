#include "automation/lookup.hpp"

#include <cmath>

#include "host/host.hpp"
#include "automation/script.hpp"

namespace automation {

engine::Node* find_node(Host& host, const std::string& path_or_name) {
    engine::Scene* scene = host.runtime().scene();
    if (!scene) return nullptr;
    if (engine::Node* n = scene->find(path_or_name)) return n;
    return scene->find_by_name(path_or_name);
}

namespace {
bool argument_matches(const std::string& bound, const std::string& given) {
    if (given.empty()) return true;
    if (bound == given) return true;
    const auto slash = bound.rfind('/');
    if (slash != std::string::npos && bound.substr(slash + 1) == given) return true;
    double a, b;
    return parse_number(bound, a) && parse_number(given, b) && a == b;
}
}  // namespace

std::vector<engine::Node*> buttons_bound_to(Host& host, const std::string& operation,
                                            const std::string& argument) {
    std::vector<engine::Node*> out;
    engine::Scene* scene = host.runtime().scene();
    if (!scene) return out;
    for (engine::Node* n : scene->nodes()) {
        if (!n->button() || !n->active_in_hierarchy()) continue;
        for (const auto& b : n->button()->bindings) {
            const bool op_matches = b.type + "." + b.operation == operation || b.operation == operation;
            if (op_matches && argument_matches(b.argument, argument)) {
                out.push_back(n);
                break;
            }
        }
    }
    return out;
}

bool uncovered(Host& host, engine::Node& button) {
    if (host.app_covered()) return false;
    host.scroll_to(button);  // as a user would, on a screen that shows only part of the canvas
    const engine::Rect r = button.world_rect();
    const engine::Vec2 centre{r.x + r.w / 2, r.y + r.h / 2};
    if (host.covered_at(centre)) return false;
    return host.runtime().button_at(centre) == &button;
}

void advance_frames(Host& host, long frames) {
    for (long i = 0; i < frames; ++i) host.step_frame();
}

void advance_seconds(Host& host, double seconds) {
    advance_frames(host, std::lround(seconds / host.frame_seconds()));
}

}  // namespace automation
