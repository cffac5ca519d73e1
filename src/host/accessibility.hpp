#pragma once
// What a screen reader and a keyboard find on the device's screen: the visible, meaningful parts
// of the scene and of the device's own screens, each with a role, a name in the user's language
// and the rectangle it is drawn in, in reading order. The web page mirrors this list into
// positioned elements; the window and the page move a keyboard focus over it. Activation goes
// through what a tap runs: the runtime's tap on a button node, an ad screen's own tap action.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/node.hpp"
#include "platform/render/overlay.hpp"

namespace automation {

class Host;

// The keys the keyboard road knows, besides Escape (the back key).
enum class NavKey { Tab, ShiftTab, Enter, Space, Left, Right, Up, Down };
// What the key does on the screen now: focus moved, the focused item activated, the figure
// turned. False when it found nothing to act on.
bool press_nav_key(Host& host, NavKey key);

enum class AccessRole {
    Button,
    Link,        // a button that opens an address (the privacy policy, the store)
    RadioGroup,  // a row of rating stars
    Radio,
    Figure,      // the turning 3-D figure: a picture the user can turn
    Heading,
    Text,
    Image,
    ProgressBar,
    Status,      // a state card that speaks when it changes (a polite live region)
    Dialog,      // a screen of the device over the app (consent, an ad): modal, holds the focus
};

const char* role_name(AccessRole role);  // "button", "heading"... as ARIA names them

struct AccessItem {
    // Stable while what it stands for stays on screen: "n" and the node's serial, or "d" and the
    // device screen's place ("d1.4").
    std::string key;
    AccessRole role = AccessRole::Text;
    std::string name;
    engine::Rect rect;  // canvas units
    int group = -1;     // index of the dialog or radio group it belongs to, -1: none
    bool disabled = false;
    bool checked = false;  // a radio
    int value = -1;        // a progress bar's percent, a figure's turn in degrees; -1: none
    std::string action;    // a figure's turn action, as a screen reader names it
    bool focusable() const;
};

struct AccessTree {
    std::string lang = "en";  // the text table's language code
    bool rtl = false;
    std::vector<AccessItem> items;  // reading order; a group comes before its members
    std::string notice;             // the device's notice now ("" when none), always spoken politely
    bool modal = false;             // a device screen covers the app
    const AccessItem* find(const std::string& key) const;
};

// Walks the current scene and the device's screens. Pure: reads, changes nothing.
AccessTree build_access_tree(Host& host);

// The tree kept between frames, walked again only when the engine says something a screen reader
// would notice changed (its semantic revision), the scene or the device's screens changed; and
// the keyboard's focus over it.
class Accessibility {
public:
    explicit Accessibility(Host& host) : m_host(host) {}

    const AccessTree& tree();
    // Bumped each time tree() gave a different tree: the page rewrites its layer only then.
    std::uint64_t generation() { tree(); return m_generation; }

    // What a tap on it does, for a screen reader's double tap or Enter on a focused element:
    // false (nothing done) for a disabled button, a key that is gone, or what cannot act.
    bool activate(const std::string& key);
    // Turns a figure by `yaw` degrees about its upright axis and tips it by `pitch`, as a drag
    // across it would.
    bool turn(const std::string& key, float yaw, float pitch = 0);

    // The keyboard: Tab and Shift+Tab over the focusable items in reading order (wrapping), and
    // what Enter/Space and the arrows do to the focused one.
    void focus_next(bool backwards);
    bool focus(const std::string& key);  // "" clears
    const AccessItem* focused();
    bool activate_focused();
    // The arrows: the focused figure, else the screen's first figure.
    bool turn_figure(float yaw, float pitch = 0);
    static constexpr float kTurnStep = 15;  // degrees per arrow press

    // The focus ring the renderer draws over the focused item (none when nothing is focused).
    platform::render::Overlay focus_ring();

private:
    void show_focused();

    Host& m_host;
    AccessTree m_tree;
    std::string m_focus;
    bool m_built = false;
    std::uint64_t m_revision = 0, m_generation = 0;
    const void* m_scene = nullptr;
    int m_scene_index = -1;
    std::vector<platform::render::Overlay> m_screens;
};

}  // namespace automation
