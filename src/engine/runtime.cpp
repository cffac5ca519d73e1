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
    auto left = std::exchange(m_sequences, {});
    m_by_owner.clear();
    for (auto& [id, r] : left) r.handle.destroy();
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
// Every walk runs over a snapshot of weak references, so a callback that changes the tree
// cannot pull a node out from under it; destroys asked for meanwhile wait for the walk's end.

Runtime::WalkScope::~WalkScope() {
    if (--rt.m_walk_depth == 0 && !rt.m_in_frame) rt.flush_destroys();
}

bool Runtime::in_closing(const Node& node) const {
    for (const Node* closing : m_closing)
        for (const Node* n = &node; n; n = n->parent())
            if (n == closing) return true;
    return false;
}

bool Runtime::may_show(Node& node) {
    if (!in_closing(node)) return true;
    log_error("'" + node.path() + "' cannot be shown while '" + m_closing.back()->path() +
              "' is being hidden or destroyed; show it once that is done (for example from a "
              "sequence's next step)");
    return false;
}

bool Runtime::defer_destroy(Node& node) {
    if (m_walk_depth == 0) return false;
    m_deferred_destroys.push_back(node.weak_from_this());
    return true;
}

void Runtime::flush_destroys() {
    while (!m_deferred_destroys.empty()) {
        auto doomed = std::exchange(m_deferred_destroys, {});
        for (auto& w : doomed)
            if (auto n = w.lock(); n && n->scene() && n->scene() == m_scene.get()) n->destroy();
    }
}

void Runtime::awake_and_enable(Component& c) {
    if (c.m_state == ComponentState::Created) {
        c.m_state = ComponentState::Asleep;
        guarded("awake", [&c] { c.awake(); });
    }
    // awake may have hidden the node again, or destroyed it
    if (!c.node() || !c.node()->active_in_hierarchy()) return;
    if (c.m_state == ComponentState::Asleep) {
        c.m_state = ComponentState::AwaitingStart;
        m_starts.add(c);
    } else if (c.m_state == ComponentState::Paused) {
        c.m_state = ComponentState::Running;
        if (!c.m_update_is_noop) m_updates.add(c);
    } else {
        return;
    }
    guarded("on_enable", [&c] { c.on_enable(); });
}

void Runtime::disable(Component& c) {
    if (c.m_state == ComponentState::AwaitingStart) c.m_state = ComponentState::Asleep;
    else if (c.m_state == ComponentState::Running) c.m_state = ComponentState::Paused;
    else return;
    m_starts.remove(c);
    m_updates.remove(c);
    stop_sequences(c);
    guarded("on_disable", [&c] { c.on_disable(); });
}

void Runtime::on_attached(Component& c) {
    if (in_closing(*c.node())) return;  // it gets its callbacks when its node is next shown
    WalkScope walking(*this);
    awake_and_enable(c);
}

void Runtime::on_component_gone(Component& c) {
    m_starts.remove(c);
    m_updates.remove(c);
    stop_sequences(c);
}

void Runtime::on_activated(Node& subtree_root) {
    if (in_closing(subtree_root)) return;  // it gets its callbacks when it is next shown
    WalkScope walking(*this);
    std::vector<Node*> nodes;
    collect_active(subtree_root, nodes);
    std::vector<std::weak_ptr<Node>> alive;
    alive.reserve(nodes.size());
    for (Node* n : nodes) alive.push_back(n->weak_from_this());
    for (auto& w : alive) {
        auto n = w.lock();
        if (!n || !n->active_in_hierarchy()) continue;
        for (std::size_t i = 0; i < n->components().size(); ++i) awake_and_enable(*n->components()[i]);
    }
}

void Runtime::on_deactivating(Node& subtree_root) {
    WalkScope walking(*this);
    ClosingScope closing(*this, subtree_root);
    std::vector<Node*> nodes;
    collect_active(subtree_root, nodes);
    std::vector<std::weak_ptr<Node>> alive;
    alive.reserve(nodes.size());
    for (Node* n : nodes) alive.push_back(n->weak_from_this());
    for (auto& w : alive)
        if (auto n = w.lock())
            for (std::size_t i = 0; i < n->components().size(); ++i) disable(*n->components()[i]);
}

void Runtime::on_destroying(Node& subtree_root) {
    WalkScope walking(*this);
    ClosingScope closing(*this, subtree_root);
    if (subtree_root.active_in_hierarchy()) on_deactivating(subtree_root);
    std::vector<Node*> nodes;
    collect_all(subtree_root, nodes);
    std::vector<std::weak_ptr<Node>> alive;
    alive.reserve(nodes.size());
    for (Node* n : nodes) alive.push_back(n->weak_from_this());
    for (auto& w : alive) {
        auto n = w.lock();
        if (!n) continue;
        for (std::size_t i = 0; i < n->components().size(); ++i) {
            Component& c = *n->components()[i];
            if (c.m_state == ComponentState::Destroyed) continue;
            const bool awoken = c.m_state != ComponentState::Created;
            c.m_state = ComponentState::Destroyed;
            on_component_gone(c);
            if (awoken) guarded("on_destroy", [&c] { c.on_destroy(); });
        }
    }
}

// ---- process lists ----

namespace {

// One plus each child index from the root down to the node, then 0 and the component's index
// on it: sorted lexicographically this is tree order, a node's components before its children.
std::vector<std::uint32_t> tree_key(const Component& c) {
    std::vector<std::uint32_t> key;
    const Node* n = c.node();
    const auto& comps = n->components();
    std::uint32_t ci = 0;
    while (ci < comps.size() && comps[ci].get() != &c) ++ci;
    for (; n->parent(); n = n->parent()) {
        const auto& siblings = n->parent()->children();
        std::uint32_t i = 0;
        while (i < siblings.size() && siblings[i].get() != n) ++i;
        key.push_back(i + 1);
    }
    std::reverse(key.begin(), key.end());
    key.push_back(0);  // before every child
    key.push_back(ci);
    return key;
}

}  // namespace

void Runtime::ProcessList::add(Component& c) {
    if (c.*slot >= 0) return;
    c.*slot = static_cast<std::int32_t>(items.size());
    items.push_back({&c, {}});
    ++live;
    sorted = false;
    if (watching) joined.push_back(&c);
}

void Runtime::ProcessList::remove(Component& c) {
    const auto at = static_cast<std::size_t>(c.*slot);
    if (c.*slot < 0 || at >= items.size() || items[at].component != &c) return;
    items[at].component = nullptr;
    c.*slot = -1;
    --live;
}

void Runtime::ProcessList::prepare() {
    const bool rekey = keyed_at != Node::removals();
    if (sorted && !rekey && live == items.size()) return;
    std::erase_if(items, [](const Item& item) { return item.component == nullptr; });
    for (auto& item : items)
        if (rekey || item.key.empty()) item.key = tree_key(*item.component);
    keyed_at = Node::removals();
    if (!sorted || rekey)
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
    sorted = true;
    for (std::size_t i = 0; i < items.size(); ++i) items[i].component->*slot = static_cast<std::int32_t>(i);
}

template <class Step>
void Runtime::walk(ProcessList& list, Step step) {
    if (list.empty()) return;
    WalkScope walking(*this);
    list.prepare();
    struct Entry {
        std::weak_ptr<Node> node;
        Component* component;
        std::vector<std::uint32_t> key;
    };
    std::vector<Entry> entries;
    entries.reserve(list.items.size());
    for (auto& item : list.items) entries.push_back({item.component->node()->weak_from_this(), item.component, item.key});
    const std::uint64_t newest_node = Node::serial_count();
    list.watching = true;
    list.joined.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto keep = entries[i].node.lock();
        if (!keep) continue;
        step(*entries[i].component);
        if (list.joined.empty()) continue;
        for (Component* c : std::exchange(list.joined, {})) {
            if (c->*list.slot < 0 || c->node()->serial() > newest_node) continue;
            Entry e{c->node()->weak_from_this(), c, tree_key(*c)};
            if (!(entries[i].key < e.key)) continue;  // earlier in the tree: the next frame's
            auto at = std::upper_bound(entries.begin() + static_cast<std::ptrdiff_t>(i) + 1, entries.end(), e.key,
                                       [](const auto& key, const Entry& x) { return key < x.key; });
            entries.insert(at, std::move(e));
        }
    }
    list.watching = false;
    list.joined.clear();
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
    handle_input();
    drain_queue();
    run_starts();
    run_updates();
    run_waits();
    flush_destroys();
    m_in_frame = false;
    if (m_pending_scene >= 0) {
        const int index = std::exchange(m_pending_scene, -1);
        guarded("scene load", [&] { load_scene_now(index); });
    }
}

void Runtime::run_starts() {
    walk(m_starts, [this](Component& c) {
        if (c.m_state != ComponentState::AwaitingStart) return;
        c.m_state = ComponentState::Running;
        m_starts.remove(c);
        if (!c.m_update_is_noop) m_updates.add(c);
        guarded("start", [&c] { c.start(); });
    });
}

void Runtime::run_updates() {
    walk(m_updates, [this](Component& c) {
        if (c.m_state != ComponentState::Running) return;
        guarded("update", [&c] { c.update(); });
        if (c.m_update_is_noop) m_updates.remove(c);
    });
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
    // Completion waits in the order they began, as polling them in that order would find them.
    for (auto& [ticket, id] : std::exchange(m_woken, {})) due.push_back(id);
    for (auto id : due) resume(id);
}

double Runtime::next_due_time() const {
    double t = std::numeric_limits<double>::infinity();
    if (!m_timers.empty()) t = std::min(t, m_timers.begin()->first);
    t = std::min(t, m_queue.next_due_time());
    return t;
}

bool Runtime::needs_every_frame() const {
    return !m_untils.empty() || !m_next_frame.empty() || !m_woken.empty() || m_pending_scene >= 0 ||
           !m_input.empty();
}

// ---- sequences ----

void Runtime::wake(std::uint64_t id, const AsyncOp& op) {
    auto it = m_sequences.find(id);
    if (it == m_sequences.end()) return;
    const auto* w = std::get_if<wait::Completion>(&it->second.handle.promise().wait);
    if (it->second.state == SequenceState::Waiting && w && w->op == &op) m_woken.emplace(it->second.ticket, id);
}

void Runtime::start_sequence(Component& owner, Sequence sequence) {
    const std::uint64_t id = m_next_id++;
    m_sequences.emplace(id, Running{&owner, sequence.release()});
    m_by_owner[&owner].push_back(id);
    resume(id);
}

void Runtime::forget(std::uint64_t id, Component* owner) {
    m_sequences.erase(id);
    auto it = m_by_owner.find(owner);
    if (it == m_by_owner.end()) return;
    std::erase(it->second, id);
    if (it->second.empty()) m_by_owner.erase(it);
}

void Runtime::resume(std::uint64_t id) {
    auto it = m_sequences.find(id);
    if (it == m_sequences.end()) return;
    Sequence::Handle h = it->second.handle;
    it->second.state = SequenceState::Stepping;
    auto& p = h.promise();
    p.wait = wait::NextFrame{};
    (p.innermost ? p.innermost : h).resume();
    it = m_sequences.find(id);
    Running& r = it->second;
    const bool cancelled = r.state == SequenceState::Cancelled;
    r.state = SequenceState::Waiting;
    if (p.error) {
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            log_error(e.what());
        } catch (...) {
            log_error("unknown error in a sequence");
        }
    }
    if (h.done() || cancelled || p.error) {
        forget(id, r.owner);
        h.destroy();
        return;
    }
    schedule(id);
}

void Runtime::schedule(std::uint64_t id) {
    Running& r = m_sequences.at(id);
    auto& w = r.handle.promise().wait;
    if (auto* s = std::get_if<wait::Seconds>(&w)) {
        m_timers.emplace(m_time + s->seconds, id);
    } else if (auto* u = std::get_if<wait::Until>(&w)) {
        m_untils.emplace_back(id, std::move(u->predicate));
    } else if (auto* c = std::get_if<wait::Completion>(&w)) {
        r.ticket = m_next_ticket++;
        if (c->op->done()) m_woken.emplace(r.ticket, id);
        else c->op->add_waiter([id, op = c->op] {
            if (auto* rt = Runtime::current_or_null()) rt->wake(id, *op);
        });
    } else {
        m_next_frame.emplace_back(id, m_frames);
    }
}

void Runtime::stop_sequences(Component& owner) {
    auto it = m_by_owner.find(&owner);
    if (it == m_by_owner.end()) return;
    std::vector<Sequence::Handle> doomed;
    std::vector<std::uint64_t> kept;  // in a step now: destroyed once the step returns
    for (auto id : it->second) {
        Running& r = m_sequences.at(id);
        if (r.state == SequenceState::Waiting) {
            doomed.push_back(r.handle);
            m_sequences.erase(id);
        } else {
            r.state = SequenceState::Cancelled;
            kept.push_back(id);
        }
    }
    if (kept.empty()) m_by_owner.erase(it);
    else it->second = std::move(kept);
    // Destroying a frame can run destructors that stop other sequences; do it after the walk.
    for (auto h : doomed) h.destroy();
}

}  // namespace engine
