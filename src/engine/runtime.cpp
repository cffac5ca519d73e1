#include "engine/runtime.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/component.hpp"
#include "engine/log.hpp"
#include "engine/node.hpp"
#include "engine/scene_loader.hpp"

namespace engine {
namespace {

Runtime* g_current = nullptr;
constexpr double kTimeEpsilon = 1e-9;

double log_time() { return g_current ? g_current->time() : 0.0; }

void collect_active(Node& n, std::vector<Node*>& out) {
    if (!n.active_self()) return;
    out.push_back(&n);
    for (auto& c : n.children()) collect_active(*c, out);
}

void collect_all(Node& n, std::vector<Node*>& out) {
    out.push_back(&n);
    for (auto& c : n.children()) collect_all(*c, out);
}

bool is_raycast_target(Node& n) {
    if (n.button()) return true;
    if (n.image() && n.image()->raycast) return true;
    if (n.raw_image() && n.raw_image()->raycast) return true;
    if (n.text() && n.text()->raycast) return true;
    return false;
}

}  // namespace

Runtime::Runtime(Clock& clock, MainQueue& queue, Services services)
    : m_clock(clock), m_queue(queue), m_services(services) {
    g_current = this;
    m_time = m_clock.now();
    m_queue.set_time(m_time);
    set_log_time_source(&log_time);
}

Runtime::~Runtime() {
    destroy_scene();
    for (auto& [id, r] : m_sequences) r.handle.destroy();
    m_sequences.clear();
    if (g_current == this) g_current = nullptr;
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

void Runtime::guarded(const char* where, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        log_error(e.what());
    } catch (...) {
        log_error(std::string("unknown error in ") + where);
    }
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
    set_scene(std::move(scene), index);
}

void Runtime::set_scene(std::unique_ptr<Scene> scene, int index) {
    destroy_scene();
    m_scene = std::move(scene);
    m_scene_index = index;
    if (!m_scene) return;
    m_scene->m_runtime = this;
    if (m_prepare_scene) m_prepare_scene(*m_scene);
    mark_visual_change();
    if (m_scene->root().active_self()) on_activated(m_scene->root());
}

void Runtime::destroy_scene() {
    if (!m_scene) return;
    on_destroying(m_scene->root());
    m_scene.reset();
    mark_visual_change();
}

// ---- lifecycle ----

void Runtime::on_activated(Node& subtree_root) {
    std::vector<Node*> nodes;
    collect_active(subtree_root, nodes);
    std::vector<std::weak_ptr<Node>> alive;
    for (Node* n : nodes) alive.push_back(n->weak_from_this());
    for (auto& w : alive) {
        auto n = w.lock();
        if (!n || !n->active_in_hierarchy()) continue;
        for (std::size_t i = 0; i < n->components().size(); ++i) {
            Component* c = n->components()[i].get();
            if (!c->m_awoken) {
                c->m_awoken = true;
                guarded("awake", [c] { c->awake(); });
            }
            if (!c->m_enabled && n->active_in_hierarchy()) {
                c->m_enabled = true;
                guarded("on_enable", [c] { c->on_enable(); });
            }
        }
    }
}

void Runtime::on_deactivating(Node& subtree_root) {
    std::vector<Node*> nodes;
    collect_active(subtree_root, nodes);
    for (Node* n : nodes)
        for (auto& c : n->components())
            if (c->m_enabled) {
                c->m_enabled = false;
                stop_sequences(*c);
                guarded("on_disable", [&] { c->on_disable(); });
            }
}

void Runtime::on_destroying(Node& subtree_root) {
    if (subtree_root.active_in_hierarchy()) on_deactivating(subtree_root);
    std::vector<Node*> nodes;
    collect_all(subtree_root, nodes);
    for (Node* n : nodes)
        for (auto& c : n->components()) {
            stop_sequences(*c);
            if (c->m_awoken) guarded("on_destroy", [&] { c->on_destroy(); });
        }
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
            if (!b || !b->interactable) continue;
            auto bindings = b->bindings;  // a binding may reload the scene
            for (auto& binding : bindings)
                if (binding.invoke) guarded("button", binding.invoke);
        } else {
            for (std::size_t i = 0; i < node->components().size(); ++i)
                if (auto* h = dynamic_cast<DragHandler*>(node->components()[i].get())) {
                    guarded("drag", [&] {
                        h->on_begin_drag();
                        h->on_drag(e.dx, e.dy);
                    });
                }
        }
    }
}

Node* Runtime::raycast(Vec2 p) const {
    if (!m_scene) return nullptr;
    std::vector<Node*> nodes;
    collect_active(m_scene->root(), nodes);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (is_raycast_target(**it) && (*it)->world_rect().contains(p)) return *it;
    return nullptr;
}

Node* Runtime::button_at(Vec2 p) const {
    for (Node* n = raycast(p); n; n = n->parent())
        if (n->button()) return n;
    return nullptr;
}

// ---- frame ----

void Runtime::frame() {
    m_queue.wait_for_io();
    m_time = m_clock.now();
    m_queue.set_time(m_time);
    ++m_frames;
    handle_input();
    drain_queue();
    run_starts();
    run_updates();
    run_waits();
    if (m_pending_scene >= 0) {
        const int index = std::exchange(m_pending_scene, -1);
        guarded("scene load", [&] { load_scene_now(index); });
    }
}

void Runtime::run_starts() {
    if (!m_scene) return;
    for (Node* n : m_scene->nodes()) {
        auto keep = n->shared_from_this();
        for (std::size_t i = 0; i < n->components().size(); ++i) {
            Component* c = n->components()[i].get();
            if (c->m_enabled && !c->m_started) {
                c->m_started = true;
                guarded("start", [c] { c->start(); });
            }
        }
    }
}

void Runtime::run_updates() {
    if (!m_scene) return;
    Scene* scene = m_scene.get();
    for (Node* n : scene->nodes()) {
        auto keep = n->shared_from_this();
        for (std::size_t i = 0; i < n->components().size(); ++i) {
            Component* c = n->components()[i].get();
            if (c->m_enabled && c->m_started) guarded("update", [c] { c->update(); });
        }
        if (m_scene.get() != scene) return;
    }
}

void Runtime::run_waits() {
    std::vector<std::uint64_t> due;
    while (!m_timers.empty() && m_timers.begin()->first <= m_time + kTimeEpsilon) {
        due.push_back(m_timers.begin()->second);
        m_timers.erase(m_timers.begin());
    }
    std::erase_if(m_next_frame, [&](const auto& entry) {
        if (entry.second >= m_frames) return false;  // asked for in this frame: the next one
        due.push_back(entry.first);
        return true;
    });

    auto untils = std::move(m_untils);
    m_untils.clear();
    for (auto& [id, pred] : untils) {
        if (!m_sequences.count(id)) continue;
        bool ready = false;
        guarded("wait condition", [&] { ready = pred(); });
        if (ready) due.push_back(id);
        else m_untils.emplace_back(id, std::move(pred));
    }
    auto ops = std::move(m_ops);
    m_ops.clear();
    for (auto& [id, op] : ops) {
        if (!m_sequences.count(id)) continue;
        if (op->done()) due.push_back(id);
        else m_ops.emplace_back(id, op);
    }
    for (auto id : due) resume(id);
}

double Runtime::next_due_time() const {
    double t = std::numeric_limits<double>::infinity();
    if (!m_timers.empty()) t = std::min(t, m_timers.begin()->first);
    t = std::min(t, m_queue.next_due_time());
    return t;
}

bool Runtime::needs_every_frame() const {
    return !m_untils.empty() || !m_next_frame.empty() || m_pending_scene >= 0 || !m_input.empty();
}

// ---- sequences ----

void Runtime::start_sequence(Component& owner, Sequence sequence) {
    const std::uint64_t id = m_next_id++;
    m_sequences.emplace(id, Running{&owner, sequence.release()});
    resume(id);
}

void Runtime::resume(std::uint64_t id) {
    auto it = m_sequences.find(id);
    if (it == m_sequences.end()) return;
    Sequence::Handle h = it->second.handle;
    it->second.in_step = true;
    h.promise().wait = WaitKind::None;
    h.resume();
    it = m_sequences.find(id);
    Running& r = it->second;
    r.in_step = false;
    auto& p = h.promise();
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            log_error(e.what());
        } catch (...) {
            log_error("unknown error in a sequence");
        }
    }
    if (h.done() || r.cancelled || p.error) {
        m_sequences.erase(it);
        h.destroy();
        return;
    }
    schedule(id);
}

void Runtime::schedule(std::uint64_t id) {
    auto& p = m_sequences.at(id).handle.promise();
    switch (p.wait) {
        case WaitKind::Seconds: m_timers.emplace(m_time + p.seconds, id); break;
        case WaitKind::Until: m_untils.emplace_back(id, std::move(p.predicate)); break;
        case WaitKind::Op: m_ops.emplace_back(id, p.op); break;
        case WaitKind::NextFrame:
        case WaitKind::None: m_next_frame.emplace_back(id, m_frames); break;
    }
}

void Runtime::stop_sequences(Component& owner) {
    std::vector<Sequence::Handle> doomed;
    for (auto it = m_sequences.begin(); it != m_sequences.end();) {
        if (it->second.owner != &owner) {
            ++it;
            continue;
        }
        if (it->second.in_step) {
            it->second.cancelled = true;  // destroyed once the step returns
            ++it;
        } else {
            doomed.push_back(it->second.handle);
            it = m_sequences.erase(it);
        }
    }
    // Destroying a frame can run destructors that stop other sequences; do it after the walk.
    for (auto h : doomed) h.destroy();
}

}  // namespace engine
