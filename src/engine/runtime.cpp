#include "engine/runtime.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/changes.hpp"
#include "engine/component.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/scene_loader.hpp"

namespace engine {
namespace {

Runtime* g_current = nullptr;

double log_time() { return g_current ? g_current->time() : 0.0; }

bool is_raycast_target(Node& n) {
    if (n.button()) return true;
    if (n.image() && n.image()->raycast) return true;
    if (n.raw_image() && n.raw_image()->raycast) return true;
    if (n.text() && n.text()->raycast) return true;
    return false;
}

// The last target in tree order under the point: what is drawn on top.
Node* topmost_target(Node& n, Vec2 p) {
    if (!n.active_self()) return nullptr;
    const auto& children = n.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Node* hit = topmost_target(**it, p)) return hit;
    return is_raycast_target(n) && n.world_rect().contains(p) ? &n : nullptr;
}

}  // namespace

Runtime::Runtime(Clock& clock, MainQueue& queue, Services services)
    : m_clock(clock), m_queue(queue), m_services(services) {
    g_current = this;
    m_time = m_clock.now();
    m_queue.set_time(m_time);
    m_sequences.set_time(m_time);
    set_log_time_source(&log_time);
}

Runtime::~Runtime() {
    destroy_scene();
    m_sequences.clear();
    if (g_current == this) g_current = nullptr;
}

void Runtime::set_canvas_height(float height, float view_height) {
    if (height == m_canvas_height && view_height == m_view_height) return;
    m_canvas_height = height;
    m_view_height = view_height;
    mark_visual_change();
    mark_semantic_change();
    scroll_to(m_scroll);
}

float Runtime::view_height() const {
    const float whole = m_canvas_height > 0 ? m_canvas_height : kCanvasHeight;
    return m_view_height > 0 ? std::min(m_view_height, whole) : whole;
}

float Runtime::max_scroll() const {
    const float whole = m_canvas_height > 0 ? m_canvas_height : kCanvasHeight;
    return std::max(0.0f, whole - view_height());
}

bool Runtime::scroll_to(float y) {
    y = std::clamp(std::isfinite(y) ? y : 0.0f, 0.0f, max_scroll());
    if (y == m_scroll) return false;
    m_scroll = y;
    // Every node moved on the screen: drawn again, and placed again for a screen reader.
    mark_visual_change();
    mark_semantic_change();
    return true;
}

bool Runtime::scroll_into_view(const Rect& r, float bottom_inset) {
    constexpr float margin = 24;  // canvas units of air around what is shown
    const float bottom = view_height() - bottom_inset;
    if (r.y < margin || r.h > bottom - 2 * margin) return scroll_by(r.y - margin);
    if (r.y + r.h > bottom - margin) return scroll_by(r.y + r.h - bottom + margin);
    return false;
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("no runtime");
    return *g_current;
}

Runtime* Runtime::current_or_null() { return g_current; }

namespace {
template <class T>
T& need(T* p, const char* what) {
    if (!p) throw std::logic_error(std::string("the runtime has no ") + what);
    return *p;
}
}  // namespace

platform::System& Runtime::system() const { return need(m_services.system, "system"); }
platform::Assets& Runtime::assets() const { return need(m_services.assets, "assets"); }
platform::Java& Runtime::java() const { return need(m_services.java, "java bridge"); }
platform::AdNetwork& Runtime::ads() const { return need(m_services.ads, "ad network"); }
platform::Gallery& Runtime::gallery() const { return need(m_services.gallery, "gallery"); }

namespace {
void log_escaped(const std::string& where) {
    try {
        throw;
    } catch (const std::exception& e) {
        log_error(std::string(e.what()) + " (in " + where + ")");
    } catch (...) {
        log_error("unknown error in " + where);
    }
}
}  // namespace

void Runtime::guarded(const char* where, const std::function<void()>& fn, const Node* origin) {
    try {
        fn();
    } catch (...) {
        log_escaped(origin ? std::string(where) + " on '" + origin->path() + "'" : std::string(where));
    }
}

void Runtime::guarded(const char* callback, const Component& c, const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        log_escaped(origin_of(callback, c));
    }
}

std::string Runtime::origin_of(const char* callback, const Component& c) {
    std::string out = callback;
    if (!c.type_name().empty()) out += " of " + c.type_name();
    if (c.node()) out += " on '" + c.node()->path() + "'";
    return out;
}

// ---- scenes ----

void Runtime::set_scene_list(std::vector<std::string> files) { m_scene_list = std::move(files); }

void Runtime::load_scene(int index) { m_pending_scene = index; }

void Runtime::load_scene_now(int index) {
    if (index < 0 || index >= static_cast<int>(m_scene_list.size())) {
        log_error("Scene with build index " + std::to_string(index) +
                  " couldn't be loaded because it is not in the build's scene list");
        return;
    }
    auto scene = SceneLoader::load_file(m_scene_list[static_cast<std::size_t>(index)]);
    for (const auto& note : scene->outdated()) log_info("Scene " + note);
    set_scene(std::move(scene), index);
}

void Runtime::set_scene(std::unique_ptr<Scene> scene, int index) {
    if (m_in_frame || m_walk_depth > 0) {
        log_error("A scene cannot be replaced from inside a frame or a lifecycle callback; call "
                  "load_scene(index), which replaces it at the end of the frame");
        return;
    }
    destroy_scene();
    m_scene = std::move(scene);
    m_scene_index = index;
    if (!m_scene) return;
    m_scene->m_runtime = this;
    if (m_prepare_scene) m_prepare_scene(*m_scene);
    mark_semantic_change();
    if (m_scene->root().active_self()) on_activated(m_scene->root());
}

void Runtime::destroy_scene() {
    if (!m_scene) return;
    on_destroying(m_scene->root());
    m_scene.reset();
    mark_visual_change();
}

// ---- queue ----

void Runtime::drain_queue() {
    for (auto& t : m_queue.take_due()) guarded("main-thread task", t);
}

// ---- input ----

void Runtime::push_tap(Node& button_node) {
    m_input.push_back({InputEvent::Tap, button_node.weak_from_this()});
}

void Runtime::push_drag(Node& node, float dx, float dy) {
    m_input.push_back({InputEvent::Drag, node.weak_from_this(), dx, dy});
}

void Runtime::push_key(Key key, bool down) {
    InputEvent e{InputEvent::KeyEvent, {}};
    e.key = key;
    e.down = down;
    m_input.push_back(e);
}

bool Runtime::key_down(Key key) const {
    auto it = m_down_this_frame.find(key);
    return it != m_down_this_frame.end() && it->second;
}

bool Runtime::key(Key key) const {
    auto it = m_held.find(key);
    return it != m_held.end() && it->second;
}

void Runtime::handle_input() {
    m_down_this_frame.clear();
    auto events = std::move(m_input);
    m_input.clear();
    for (auto& e : events) {
        if (e.kind == InputEvent::KeyEvent) {
            if (e.down && !m_held[e.key]) m_down_this_frame[e.key] = true;
            m_held[e.key] = e.down;
            continue;
        }
        auto node = e.node.lock();
        if (!node || !node->active_in_hierarchy()) continue;
        if (e.kind == InputEvent::Tap) {
            Button* b = node->button();
            if (!b || !b->interactable()) continue;
            auto bindings = b->bindings;  // a binding may reload the scene
            for (auto& binding : bindings)
                if (binding.invoke) guarded("button", binding.invoke, node.get());
        } else {
            for (std::size_t i = 0; i < node->components().size(); ++i)
                if (auto* h = dynamic_cast<DragHandler*>(node->components()[i].get())) {
                    guarded("drag", [&] {
                        h->on_begin_drag();
                        h->on_drag(e.dx, e.dy);
                    }, node.get());
                }
        }
    }
}

Node* Runtime::raycast(Vec2 p) const {
    return m_scene ? topmost_target(m_scene->root(), p) : nullptr;
}

Node* Runtime::button_at(Vec2 p) const {
    for (Node* n = raycast(p); n; n = n->parent())
        if (n->button()) return n;
    return nullptr;
}

// ---- sequences ----

void Runtime::start_sequence(Component& owner, Sequence sequence) {
    // A step is app code like a callback: what it destroys waits until it has returned, so its
    // owner outlives it even when no frame runs (a first step started from outside one).
    WalkScope stepping(*this);
    m_sequences.start(owner, std::move(sequence));
}

void Runtime::stop_sequences(Component& owner) { m_sequences.stop(owner); }

void Runtime::run_waits() {
    WalkScope stepping(*this);
    m_sequences.run_waits();
}

double Runtime::next_due_time() const { return std::min(m_sequences.next_due_time(), m_queue.next_due_time()); }

bool Runtime::needs_every_frame() const {
    return m_sequences.needs_every_frame() || m_pending_scene >= 0 || !m_input.empty();
}

// ---- frame ----

void Runtime::frame() {
    if (m_in_frame || m_walk_depth > 0) {
        log_error("Runtime::frame was called from inside a frame; return from the callback and let "
                  "the next frame run");
        return;
    }
    m_queue.wait_for_io();
    m_in_frame = true;
    m_time = m_clock.now();
    m_queue.set_time(m_time);
    ++m_frames;
    m_sequences.set_time(m_time);
    handle_input();
    drain_queue();
    run_starts();
    run_updates();
    run_waits();
    m_in_frame = false;
    flush_destroys();
    if (m_pending_scene >= 0) {
        const int index = std::exchange(m_pending_scene, -1);
        guarded("scene load", [&] { load_scene_now(index); });
    }
}

}  // namespace engine
