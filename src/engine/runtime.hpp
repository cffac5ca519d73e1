#pragma once
// The runtime: clock, frame loop, main-thread queue, input, scenes, platform; it composes the
// lifecycle walks, the process lists (process_list.hpp) and the sequences (sequences.hpp).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/component.hpp"
#include "engine/main_queue.hpp"
#include "engine/scene.hpp"
#include "engine/process_list.hpp"
#include "engine/sequence.hpp"
#include "engine/sequences.hpp"

namespace platform {
class System;
class Assets;
class Java;
class AdNetwork;
class Gallery;
}  // namespace platform

namespace engine {

class Component;

struct Services {
    platform::System* system = nullptr;
    platform::Assets* assets = nullptr;
    platform::Java* java = nullptr;
    platform::AdNetwork* ads = nullptr;
    platform::Gallery* gallery = nullptr;
};

enum class Key { Back };

class Runtime {
public:
    // Backends are made before the runtime, on `queue`, and handed over in `services`.
    Runtime(Clock& clock, MainQueue& queue, Services services);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime the app's code runs in; throws std::logic_error when there is none.
    static Runtime& current();
    static Runtime* current_or_null();

    platform::System& system() const;
    platform::Assets& assets() const;
    platform::Java& java() const;
    platform::AdNetwork& ads() const;
    platform::Gallery& gallery() const;
    bool has_ads() const { return m_services.ads != nullptr; }
    // Tests put another ad network in place after construction.
    void replace_ads(platform::AdNetwork* ads) { m_services.ads = ads; }
    void replace_java(platform::Java* java) { m_services.java = java; }
    const Services& services() const { return m_services; }

    // The height of the canvas the scene is laid out for, in canvas units at its 1080 width (a
    // screen longer than 9:16 shows more than 1920); 0: the designed 1920. `view_height`: how much
    // of it the screen shows at once (0: all of it). A screen that shows less scrolls the canvas.
    float canvas_height() const { return m_canvas_height; }
    void set_canvas_height(float height, float view_height = 0);
    float view_height() const;
    // How far the canvas is scrolled down (canvas units): nodes' rectangles are where the screen
    // shows them, so drawing, taps and the accessible layer follow it. 0 when the screen shows
    // the whole canvas. Each returns whether the scroll moved.
    float scroll() const { return m_scroll; }
    float max_scroll() const;
    bool scroll_to(float y);
    bool scroll_by(float dy) { return scroll_to(m_scroll + dy); }
    // Scrolls the least that shows `r` (the screen's canvas units) whole above `bottom_inset`
    // (what the device covers at the bottom), or its top when it is taller.
    bool scroll_into_view(const Rect& r, float bottom_inset = 0);

    // Time of the current frame (game seconds).
    double time() const { return m_time; }
    std::uint64_t frame_count() const { return m_frames; }

    // Scenes by build index. A load asked for during a frame happens at the end of that frame.
    void set_scene_list(std::vector<std::string> files);
    const std::vector<std::string>& scene_list() const { return m_scene_list; }
    void load_scene(int index);
    void load_scene_now(int index);  // throws SceneError
    void set_scene(std::unique_ptr<Scene> scene, int index = -1);  // activates it
    Scene* scene() const { return m_scene.get(); }
    // Runs on every scene given to set_scene before it activates: the app writes its texts in
    // the user's language and chooses the layout direction there.
    void set_scene_preparer(std::function<void(Scene&)> prepare) { m_prepare_scene = std::move(prepare); }
    int scene_index() const { return m_scene_index; }

    // The main-thread queue (see MainQueue). post() is safe from any thread.
    MainQueue& queue() const { return m_queue; }
    void post(std::function<void()> task) { m_queue.post(std::move(task)); }
    // Runs `task` on the main thread once `seconds` of game time have passed.
    void post_after(double seconds, std::function<void()> task) { m_queue.post_after(seconds, std::move(task)); }
    // With a virtual clock a frame waits for work in flight, so headless runs are deterministic.
    void set_wait_for_io(bool wait) { m_queue.set_wait_for_io(wait); }

    // Input, handled at the start of the next frame.
    void push_tap(Node& button_node);
    void push_drag(Node& node, float dx, float dy);
    void push_key(Key key, bool down);
    bool key_down(Key key) const;  // went down this frame
    bool key(Key key) const;       // held
    // Topmost raycast target at a canvas point, walked up to the first node with a button.
    Node* button_at(Vec2 canvas_point) const;
    Node* raycast(Vec2 canvas_point) const;

    // One frame: input, main-thread queue, starts, updates, sequence waits, scene load.
    void frame();
    // Earliest game time at which something is due (timers, delayed tasks); +inf when none.
    double next_due_time() const;
    // True when waits are tested every frame (until / next frame), so a frame must run.
    bool needs_every_frame() const;

    // Sequences (Component::start_sequence calls this). Stopping costs what the owner runs.
    void start_sequence(Component& owner, Sequence sequence);
    void stop_sequences(Component& owner);
    std::size_t running_sequences() const { return m_sequences.size(); }
    // Wakes a sequence waiting on `op` once the operation has finished.
    void wake(std::uint64_t sequence_id, const AsyncOp& op) { m_sequences.wake(sequence_id, op); }

    // Node lifecycle hooks.
    void on_activated(Node& subtree_root);
    void on_deactivating(Node& subtree_root);
    void on_destroying(Node& subtree_root);
    void on_attached(Component& component);  // added to a node active in hierarchy
    void on_component_gone(Component& component);
    // False, with an error logged, when `node` sits in a subtree that is being hidden or
    // destroyed: showing it then would leave it enabled under an inactive parent.
    bool may_show(Node& node);
    // True when the destroy was parked because a frame or a walk is running: code still running
    // on the node (a step, a task, a callback) keeps its component until the frame is done.
    bool defer_destroy(Node& node);

    // Runs an app callback, logging an escaping exception as an error that names the callback
    // and, when given, the node it ran on.
    static void guarded(const char* where, const std::function<void()>& fn, const Node* origin = nullptr);
    static void guarded(const char* callback, const Component& c, const std::function<void()>& fn);
    // "start of SaveSkin on 'Canvas/s5'": where an error came from, for the log.
    static std::string origin_of(const char* callback, const Component& c);

private:
    float m_canvas_height = 0, m_view_height = 0, m_scroll = 0;
    // A walk of the tree from a lifecycle callback's point of view: destroys wait for its end.
    struct WalkScope {
        Runtime& rt;
        explicit WalkScope(Runtime& r) : rt(r) { ++rt.m_walk_depth; }
        ~WalkScope();
    };
    struct ClosingScope {
        Runtime& rt;
        ClosingScope(Runtime& r, Node& n) : rt(r) { rt.m_closing.push_back(&n); }
        ~ClosingScope() { rt.m_closing.pop_back(); }
    };
    bool in_closing(const Node& node) const;
    void flush_destroys();
    void awake_and_enable(Component& c);
    void disable(Component& c);

    void destroy_scene();
    void handle_input();
    void drain_queue();
    void run_starts();
    void run_updates();
    void run_waits();

    Clock& m_clock;
    MainQueue& m_queue;
    Services m_services;
    double m_time = 0;
    std::uint64_t m_frames = 0;
    bool m_in_frame = false;  // inside frame(): destroys wait for its end
    int m_walk_depth = 0;     // lifecycle walks running, nested; > 0: Node::destroy is parked
    std::vector<Node*> m_closing;  // subtrees being hidden or destroyed, innermost last
    std::vector<std::weak_ptr<Node>> m_deferred_destroys;  // in the order asked; run by flush_destroys

    std::vector<std::string> m_scene_list;
    std::unique_ptr<Scene> m_scene;
    int m_scene_index = -1;
    int m_pending_scene = -1;
    std::function<void(Scene&)> m_prepare_scene;

    struct InputEvent {
        enum Kind { Tap, Drag, KeyEvent } kind;
        std::weak_ptr<Node> node;
        float dx = 0, dy = 0;
        Key key = Key::Back;
        bool down = false;
    };
    std::vector<InputEvent> m_input;  // since the last frame, in arrival order
    std::map<Key, bool> m_held;
    std::map<Key, bool> m_down_this_frame;

    // Exactly the components in AwaitingStart; and those Running whose update is their own.
    ProcessList m_starts{&Component::m_start_slot};
    ProcessList m_updates{&Component::m_update_slot};

    Sequences m_sequences;
};

inline Runtime& runtime() { return Runtime::current(); }

}  // namespace engine
