// The script lines every run has: time, taps, calls, keys, drags, and what is shown or logged.
#include <map>

#include "host/accessibility.hpp"
#include "host/host.hpp"
#include "engine/echo.hpp"
#include "automation/invoke.hpp"
#include "automation/lookup.hpp"
#include "automation/script.hpp"
#include "engine/registry.hpp"
#include "engine/scene_loader.hpp"

namespace automation {
namespace {

std::string wait_cmd(Host& host, const Words& a) {
    double s;
    parse_number(a[0], s);
    advance_seconds(host, s);
    return "";
}

std::string frames_cmd(Host& host, const Words& a) {
    double n;
    parse_number(a[0], n);
    advance_frames(host, static_cast<long>(n));
    return "";
}

// A tap on a button the user could not press would pass without doing anything: "" when it
// can be pressed, else why not.
std::string cannot_press(engine::Node& button) {
    if (button.button()->interactable()) return "";
    const std::string& why = button.button()->why_not();
    return "cannot be pressed: it is switched off" + (why.empty() ? std::string() : " (" + why + ")");
}

std::string tap_cmd(Host& host, const Words& a) {
    const std::string arg = a.size() > 1 ? a[1] : "";
    auto buttons = buttons_bound_to(host, a[0], arg);
    if (buttons.empty())
        return "no visible button is bound to " + engine::echo(a[0]) + (arg.empty() ? "" : " " + engine::echo(arg));
    for (engine::Node* b : buttons)
        if (uncovered(host, *b)) {
            if (const std::string why = cannot_press(*b); !why.empty())
                return "the button bound to " + engine::echo(a[0]) + (arg.empty() ? "" : " " + engine::echo(arg)) + " (" +
                       b->path() + ") " + why;
            host.tap(*b);
            host.step_frame();
            return "";
        }
    return "the button bound to " + engine::echo(a[0]) + (arg.empty() ? "" : " " + engine::echo(arg)) + " (" + buttons[0]->path() +
           ") is covered";
}

std::string tap_node_cmd(Host& host, const Words& a) {
    engine::Node* n = find_node(host, a[0]);
    if (!n) return "no node " + engine::echo(a[0]);
    if (!n->button()) return n->path() + " is not a button";
    if (!n->active_in_hierarchy()) return n->path() + " is not visible";
    if (!uncovered(host, *n)) return n->path() + " is covered";
    if (const std::string why = cannot_press(*n); !why.empty()) return n->path() + " " + why;
    host.tap(*n);
    host.step_frame();
    return "";
}

std::string call_cmd(Host& host, const Words& a) {
    const auto dot = a[0].find('.');
    const std::string type = a[0].substr(0, dot), op = a[0].substr(dot + 1);
    engine::Scene* scene = host.runtime().scene();
    if (!scene) return "no scene";
    engine::Component* first = nullptr;
    engine::Component* first_active = nullptr;
    for (engine::Node* n : scene->nodes())
        for (auto& c : n->components())
            if (c->type_name() == type) {
                if (!first) first = c.get();
                if (!first_active && n->active_in_hierarchy()) first_active = c.get();
            }
    engine::Component* target = first_active ? first_active : first;
    if (!target) return "no " + engine::echo(type) + " in the current scene";
    const std::string arg = a.size() > 1 ? a[1] : "";
    const auto* info = engine::Registry::instance().find(type);
    if (!info || !info->operation(op)) return "unknown operation " + engine::echo(a[0]);
    engine::Runtime::guarded(a[0].c_str(), [&] { invoke_operation(*target, op, arg); });
    return "";
}

// The keyboard's keys a script presses; Escape is the back key.
const std::map<std::string, NavKey>& nav_keys() {
    static const std::map<std::string, NavKey> keys = {
        {"tab", NavKey::Tab},     {"shift-tab", NavKey::ShiftTab}, {"enter", NavKey::Enter}, {"space", NavKey::Space},
        {"left", NavKey::Left},   {"right", NavKey::Right},        {"up", NavKey::Up},       {"down", NavKey::Down}};
    return keys;
}

std::string key_cmd(Host& host, const Words& a) {
    if (const auto k = nav_keys().find(a[0]); k != nav_keys().end()) {
        press_nav_key(host, k->second);
        host.step_frame();
        return "";
    }
    host.back_key(true);
    host.step_frame();
    host.back_key(false);
    return "";
}

std::string hold_cmd(Host& host, const Words& a) {
    double n;
    parse_number(a[1], n);
    host.back_key(true);
    advance_frames(host, static_cast<long>(n));
    host.back_key(false);
    return "";
}

std::string drag_cmd(Host& host, const Words& a) {
    engine::Node* n = find_node(host, a[0]);
    if (!n) return "no node " + engine::echo(a[0]);
    double dy = 0, dx = 0;
    parse_number(a[1], dy);
    if (a.size() > 2) parse_number(a[2], dx);
    host.drag(*n, static_cast<float>(dx), static_cast<float>(dy));
    host.step_frame();
    return "";
}

// On a screen that shows only part of the canvas, as a finger's drag or the wheel scrolls it.
std::string scroll_cmd(Host& host, const Words& a) {
    double dy = 0;
    parse_number(a[0], dy);
    host.runtime().scroll_by(static_cast<float>(dy));
    host.step_frame();
    return "";
}

bool text_shown(Host& host, const std::string& text) {
    if (!text.empty() && host.notice() == text) return true;  // the device's notice over the app
    engine::Scene* scene = host.runtime().scene();
    if (!scene) return false;
    for (engine::Node* n : scene->nodes())
        if (n->text() && n->active_in_hierarchy() && n->text()->text() == text) return true;
    return false;
}

std::string validate_back(const Words& a) { return a[0] == "back" ? "" : "the only key to hold is back"; }
std::string validate_key(const Words& a) {
    return a[0] == "back" || a[0] == "escape" || nav_keys().count(a[0])
               ? ""
               : "the keys are back, escape, tab, shift-tab, enter, space, left, right, up and down";
}

// What the keyboard's focus is on: its name, or "" for nothing.
std::string expect_focus_cmd(Host& host, const Words& a) {
    const AccessItem* f = host.accessibility().focused();
    const std::string on = f ? f->name : "";
    if (on == a[0]) return "";
    return f ? "the focus is on \"" + engine::echo(on) + "\" (" + role_name(f->role) + ")" : std::string("nothing has the focus");
}

AUTOMATION_COMMAND(wait, {"wait", 1, 1, [](const Words& a) { return need_number(a, 0, 0, kMaxScriptSeconds); },
                          wait_cmd});
AUTOMATION_COMMAND(frames, {"frames", 1, 1, [](const Words& a) { return need_whole(a, 0, 0, kMaxScriptFrames); },
                            frames_cmd});
AUTOMATION_COMMAND(tap, {"tap", 1, 2, nullptr, tap_cmd});
AUTOMATION_COMMAND(tap_node, {"tap-node", 1, 1, nullptr, tap_node_cmd});
AUTOMATION_COMMAND(scroll, {"scroll", 1, 1, [](const Words& a) { return need_number(a, 0, -1e5, 1e5); }, scroll_cmd});
AUTOMATION_COMMAND(call, {"call", 1, 2,
                          [](const Words& a) {
                              const auto dot = a[0].find('.');
                              return dot == std::string::npos || dot == 0 || dot + 1 == a[0].size()
                                         ? std::string("write TYPE.OPERATION")
                                         : std::string();
                          },
                          call_cmd});
AUTOMATION_COMMAND(key, {"key", 1, 1, validate_key, key_cmd});
AUTOMATION_COMMAND(hold, {"hold", 2, 2,
                          [](const Words& a) {
                              auto why = validate_back(a);
                              return why.empty() ? need_whole(a, 1, 1, kMaxScriptFrames) : why;
                          },
                          hold_cmd});
AUTOMATION_COMMAND(expect_focus, {"expect focus", 1, 1, nullptr, expect_focus_cmd});
AUTOMATION_COMMAND(drag, {"drag", 2, 3,
                          [](const Words& a) {
                              auto why = need_number(a, 1, -kMaxDragUnits, kMaxDragUnits);
                              return why.empty() ? need_number(a, 2, -kMaxDragUnits, kMaxDragUnits) : why;
                          },
                          drag_cmd});
AUTOMATION_COMMAND(expect_shown, {"expect shown", 1, 1, nullptr, [](Host& h, const Words& a) {
                                      return text_shown(h, a[0]) ? std::string()
                                                                 : "no visible label shows \"" + engine::echo(a[0]) + "\"";
                                  }});
AUTOMATION_COMMAND(expect_not_shown, {"expect not-shown", 1, 1, nullptr, [](Host& h, const Words& a) {
                                          return !text_shown(h, a[0]) ? std::string()
                                                                      : "a visible label shows \"" + engine::echo(a[0]) + "\"";
                                      }});
AUTOMATION_COMMAND(expect_log, {"expect log", 1, 1, nullptr, [](Host& h, const Words& a) {
                                    return h.log().contains(a[0]) ? std::string()
                                                                  : "no log line contains \"" + engine::echo(a[0]) + "\"";
                                }});
AUTOMATION_COMMAND(expect_no_log, {"expect no-log", 1, 1, nullptr, [](Host& h, const Words& a) {
                                       return !h.log().contains(a[0]) ? std::string()
                                                                      : "a log line contains \"" + engine::echo(a[0]) + "\"";
                                   }});
AUTOMATION_COMMAND(expect_scene, {"expect scene", 1, 1, [](const Words& a) { return need_whole(a, 0, 0, 1000000); },
                                  [](Host& h, const Words& a) {
                                      double n;
                                      parse_number(a[0], n);
                                      const int want = static_cast<int>(n);
                                      return h.runtime().scene_index() == want
                                                 ? std::string()
                                                 : "the scene is " + std::to_string(h.runtime().scene_index()) +
                                                       ", not " + std::to_string(want);
                                  }});

}  // namespace
}  // namespace automation
