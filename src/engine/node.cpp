#include "engine/node.hpp"

#include "engine/component.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"

namespace engine {

Node::Node(std::string name) : m_name(std::move(name)) {}
Node::~Node() = default;

std::string Node::path() const {
    if (!m_parent) return m_name;
    return m_parent->path() + "/" + m_name;
}

bool Node::active_in_hierarchy() const {
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_active) return false;
    return true;
}

void Node::set_active(bool active) {
    if (m_active == active) return;
    // Destroys parked during the walks below may take this node when they run at their end.
    const auto keep = weak_from_this().lock();
    const bool parent_active = !m_parent || m_parent->active_in_hierarchy();
    Runtime* rt = m_scene ? m_scene->runtime() : nullptr;
    if (active && rt && !rt->may_show(*this)) return;
    if (!active && parent_active && rt) rt->on_deactivating(*this);
    m_active = active;
    mark_semantic_change();
    if (active && parent_active && rt) rt->on_activated(*this);
}

void Node::set_position(Vec2 p) {
    m_position = p;
    mark_semantic_change();
}

void Node::set_size(Vec2 s) {
    m_size = s;
    mark_semantic_change();
}

void Node::set_mirrors(bool m) {
    m_mirrors = m;
    mark_semantic_change();
}

bool Node::mirrored() const {
    if (!m_scene || !m_scene->right_to_left()) return false;
    for (const Node* n = this; n; n = n->m_parent)
        if (!n->m_mirrors) return false;
    return true;
}

Rect Node::world_rect() const {
    float grown = 0;
    return laid_out(grown);
}

Rect Node::laid_out(float& grown) const {
    // Centre of this node in canvas space (y down), from the parent's centre.
    float cx, cy;
    Vec2 size = m_size;
    if (m_parent) {
        float parent_grown = 0;
        const Rect pr = m_parent->laid_out(parent_grown);
        cx = pr.x + pr.w / 2 + (mirrored() ? -m_position.x : m_position.x);
        cy = pr.y + pr.h / 2 - m_position.y;
        if (parent_grown != 0 && m_size == m_parent->m_size && m_position == Vec2{}) {
            grown = parent_grown;
            size.y += grown;
        } else if (m_edge == Edge::Top) {
            cy -= parent_grown / 2;
        } else if (m_edge == Edge::Bottom) {
            cy += parent_grown / 2;
        }
    } else {
        const Runtime* rt = m_scene ? m_scene->runtime() : nullptr;
        const float height = rt ? rt->canvas_height() : 0;
        // Only a root designed as the whole canvas is laid out for the screen.
        if (height > 0 && m_size == Vec2{kCanvasWidth, kCanvasHeight} && m_position == Vec2{}) {
            grown = height - m_size.y;
            size.y = height;
        }
        cx = size.x / 2 + m_position.x;
        cy = size.y / 2 - m_position.y - (rt ? rt->scroll() : 0);
    }
    return {cx - size.x / 2, cy - size.y / 2, size.x, size.y};
}

Node& Node::add_child(std::shared_ptr<Node> child) {
    // In two parents' lists a node would be walked, drawn and hit-tested from both, and a
    // destroy would take it out of one only.
    if (child->m_parent) {
        log_error("'" + child->path() + "' already has a parent, so it is not added to '" + path() +
                  "': add a new node there instead");
        return *child;
    }
    const auto keep = weak_from_this().lock();  // as in set_active
    child->m_parent = this;
    child->set_scene(m_scene);
    m_children.push_back(child);
    mark_semantic_change();
    if (m_scene && m_scene->runtime() && child->active_in_hierarchy())
        m_scene->runtime()->on_activated(*child);
    return *child;
}

Node& Node::add_child(std::string name) { return add_child(std::make_shared<Node>(std::move(name))); }

Node* Node::find(std::string_view relative_path) {
    Node* cur = this;
    while (!relative_path.empty() && cur) {
        const auto slash = relative_path.find('/');
        const std::string_view part = relative_path.substr(0, slash);
        Node* next = nullptr;
        for (auto& c : cur->m_children)
            if (c->m_name == part) {
                next = c.get();
                break;
            }
        cur = next;
        relative_path = slash == std::string_view::npos ? std::string_view{} : relative_path.substr(slash + 1);
    }
    return cur;
}

void Node::destroy() {
    Runtime* rt = m_scene ? m_scene->runtime() : nullptr;
    if (rt && rt->defer_destroy(*this)) return;
    // Destroys parked during the walk run at its end and may take this node's parent too.
    const auto keep = weak_from_this().lock();
    const auto keep_parent = m_parent ? m_parent->weak_from_this().lock() : nullptr;
    if (rt) rt->on_destroying(*this);
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        for (auto it = siblings.begin(); it != siblings.end(); ++it)
            if (it->get() == this) {
                siblings.erase(it);
                ++s_removals;
                m_parent = nullptr;
                mark_semantic_change();
                return;
            }
    }
}

Scene* Node::scene() const { return m_scene; }

void Node::attach(std::unique_ptr<Component> component) {
    component->m_node = this;
    Component& c = *component;
    m_components.push_back(std::move(component));
    // A component added to a live node gets its callbacks like one loaded with the scene.
    if (m_scene && m_scene->runtime() && active_in_hierarchy()) m_scene->runtime()->on_attached(c);
}

void Node::set_scene(Scene* scene) {
    m_scene = scene;
    for (auto& c : m_children) c->set_scene(scene);
}

void Node::collect(std::vector<Node*>& out) {
    out.push_back(this);
    for (auto& c : m_children) c->collect(out);
}

}  // namespace engine
