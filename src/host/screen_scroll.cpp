#include "host/screen_scroll.hpp"

#include <algorithm>

#include "engine/runtime.hpp"
#include "engine/scene.hpp"

namespace automation {
namespace {

using engine::Node;
using engine::Rect;

// A node designed as the whole of its parent, from the root down: a panel, a prompt over it.
bool is_screen(const Node& n) {
    return !n.parent() || (n.size() == n.parent()->size() && n.position() == engine::Vec2{});
}

void collect_screens(Node& n, std::vector<Node*>& out) {
    out.push_back(&n);
    for (const auto& c : n.children())
        if (c->active_self() && is_screen(*c)) collect_screens(*c, out);
}

// What a screen shows besides its background: the rectangles of its other visible nodes.
void content_box(Node& n, Rect& box, float canvas_h) {
    for (const auto& c : n.children()) {
        if (!c->active_self()) continue;
        const Rect r = c->world_rect();
        const bool covers = r.w >= engine::kCanvasWidth - 0.5f && r.h >= canvas_h - 0.5f;
        if (!covers && r.w > 0 && r.h > 0) {
            if (box.w <= 0) box = r;
            const float x0 = std::min(box.x, r.x), y0 = std::min(box.y, r.y);
            box = {x0, y0, std::max(box.x + box.w, r.x + r.w) - x0, std::max(box.y + box.h, r.y + r.h) - y0};
        }
        if (!c->children().empty()) content_box(*c, box, canvas_h);
    }
}

}  // namespace

void ScreenScroll::follow(engine::Runtime& rt, float bottom_inset) {
    engine::Scene* scene = rt.scene();
    std::vector<Node*> screens;
    if (scene && scene->root().active_self()) collect_screens(scene->root(), screens);
    std::vector<std::uint64_t> shown;
    for (Node* n : screens) shown.push_back(n->serial());
    if (scene != m_scene) {
        m_scene = scene;
        m_shown = std::move(shown);
        rt.scroll_to(0);
        return;
    }
    if (shown == m_shown) return;
    std::vector<Node*> added;
    bool removed = false;
    for (Node* n : screens)
        if (std::find(m_shown.begin(), m_shown.end(), n->serial()) == m_shown.end()) added.push_back(n);
    for (std::uint64_t s : m_shown) removed |= std::find(shown.begin(), shown.end(), s) == shown.end();
    m_shown = std::move(shown);
    if (added.empty() || rt.max_scroll() <= 0) return;
    Rect box{0, 0, 0, 0};
    const float canvas_h = rt.canvas_height() > 0 ? rt.canvas_height() : engine::kCanvasHeight;
    for (Node* n : added) content_box(*n, box, canvas_h);
    // Another panel in place of the last, or one taller than the screen: from its top.
    if (removed || box.w <= 0 || box.h > rt.view_height() - bottom_inset) rt.scroll_to(0);
    else rt.scroll_into_view(box, bottom_inset);
}

}  // namespace automation
