#include "host/accessibility.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>

#include "host/access_passes.hpp"
#include "host/device_screens.hpp"
#include "host/host.hpp"
#include "engine/changes.hpp"
#include "engine/color.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "profile/app_profile.hpp"
#include "profile/strings.hpp"
#include "screens/skin_viewer.hpp"

namespace automation {
namespace render = platform::render;
using engine::Node;
using engine::Rect;

namespace {

constexpr float kCanvasW = kAccessCanvasW, kCanvasH = kAccessCanvasH;

// Buttons that take the user to an address rather than act in the app.
bool opens_address(Node& n) {
    static const std::set<std::string> ops = {"OpenPolicy.Click", "CloseRatImage.Open", "down.OpenGameStore",
                                              "UseInGame.OpenGameStore"};
    for (const auto& b : n.button()->bindings)
        if (ops.count(b.type + "." + b.operation)) return true;
    return false;
}

// Cards whose words change as something happens: a screen reader says them when they do.
bool is_state_card(const Node& n) {
    auto card = [](const Node* c) { return c && (c->name() == "HandOff" || c->name() == "UseStatus"); };
    return card(&n) || card(n.parent());  // the card itself, or its line of words
}

bool is_title(Node& n) {
    const engine::Text* t = n.text();
    return n.name() == "Title" || (t->bold() && t->font_size() >= 70);
}

// A picture's name from the words nearest to it: a "Name" label beside it or in a parent, else
// the screen's title.
std::string nearby_name(Node& n) {
    for (Node* up = n.parent(); up; up = up->parent())
        for (const char* wanted : {"Name", "Title"})
            for (const auto& c : up->children())
                if (c->name() == wanted && c->active_in_hierarchy() && c->text() && !c->text()->text().empty())
                    return c->text()->text();
    return "";
}

std::string replaced(std::string text, const std::string& field, const std::string& value) {
    if (const auto at = text.find(field); at != std::string::npos) text.replace(at, field.size(), value);
    return text;
}

std::string addon_name(int addon, Language l) {
    if (addon == 2) return AppProfile::ModName2EN;
    switch (l) {
    case Language::Russian: return AppProfile::ModName1RU;
    case Language::Spanish: return AppProfile::ModName1ESP;
    case Language::Portuguese: return AppProfile::ModName1POR;
    case Language::Arabic: return AppProfile::ModName1ARA;
    case Language::English: break;
    }
    return AppProfile::ModName1EN;
}

std::string app_name() {
    std::string s = AppProfile::AppName1;
    if (!AppProfile::AppName2.empty()) s += (s.empty() ? "" : " ") + AppProfile::AppName2;
    return s;
}

int first_digit(const std::string& s) {
    for (char c : s)
        if (std::isdigit(static_cast<unsigned char>(c))) return c - '0';
    return 0;
}

// What a picture shows, by the product's picture names: the add-ons' pictures, the app icon;
// the others (skins, wallpapers) by the words beside them. "" for a picture that only decorates
// (the background, icons, rims).
std::string picture_name(Node& n, const std::string& sprite, Language l) {
    if (sprite.rfind("icon_", 0) == 0 || sprite.rfind("star_", 0) == 0 || sprite == "background.png") return "";
    if (sprite == "app_icon.png") return app_name();
    if (sprite.rfind("addon", 0) == 0) {
        const int addon = first_digit(sprite);
        const std::string name = addon_name(addon == 2 || addon == 4 ? 2 : 1, l);
        if (const auto shot = sprite.find("_shot"); shot != std::string::npos)
            return replaced(replaced(profile::text("a11y.screenshot", l), "{name}", name), "{n}",
                            std::to_string(first_digit(sprite.substr(shot))));
        return name;
    }
    return nearby_name(n);
}

// An icon's word, for a button that has no words of its own.
std::string icon_name(const std::string& sprite, Language l) {
    if (sprite == "icon_back.png") return profile::text("common.back", l);
    if (sprite == "icon_close.png") return profile::text("common.close", l);
    if (sprite == "icon_video.png") return profile::text("a11y.play_video", l);
    return "";
}

bool inside(const Rect& r, engine::Vec2 p) { return r.contains(p); }
engine::Vec2 centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

Rect united(const Rect& a, const Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

// The canvas as the screen lays it out (longer than 1920 on a longer phone), where it is now:
// scrolled up on a screen that shows only part of it. What is scrolled away stays in the tree,
// so a screen reader and the keyboard reach it (the focus scrolls it back).
Rect canvas_rect(Node& n) {
    const engine::Runtime* rt = n.scene() ? n.scene()->runtime() : nullptr;
    const float h = rt && rt->canvas_height() > 0 ? rt->canvas_height() : kCanvasH;
    return {0, rt ? -rt->scroll() : 0, kCanvasW, h};
}

// The node's rectangle as drawn: inside every clipping parent and the canvas. Empty when none
// of it shows.

Rect shown_rect(Node& n) {
    Rect r = n.world_rect();
    auto cut = [&r](const Rect& c) {
        const float x0 = std::max(r.x, c.x), y0 = std::max(r.y, c.y);
        const float x1 = std::min(r.x + r.w, c.x + c.w), y1 = std::min(r.y + r.h, c.y + c.h);
        r = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    };
    for (Node* up = n.parent(); up; up = up->parent())
        if (up->clips()) cut(up->world_rect());
    cut(canvas_rect(n));
    return r;
}

bool covers_canvas(Node& n) {
    engine::Image* img = n.image();
    if (!img || !img->raycast || (img->color().a <= 0 && img->sprite().empty())) return false;
    const Rect r = n.world_rect();
    const Rect c = canvas_rect(n);
    return r.x <= 0.5f && r.y <= c.y + 0.5f && r.x + r.w >= kCanvasW - 0.5f && r.y + r.h >= c.y + c.h - 0.5f;
}

bool has_button_above(Node& n) {
    for (Node* up = n.parent(); up; up = up->parent())
        if (up->button()) return true;
    return false;
}

struct Walker {
    Language lang;
    std::vector<AccessItem> items;
    std::set<const Node*> spoken;  // labels already said as part of a button's name
    std::set<std::string> named_groups;  // labels already said as a rating's name

    static std::string key_of(const Node& n) { return "n" + std::to_string(n.serial()); }

    // A button's words: its own labels, and those drawn over it by its siblings; else its icon's.
    std::string button_name(Node& b) {
        std::string name;
        auto add = [&name](const std::string& t) {
            if (t.empty()) return;
            if (!name.empty()) name += " ";
            name += t;
        };
        std::vector<Node*> stack{&b};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (n != &b && !n->active_self()) continue;
            if (n->text()) add(n->text()->text());
            for (auto it = n->children().rbegin(); it != n->children().rend(); ++it) stack.push_back(it->get());
        }
        if (Node* parent = b.parent()) {
            const Rect r = b.world_rect();
            for (const auto& s : parent->children())
                if (s.get() != &b && s->active_in_hierarchy() && s->text() && !s->button() && s->children().empty() &&
                    inside(r, centre(s->world_rect()))) {
                    add(s->text()->text());
                    spoken.insert(s.get());
                }
        }
        if (name.empty()) {
            // The first picture inside it, else its own.
            for (const auto& c : b.children())
                if (c->active_self() && c->image() && !icon_name(c->image()->sprite(), lang).empty())
                    return icon_name(c->image()->sprite(), lang);
            if (b.image()) return icon_name(b.image()->sprite(), lang);
        }
        return name;
    }

    // A row of star buttons is one rating: a radio group named by the words before it.
    bool star_row(Node& row) {
        int stars = 0;
        for (const auto& c : row.children())
            if (c->active_self()) {
                if (!c->button() || !c->image() || c->image()->sprite().rfind("star_", 0) != 0) return false;
                ++stars;
            }
        return stars >= 2;
    }

    void add_star_row(Node& row) {
        AccessItem group;
        group.key = key_of(row);
        group.role = AccessRole::RadioGroup;
        if (Node* parent = row.parent()) {
            Node* before = nullptr;
            for (const auto& s : parent->children()) {
                if (s.get() == &row) break;
                if (s->active_self() && s->text() && !s->text()->text().empty()) before = s.get();
            }
            if (before) {
                group.name = before->text()->text();
                named_groups.insert(key_of(*before));
            }
        }
        // One star per number: a lit star is drawn over the dim one of its number and takes its taps.
        std::map<int, Node*> by_number;
        for (const auto& c : row.children())
            if (c->active_self()) {
                by_number[first_digit(c->name())] = c.get();
                group.rect = united(group.rect, shown_rect(*c));
            }
        std::vector<Node*> stars;
        int value = 0;
        for (const auto& [n, star] : by_number) {
            stars.push_back(star);
            if (star->image()->sprite().rfind("star_on", 0) == 0) value = n;
        }
        const int group_index = static_cast<int>(items.size());
        items.push_back(group);
        for (Node* s : stars) {
            AccessItem star;
            star.key = key_of(*s);
            star.role = AccessRole::Radio;
            const int n = first_digit(s->name());
            star.name = replaced(profile::text("a11y.star", lang), "{n}", std::to_string(n));
            star.rect = shown_rect(*s);
            star.group = group_index;
            star.checked = value > 0 && n == value;
            star.disabled = !s->button()->interactable();
            items.push_back(star);
        }
    }

    void node(Node& n, bool under_button) {
        if (!n.active_self()) return;
        const Rect r = shown_rect(n);
        if (!under_button && r.w > 0 && r.h > 0) {
            if (n.button()) {
                AccessItem b;
                b.key = key_of(n);
                b.role = opens_address(n) ? AccessRole::Link : AccessRole::Button;
                b.name = button_name(n);
                b.rect = r;
                b.disabled = !n.button()->interactable();
                items.push_back(b);
            } else if (star_row(n)) {
                add_star_row(n);
                return;
            } else if (engine::SkinModel* m = n.skin_model(); m && !m->texture().empty()) {
                AccessItem f;
                f.key = key_of(n);
                f.role = AccessRole::Figure;
                f.name = replaced(profile::text("a11y.figure", lang), "{name}", nearby_name(n));
                f.rect = r;
                f.action = profile::text("a11y.turn", lang);
                f.value = static_cast<int>(std::lround(std::fmod(std::fmod(m->yaw(), 360.0f) + 360.0f, 360.0f)));
                items.push_back(f);
            } else if (n.text() && !n.text()->text().empty() && !spoken.count(&n)) {
                AccessItem t;
                t.key = key_of(n);
                t.role = is_state_card(n) ? AccessRole::Status : is_title(n) ? AccessRole::Heading : AccessRole::Text;
                t.name = n.text()->text();
                t.rect = r;
                items.push_back(t);
            } else if (n.image() && n.image()->filled()) {
                AccessItem p;
                p.key = key_of(n);
                p.role = AccessRole::ProgressBar;
                p.rect = r;
                p.value = static_cast<int>(std::lround(std::clamp(n.image()->fill_amount(), 0.0f, 1.0f) * 100));
                items.push_back(p);
            } else if ((n.image() && !n.image()->sprite().empty() && n.image()->color().a > 0) || n.raw_image()) {
                const std::string sprite = n.image() ? n.image()->sprite() : n.raw_image()->texture();
                if (std::string name = picture_name(n, sprite, lang); !name.empty()) {
                    AccessItem i;
                    i.key = key_of(n);
                    i.role = AccessRole::Image;
                    i.name = std::move(name);
                    i.rect = r;
                    items.push_back(i);
                }
            }
        }
        // What a button holds is its name, not parts of their own.
        for (const auto& c : n.children()) node(*c, under_button || n.button());
    }
};

}  // namespace

AccessTree build_access_tree(Host& host) {
    AccessTree tree;
    const Language lang = profile::language_from_tag(host.system().system_language());
    tree.lang = profile::language_code(lang);
    tree.rtl = lang == Language::Arabic;
    tree.notice = host.notice();
    const auto overlays = device_screen_overlays(host);
    tree.modal = host.app_covered() ||
                 std::any_of(overlays.begin(), overlays.end(), [](const render::Overlay& o) { return o.modal; });
    Walker w{lang, {}, {}, {}};
    engine::Scene* scene = host.runtime().scene();
    if (!tree.modal && scene && scene->root().active_self()) {
        // What lies under the last thing that covers the whole screen (a panel's background, a
        // prompt's shade) cannot be seen or reached.
        std::vector<Node*> all = scene->nodes();
        Node* cover = &scene->root();
        for (Node* n : all)
            if (n->active_in_hierarchy() && covers_canvas(*n)) cover = n;
        w.node(*cover, has_button_above(*cover));
        // And what is drawn after it: the later siblings of it and of each of its parents.
        for (Node* a = cover; a->parent(); a = a->parent()) {
            bool after = false;
            for (const auto& c : a->parent()->children()) {
                if (after) w.node(*c, has_button_above(*c));
                if (c.get() == a) after = true;
            }
        }
        name_progress_bars(w.items);
        // A rating's label is said as its name, not again on its own.
        std::vector<int> moved(w.items.size(), -1);
        std::vector<AccessItem> kept;
        for (std::size_t i = 0; i < w.items.size(); ++i)
            if (!w.named_groups.count(w.items[i].key)) {
                moved[i] = static_cast<int>(kept.size());
                kept.push_back(std::move(w.items[i]));
            }
        for (auto& i : kept)
            if (i.group >= 0) i.group = moved[static_cast<std::size_t>(i.group)];
        w.items = std::move(kept);
        tell_apart(w.items);
    }
    device_items(overlays, w.items);
    reading_order(w.items, tree.rtl);
    tree.items = std::move(w.items);
    // A screen always has a heading: one without a title is headed by the app's icon.
    if (std::none_of(tree.items.begin(), tree.items.end(), [](const AccessItem& i) {
            return i.role == AccessRole::Heading || i.role == AccessRole::Dialog;
        }))
        for (auto& i : tree.items)
            if (i.role == AccessRole::Image) {
                i.role = AccessRole::Heading;
                break;
            }
    return tree;
}

}  // namespace automation
