#pragma once
#include <cstdint>
#include <string>

#include "engine/sequence.hpp"

namespace engine {

class Node;
class Runtime;

// Where a component is in its life. The runtime moves it along; nothing else does.
enum class ComponentState : std::uint8_t {
    Created,        // built with its scene, never active yet: no callback has run
    Asleep,         // awake ran; inactive and never started
    AwaitingStart,  // enabled; its start comes in the next start phase
    Running,        // enabled and started: updated every frame
    Paused,         // started once, now inactive
    Destroyed,      // on_destroy ran, or its node went before it was ever awake
};

// A behaviour on a node. Callbacks in lifecycle order: awake (first time active in hierarchy),
// on_enable (each time it becomes active), start (once, before its first update), update (each
// frame while active), on_disable, on_destroy. A component made with `new` outside a scene (a
// "plain instance") gets none of them and has no node.
class Component {
public:
    virtual ~Component();
    Node* node() const { return m_node; }

    virtual void awake() {}
    virtual void on_enable() {}
    virtual void start() {}
    // A component that keeps this one is dropped from the frame's update list after one call.
    virtual void update() { m_update_is_noop = true; }
    virtual void on_disable() {}
    virtual void on_destroy() {}

    // Runs the first step now; logs an error and drops the sequence when the node is inactive.
    void start_sequence(Sequence sequence);

    // Type name as the registry knows it ("" for types not registered).
    const std::string& type_name() const { return m_type_name; }
    void set_type_name(std::string name) { m_type_name = std::move(name); }

private:
    friend class Node;
    friend class Runtime;
    Node* m_node = nullptr;
    std::string m_type_name;
    ComponentState m_state = ComponentState::Created;
    bool m_update_is_noop = false;
    // Places in the runtime's start and update lists; -1 when not in them.
    std::int32_t m_start_slot = -1;
    std::int32_t m_update_slot = -1;
};

// Components that take drag events (the pointer's movement since the last event, screen pixels,
// y up as the screen design counts it).
class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void on_begin_drag() {}
    virtual void on_drag(float dx, float dy) = 0;
};

}  // namespace engine
