/*
 * Keeps the last accessibility tree, carries a keyboard focus over it, and turns requests made by
 * item key into taps and drags. Calls start from tree(), which walks the screen again only when
 * something it tracks has changed, so lookups, focus moves and activation work on current items.
 * Focus and actions refer to items by key rather than by pointer, because a rebuild replaces the
 * item list. Keys starting with "n" are resolved to scene nodes and go to the runtime; keys
 * starting with "d" index the device screens saved with the tree.
 */
#include "host/accessibility.hpp"

#include <algorithm>
#include <cmath>

#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "engine/changes.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "profile/app_profile.hpp"
#include "screens/skin_viewer.hpp"

namespace automation {
namespace render = platform::render;
using engine::Node;
using engine::Rect;

const char* role_name(AccessRole role) {
    switch (role) {
    case AccessRole::Button: return "button";
    case AccessRole::Link: return "link";
    case AccessRole::RadioGroup: return "radiogroup";
    case AccessRole::Radio: return "radio";
    case AccessRole::Figure: return "figure";
    case AccessRole::Heading: return "heading";
    case AccessRole::Text: return "text";
    case AccessRole::Image: return "img";
    case AccessRole::ProgressBar: return "progressbar";
    case AccessRole::Status: return "status";
    case AccessRole::Dialog: return "dialog";
    }
    // Reached only by a value outside the enumerators; with no default case, compilers can warn
    // when a new role is left out of the switch.
    return "text";
}

// A radio group is not a stop itself, but its radios are. Disabled items still count, so focus can
// land on a button that activate() then refuses.
bool AccessItem::focusable() const {
    return role == AccessRole::Button || role == AccessRole::Link || role == AccessRole::Radio ||
           role == AccessRole::Figure;
}

// The pointer aims into this tree's items, so it must not be kept past a rebuild that replaces
// them.
const AccessItem* AccessTree::find(const std::string& key) const {
    for (const auto& i : items)
        if (i.key == key) return &i;
    return nullptr;
}

// ---- the kept tree, activation and the keyboard ----

const AccessTree& Accessibility::tree() {
    engine::Scene* scene = m_host.runtime().scene();
    auto screens = device_screen_overlays(m_host);
    // The four-iterator form of std::equal also compares lengths, so a device screen that appears
    // or goes away counts as a change.
    const bool same_screens = std::equal(screens.begin(), screens.end(), m_screens.begin(), m_screens.end(),
                                         [](const render::Overlay& a, const render::Overlay& b) { return a.looks_like(b); });
    if (m_built && engine::semantic_revision() == m_revision && scene == m_scene &&
        m_host.runtime().scene_index() == m_scene_index && same_screens)
        return m_tree;
    // The tracked state is stored before the walk, so a semantic change marked during it would
    // leave m_revision behind and cause another walk on the next call.
    m_built = true;
    m_revision = engine::semantic_revision();
    m_scene = scene;
    m_scene_index = m_host.runtime().scene_index();
    m_screens = std::move(screens);
    AccessTree fresh = build_access_tree(m_host);
    auto same_item = [](const AccessItem& a, const AccessItem& b) {
        return a.key == b.key && a.role == b.role && a.name == b.name && a.rect.x == b.rect.x && a.rect.y == b.rect.y &&
               a.rect.w == b.rect.w && a.rect.h == b.rect.h && a.group == b.group && a.disabled == b.disabled &&
               a.checked == b.checked && a.value == b.value;
    };
    // The layout direction needs no test of its own, as build_access_tree derives it from the
    // language. An equal result leaves m_tree and m_generation alone, so pointers into the old
    // items stay valid.
    const bool same = fresh.lang == m_tree.lang && fresh.notice == m_tree.notice && fresh.modal == m_tree.modal &&
                      std::equal(fresh.items.begin(), fresh.items.end(), m_tree.items.begin(), m_tree.items.end(), same_item);
    if (!same) {
        m_tree = std::move(fresh);
        ++m_generation;
    }
    return m_tree;
}

namespace {

// Resolves a key such as "n42" by building the serial digit by digit (4, then 42) and searching
// the current scene. A device key, a malformed key or a node no longer in the scene gives null, so
// no node pointer has to be held between frames.
Node* node_of(Host& host, const std::string& key) {
    if (key.size() < 2 || key[0] != 'n') return nullptr;
    engine::Scene* scene = host.runtime().scene();
    if (!scene) return nullptr;
    std::uint64_t serial = 0;
    for (std::size_t i = 1; i < key.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return nullptr;
        serial = serial * 10 + static_cast<std::uint64_t>(key[i] - '0');
    }
    for (Node* n : scene->nodes())
        if (n->serial() == serial) return n;
    return nullptr;
}

}  // namespace

// Looking the key up through tree() first also refreshes m_screens, which the device branch below
// indexes.
bool Accessibility::activate(const std::string& key) {
    const AccessItem* item = tree().find(key);
    if (!item || item->disabled) return false;
    if (item->role != AccessRole::Button && item->role != AccessRole::Link && item->role != AccessRole::Radio) return false;
    if (key[0] == 'd') {
        // A device screen's button: what its tap does.
        const auto dot = key.find('.');
        if (dot == std::string::npos) return false;
        // For "d1.4" the dot is at index 2, so the screen is 1 and the item is 4. Both are checked
        // against the saved screens before the tap action runs.
        const std::size_t o = std::stoul(key.substr(1, dot - 1)), k = std::stoul(key.substr(dot + 1));
        if (o >= m_screens.size() || k >= m_screens[o].items.size() || !m_screens[o].items[k].on_tap) return false;
        m_screens[o].items[k].on_tap();
        return true;
    }
    // The tree is only a description, so the live node is checked again for an enabled button
    // before the tap is pushed.
    Node* n = node_of(m_host, key);
    if (!n || !n->button() || !n->button()->interactable()) return false;
    m_host.runtime().push_tap(*n);
    return true;
}

bool Accessibility::turn(const std::string& key, float yaw, float pitch) {
    const AccessItem* item = tree().find(key);
    if (!item || item->role != AccessRole::Figure) return false;
    Node* n = node_of(m_host, key);
    if (!n) return false;
    // As a drag across the figure: the figure's own rule of units per degree.
    for (const auto& c : n->components())
        if (dynamic_cast<engine::DragHandler*>(c.get())) {
            // Dividing by degrees per unit converts the wanted angle into a drag distance. Pitch
            // is negated, so a positive tip becomes a negative vertical drag.
            m_host.runtime().push_drag(*n, yaw / SkinViewer::kDegreesPerUnit, -pitch / SkinViewer::kDegreesPerUnit);
            // A turn on its own is not news to a screen reader; one the user asked for is.
            engine::mark_semantic_change();
            return true;
        }
    return false;
}

void Accessibility::focus_next(bool backwards) {
    const AccessTree& t = tree();
    // These pointers aim into the kept tree; the new focus key is copied out before show_focused()
    // calls tree() again.
    std::vector<const AccessItem*> stops;
    for (const auto& i : t.items)
        if (i.focusable()) stops.push_back(&i);
    if (stops.empty()) {
        m_focus.clear();
        return;
    }
    // When the focused item has gone, or nothing was focused, the search fails and Tab starts at
    // the first stop, Shift+Tab at the last.
    auto at = std::find_if(stops.begin(), stops.end(), [this](const AccessItem* i) { return i->key == m_focus; });
    if (at == stops.end()) {
        m_focus = backwards ? stops.back()->key : stops.front()->key;
    } else if (backwards) {
        m_focus = at == stops.begin() ? stops.back()->key : (*(at - 1))->key;
    } else {
        m_focus = at + 1 == stops.end() ? stops.front()->key : (*(at + 1))->key;
    }
    engine::mark_visual_change();
    show_focused();
}

void Accessibility::show_focused() {
    // A control of the app's scrolled away comes into view, clear of the banner; the device's
    // own screens never scroll.
    const AccessItem* f = focused();
    if (f && f->key[0] == 'n') m_host.runtime().scroll_into_view(f->rect, bottom_cover(m_host));
}

// An empty key skips the lookup and clears the focus; any other new key must name a focusable
// item, or the old focus stays.
bool Accessibility::focus(const std::string& key) {
    if (key == m_focus) return true;
    if (!key.empty()) {
        const AccessItem* item = tree().find(key);
        if (!item || !item->focusable()) return false;
    }
    m_focus = key;
    engine::mark_visual_change();
    show_focused();
    return true;
}

// Null also when the focused item has left the tree. The key is kept, so the focus returns if an
// item with that key does.
const AccessItem* Accessibility::focused() {
    if (m_focus.empty()) return nullptr;
    return tree().find(m_focus);
}

bool Accessibility::activate_focused() {
    const AccessItem* f = focused();
    return f && activate(f->key);
}

bool Accessibility::turn_figure(float yaw, float pitch) {
    if (const AccessItem* f = focused(); f && f->role == AccessRole::Figure) return turn(f->key, yaw, pitch);
    // Items are in reading order, so the first match is the figure read first.
    for (const auto& i : tree().items)
        if (i.role == AccessRole::Figure) return turn(i.key, yaw, pitch);
    return false;
}

bool press_nav_key(Host& host, NavKey key) {
    Accessibility& a = host.accessibility();
    switch (key) {
    // Moving the focus counts as handled only if it ended on an item, so a screen with no stops
    // gives false.
    case NavKey::Tab: a.focus_next(false); return a.focused() != nullptr;
    case NavKey::ShiftTab: a.focus_next(true); return a.focused() != nullptr;
    case NavKey::Enter:
    case NavKey::Space: return a.activate_focused();
    case NavKey::Left: return a.turn_figure(-Accessibility::kTurnStep);
    case NavKey::Right: return a.turn_figure(Accessibility::kTurnStep);
    case NavKey::Up: return a.turn_figure(0, Accessibility::kTurnStep);
    case NavKey::Down: return a.turn_figure(0, -Accessibility::kTurnStep);
    }
    return false;
}

render::Overlay Accessibility::focus_ring() {
    render::Overlay ring;
    // With no focused item the overlay is returned without any strips.
    const AccessItem* f = focused();
    if (!f) return ring;
    // Two bands, the product's title colour inside and black or white outside, whichever stands
    // further from it: one of them keeps 3:1 against any background.
    const engine::Color inner = engine::parse_color(AppProfile::TextTitleColor).value_or(engine::Color{0.02f, 0.8f, 0.75f, 1});
    const engine::Color black{0, 0, 0, 1}, white{1, 1, 1, 1};
    // A white inner colour, for example, gets a black outer band; a tie also goes to black.
    const engine::Color outer = engine::contrast_ratio(inner, black) >= engine::contrast_ratio(inner, white) ? black : white;
    auto band = [&ring](Rect r, float width, engine::Color c) {
        // Top and bottom strips span the full width, while the side strips are shortened by one
        // width at each end, so the corners are not painted twice.
        for (const Rect side : {Rect{r.x, r.y, r.w, width}, Rect{r.x, r.y + r.h - width, r.w, width},
                                Rect{r.x, r.y + width, width, r.h - 2 * width},
                                Rect{r.x + r.w - width, r.y + width, width, r.h - 2 * width}}) {
            render::OverlayItem i;
            i.rect = side;
            i.fill = c;
            i.blocks = false;
            ring.items.push_back(i);
        }
    };
    // Measured outwards from the item: 6 units of space, the 8-unit inner band, then the 4-unit
    // outer band. An item at x 200 and 100 wide gets an inner band starting at 186 and 128 wide,
    // and an outer band starting at 182 and 136 wide, so the two touch without overlapping.
    constexpr float gap = 6, inner_width = 8, outer_width = 4;
    const Rect r = f->rect;
    band({r.x - gap - inner_width - outer_width, r.y - gap - inner_width - outer_width,
          r.w + 2 * (gap + inner_width + outer_width), r.h + 2 * (gap + inner_width + outer_width)},
         outer_width, outer);
    band({r.x - gap - inner_width, r.y - gap - inner_width, r.w + 2 * (gap + inner_width), r.h + 2 * (gap + inner_width)},
         inner_width, inner);
    return ring;
}

}  // namespace automation
