#pragma once
// Scene tree node: name, active state, local rectangle, UI elements and components.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/elements.hpp"

namespace engine {

class Component;
class Scene;

struct Vec2 {
    float x = 0, y = 0;
    friend bool operator==(const Vec2&, const Vec2&) = default;
};

// The reference canvas the scenes are designed on.
inline constexpr float kCanvasWidth = 1080;
inline constexpr float kCanvasHeight = 1920;

// Which edge of its parent a node keeps its distance to when the parent is laid out taller than
// it was designed (a phone longer than 9:16): titles to the top, bottom buttons to the bottom.
enum class Edge : std::uint8_t { Center, Top, Bottom };

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;  // canvas units, top-left origin, y down
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

class Node : public std::enable_shared_from_this<Node> {
public:
    explicit Node(std::string name);
    ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    const std::string& name() const { return m_name; }
    std::string path() const;  // "Canvas/s3/Title"
    // Order of construction: a node made later has a larger serial.
    std::uint64_t serial() const { return m_serial; }
    static std::uint64_t serial_count() { return s_serials; }
    // Bumped whenever a node leaves its parent, which renumbers the siblings after it.
    static std::uint64_t removals() { return s_removals; }

    bool active_self() const { return m_active; }
    bool active_in_hierarchy() const;
    // Showing and hiding: runs the enable/disable callbacks of what changes.
    void set_active(bool active);

    // Local position of the centre, relative to the parent's centre, y up.
    Vec2 position() const { return m_position; }
    void set_position(Vec2 p);
    Vec2 size() const { return m_size; }
    void set_size(Vec2 s);
    // Canvas rectangle, laid out for the screen's height (Runtime::set_canvas_height): a node
    // designed the size of its parent, in its middle, takes the parent's laid-out size (a panel
    // fills the screen), and its children keep to their edge. At the designed 1080x1920 every
    // node is where the design put it. On a screen that shows less than the canvas, where the
    // screen shows it: the runtime's scroll is taken off.
    Rect world_rect() const;
    Edge edge() const { return m_edge; }
    void set_edge(Edge e) { m_edge = e; mark_visual_change(); }
    // In a right-to-left scene positions flip within their parents, except under a node that
    // opted out (a row whose order means something in itself).
    // Children are drawn only inside this node's rectangle (a scrolled picture stays in its frame).
    bool clips() const { return m_clips; }
    void set_clips(bool c) { m_clips = c; mark_visual_change(); }
    bool mirrors() const { return m_mirrors; }
    void set_mirrors(bool m);
    bool mirrored() const;  // laid out flipped: the scene is right to left and nothing opted out

    Node* parent() const { return m_parent; }
    const std::vector<std::shared_ptr<Node>>& children() const { return m_children; }
    Node& add_child(std::shared_ptr<Node> child);
    Node& add_child(std::string name);
    // Finds a descendant by a path relative to this node ("a/b").
    Node* find(std::string_view relative_path);
    // Destroys this node and its subtree (disable and destroy callbacks first). Asked for while
    // the runtime walks the tree (from a lifecycle callback), it happens at the end of the frame.
    void destroy();

    Scene* scene() const;

    Image* image() { return m_image ? &*m_image : nullptr; }
    Text* text() { return m_text ? &*m_text : nullptr; }
    RawImage* raw_image() { return m_raw ? &*m_raw : nullptr; }
    SkinModel* skin_model() { return m_skin_model ? &*m_skin_model : nullptr; }
    SkinModel& add_skin_model() { return m_skin_model.emplace(); }
    Button* button() { return m_button ? &*m_button : nullptr; }
    Image& add_image() { return m_image.emplace(); }
    Text& add_text() { return m_text.emplace(); }
    RawImage& add_raw_image() { return m_raw.emplace(); }
    Button& add_button() { return m_button.emplace(); }

    template <class T, class... Args>
    T& add_component(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    void attach(std::unique_ptr<Component> component);
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }
    template <class T>
    T* get_component() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }

private:
    friend class Scene;
    void set_scene(Scene* scene);
    void collect(std::vector<Node*>& out);  // this subtree, tree order
    // The laid-out rectangle and how much taller than designed it is.
    Rect laid_out(float& grown) const;

    static inline std::uint64_t s_serials = 0;
    static inline std::uint64_t s_removals = 0;
    std::string m_name;
    std::uint64_t m_serial = ++s_serials;
    bool m_active = true;
    bool m_mirrors = true;
    bool m_clips = false;
    Edge m_edge = Edge::Center;
    Vec2 m_position;
    Vec2 m_size{100, 100};
    Node* m_parent = nullptr;
    Scene* m_scene = nullptr;
    std::vector<std::shared_ptr<Node>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    std::optional<Image> m_image;
    std::optional<Text> m_text;
    std::optional<RawImage> m_raw;
    std::optional<SkinModel> m_skin_model;
    std::optional<Button> m_button;
};

}  // namespace engine
