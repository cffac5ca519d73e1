#pragma once
// UI elements a node can carry. Setters mark a visual change so a renderer redraws on demand.
#include <functional>
#include <string>
#include <vector>

#include "engine/changes.hpp"
#include "engine/color.hpp"

namespace engine {

class Component;

enum class Align { Left, Center, Right };

class Image {
public:
    const Color& color() const { return m_color; }
    void set_color(const Color& c) { m_color = c; mark_visual_change(); }
    const std::string& sprite() const { return m_sprite; }
    void set_sprite(std::string s) { m_sprite = std::move(s); mark_semantic_change(); }
    // Horizontal fill from the left; only drawn partially when `filled` is set.
    float fill_amount() const { return m_fill; }
    void set_fill_amount(float f) { m_fill = f; mark_semantic_change(); }
    bool filled() const { return m_filled; }
    void set_filled(bool f) { m_filled = f; mark_semantic_change(); }
    // A picture with a direction (a back arrow) is drawn flipped in a right-to-left layout;
    // every other picture keeps its own orientation.
    bool flip_in_rtl = false;
    // Corner radius in canvas units; 0 is a plain rectangle.
    float radius() const { return m_radius; }
    void set_radius(float r) { m_radius = r; mark_visual_change(); }
    // The picture keeps its proportions: as large as fits inside the box, centred.
    bool keep_aspect() const { return m_keep_aspect; }
    void set_keep_aspect(bool k) { m_keep_aspect = k; mark_visual_change(); }
    bool raycast = true;

private:
    Color m_color{};
    std::string m_sprite;
    float m_fill = 1.0f;
    bool m_filled = false;
    float m_radius = 0.0f;
    bool m_keep_aspect = false;
};

class RawImage {
public:
    const std::string& texture() const { return m_texture; }
    void set_texture(std::string t) { m_texture = std::move(t); mark_semantic_change(); }
    const Color& color() const { return m_color; }
    void set_color(const Color& c) { m_color = c; mark_visual_change(); }
    bool raycast = true;

private:
    std::string m_texture;
    Color m_color{};
};

// A character skin (a 64x64 picture in the game's skin layout) drawn as the player figure,
// turned `yaw` degrees about its upright axis (0 faces the viewer) and tipped `pitch` degrees
// towards the viewer. `slim` gives the arms 3 pixels of width instead of 4.
class SkinModel {
public:
    const std::string& texture() const { return m_texture; }
    void set_texture(std::string t) { m_texture = std::move(t); mark_visual_change(); }
    bool slim() const { return m_slim; }
    void set_slim(bool s) { m_slim = s; mark_visual_change(); }
    float yaw() const { return m_yaw; }
    void set_yaw(float degrees) { m_yaw = degrees; mark_visual_change(); }
    float pitch() const { return m_pitch; }
    void set_pitch(float degrees) { m_pitch = degrees; mark_visual_change(); }

private:
    std::string m_texture;
    bool m_slim = false;
    float m_yaw = 0, m_pitch = 0;
};

class Text {
public:
    const std::string& text() const { return m_text; }
    void set_text(std::string t) { m_text = std::move(t); mark_semantic_change(); }
    // The entry of the product's text table this label shows ("" when its text is fixed).
    const std::string& key() const { return m_key; }
    void set_key(std::string k) { m_key = std::move(k); }
    const Color& color() const { return m_color; }
    void set_color(const Color& c) { m_color = c; mark_visual_change(); }
    int font_size() const { return m_font_size; }
    void set_font_size(int s) { m_font_size = s; mark_visual_change(); }
    Align align() const { return m_align; }
    void set_align(Align a) { m_align = a; mark_visual_change(); }
    bool wrap() const { return m_wrap; }
    void set_wrap(bool w) { m_wrap = w; mark_visual_change(); }
    bool bold() const { return m_bold; }
    void set_bold(bool b) { m_bold = b; mark_visual_change(); }
    // A panel drawn behind the text, as large as its lines with a margin: a box sized to its text
    // in every language. Transparent: none.
    const Color& backdrop() const { return m_backdrop; }
    void set_backdrop(const Color& c) { m_backdrop = c; mark_visual_change(); }
    bool raycast = false;

private:
    std::string m_text;
    std::string m_key;
    Color m_color{0, 0, 0, 1};
    int m_font_size = 48;
    Align m_align = Align::Center;
    bool m_wrap = true;
    bool m_bold = false;
    Color m_backdrop{0, 0, 0, 0};
};

// One bound call of a button: what the scene named and how to run it.
struct Binding {
    std::string type;       // component type name, e.g. "MainController"
    std::string operation;  // e.g. "LoadScene"
    std::string argument;   // as written in the scene ("" when none)
    std::string target_path;
    std::function<void()> invoke;
};

class Button {
public:
    std::vector<Binding> bindings;
    // A button that cannot act takes no taps and draws dimmed.
    bool interactable() const { return m_interactable; }
    // `why_not`: what keeps it from acting, in the user's words, for those who ask (a script).
    void set_interactable(bool i, std::string why_not = {}) {
        m_interactable = i;
        m_why_not = i ? std::string() : std::move(why_not);
        mark_semantic_change();
    }
    const std::string& why_not() const { return m_why_not; }
    bool pressed() const { return m_pressed; }
    void set_pressed(bool p) { m_pressed = p; mark_visual_change(); }

private:
    bool m_interactable = true;
    std::string m_why_not;
    bool m_pressed = false;
};

}  // namespace engine
