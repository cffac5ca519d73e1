#include "engine/scene_loader.hpp"

#include "engine/echo.hpp"
#include "engine/scene_values.hpp"

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace engine {
namespace {

using nlohmann::json;
using namespace scene_reading;
namespace fs = std::filesystem;

// A scene is input: these bound what one load may build, so a hostile file ends in an error,
// not in a stack overflow or gigabytes of nodes. The bundled design is 6 deep, 337 nodes.
constexpr int kMaxDepth = 64;  // children and includes together
constexpr int kMaxNodes = 10000;

bool element_matches(Node& n, ValueKind k) {
    switch (k) {
        case ValueKind::Node: return true;
        case ValueKind::Image: return n.image() != nullptr;
        case ValueKind::Text: return n.text() != nullptr;
        case ValueKind::RawImage: return n.raw_image() != nullptr;
        case ValueKind::Button: return n.button() != nullptr;
        default: return false;
    }
}

bool is_reference(ValueKind k) {
    return k == ValueKind::Node || k == ValueKind::Image || k == ValueKind::Text ||
           k == ValueKind::RawImage || k == ValueKind::Button;
}

class Builder {
public:
    std::unique_ptr<Scene> build(const json& doc, const std::string& file, const std::string& dir) {
        const Where w{&file, "", ""};
        if (!doc.is_object()) w.fail("a scene file is a JSON object");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "root" && it.key() != "name") w.at(it.key()).fail("unknown key");
        const json* root = member(doc, "root");
        if (!root) w.at("root").fail("missing");
        auto root_node = build_node(*root, w, dir, 0, {}, {});
        m_scene = std::make_unique<Scene>(root_node, file);
        for (auto& f : m_fields) resolve_field(f);
        for (auto& b : m_bindings) resolve_binding(b);
        for (auto& note : m_outdated) m_scene->add_outdated(std::move(note));
        return std::move(m_scene);
    }

private:
    // Values point into the parsed documents, which live until the build ends.
    struct PendingField {
        Component* component;
        const FieldInfo* info;
        const json* value;
        Where where;
        std::string file_root;
    };
    struct PendingBinding {
        Node* button_node;
        std::size_t index;
        const json* entry;  // the binding as written in the file
        Where where;
        std::string file_root;
    };
    // The name and active state an include gives the root of the file it includes.
    struct Override {
        const json* name = nullptr;
        const json* active = nullptr;
    };

    // Each included file is read and parsed once per load, however often it is included.
    // Returns the map's entry, whose key outlives the build for errors to point at.
    const std::pair<const std::string, json>& included(const std::string& path) {
        auto it = m_includes.find(path);
        if (it == m_includes.end()) it = m_includes.emplace(path, parse_json(read_text(path), path)).first;
        return *it;
    }

    // `parent.node` is the parent's path; `file_root` the path of the node the current file
    // starts at ("" for this node itself): references written "./a/b" in a file resolve from
    // there, so an included file can be used under any name and in several places.
    std::shared_ptr<Node> build_node(const json& j, const Where& parent, const std::string& dir, int depth,
                                     std::string file_root, Override over) {
        if (depth > kMaxDepth) parent.fail("nested more than " + std::to_string(kMaxDepth) + " deep");
        if (!j.is_object()) parent.at("").fail("a node is a JSON object");
        if (const json* inc = member(j, "include")) {
            if (!inc->is_string()) parent.at("include").fail("not a file name");
            for (auto it = j.begin(); it != j.end(); ++it)
                if (it.key() != "include" && it.key() != "active" && it.key() != "name")
                    parent.at(it.key()).fail("an include takes only name and active");
            const fs::path inc_path = fs::path(dir) / inc->get<std::string>();
            const auto& [sub_file, sub] = included(inc_path.lexically_normal().string());
            if (!over.name) over.name = member(j, "name");
            if (!over.active) over.active = member(j, "active");
            return build_node(sub, {&sub_file, parent.node, "include"}, inc_path.parent_path().string(),
                              depth + 1, {}, over);
        }
        const json* name_v = over.name ? over.name : member(j, "name");
        if (!name_v || !name_v->is_string()) parent.at("name").fail("missing or not a text");
        const std::string name = name_v->get<std::string>();
        const Where w{parent.file, parent.node.empty() ? name : parent.node + "/" + name, ""};
        if (file_root.empty()) file_root = w.node;
        if (++m_node_count > kMaxNodes) w.at("name").fail("more than " + std::to_string(kMaxNodes) + " nodes in one scene");

        static const std::set<std::string> keys = {"name", "active", "pos", "size", "image",
                                                   "raw_image", "skin_model", "text", "button", "components",
                                                   "children", "mirror", "clip", "edge"};
        for (auto it = j.begin(); it != j.end(); ++it)
            if (!keys.count(it.key())) w.at(it.key()).fail("unknown key");
        auto node = std::make_shared<Node>(name);
        const json* active = over.active ? over.active : member(j, "active");
        if (active) node->set_active(read_bool(*active, w.at("active")));
        if (const json* v = member(j, "mirror")) node->set_mirrors(read_bool(*v, w.at("mirror")));
        if (const json* v = member(j, "clip")) node->set_clips(read_bool(*v, w.at("clip")));
        if (const json* v = member(j, "edge")) {
            // Which edge of a taller screen the node keeps to; the middle when not said.
            static const std::map<std::string, Edge> kEdges = {
                {"top", Edge::Top}, {"center", Edge::Center}, {"bottom", Edge::Bottom}};
            const auto it = v->is_string() ? kEdges.find(v->get<std::string>()) : kEdges.end();
            if (it == kEdges.end()) w.at("edge").fail("top, center or bottom");
            node->set_edge(it->second);
        }
        if (const json* v = member(j, "pos")) node->set_position(read_pair(*v, w.at("pos")));
        if (const json* v = member(j, "size")) node->set_size(read_pair(*v, w.at("size")));
        if (const json* v = member(j, "image")) read_image(*v, node->add_image(), w.at("image"));
        if (const json* v = member(j, "raw_image")) read_raw_image(*v, node->add_raw_image(), w.at("raw_image"));
        if (const json* v = member(j, "skin_model"))
            read_skin_model(*v, node->add_skin_model(), w.at("skin_model"));
        if (const json* v = member(j, "text")) read_text_element(*v, node->add_text(), w.at("text"));
        if (const json* v = member(j, "button")) read_button(*v, *node, w.at("button"), file_root);
        if (const json* v = member(j, "components")) {
            if (!v->is_array()) w.at("components").fail("not a list");
            for (std::size_t i = 0; i < v->size(); ++i)
                add_component(*node, (*v)[i], w.at("components[" + std::to_string(i) + "]"), file_root);
        }
        if (const json* v = member(j, "children")) {
            if (!v->is_array()) w.at("children").fail("not a list");
            for (const auto& c : *v) {
                auto child = build_node(c, w.at("children"), dir, depth + 1, file_root, {});
                for (auto& existing : node->children())
                    if (existing->name() == child->name())
                        Where{w.file, w.node + "/" + child->name(), "name"}.fail("two children of one name");
                node->add_child(child);
            }
        }
        return node;
    }

    void read_button(const json& b, Node& node, const Where& w, const std::string& file_root) {
        auto& button = node.add_button();
        if (!b.is_object()) w.fail("not an object");
        for (auto it = b.begin(); it != b.end(); ++it)
            if (it.key() != "on_click" && it.key() != "interactable") w.at("button." + it.key()).fail("unknown key");
        if (const json* v = member(b, "interactable")) button.set_interactable(read_bool(*v, w.at("button.interactable")));
        if (const json* v = member(b, "on_click")) {
            if (!v->is_array()) w.at("button.on_click").fail("not a list");
            for (std::size_t i = 0; i < v->size(); ++i) {
                button.bindings.emplace_back();
                m_bindings.push_back(
                    {&node, i, &(*v)[i], w.at("button.on_click[" + std::to_string(i) + "]"), file_root});
            }
        }
    }

    // `w.key` is "components[i]".
    void add_component(Node& node, const json& j, const Where& w, const std::string& file_root) {
        const json* type_v = j.is_object() ? member(j, "type") : nullptr;
        if (!type_v || !type_v->is_string()) w.at(w.key + ".type").fail("missing");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "type" && it.key() != "fields") w.at(w.key + "." + it.key()).fail("unknown key");
        const std::string type = type_v->get<std::string>();
        const TypeInfo* info = Registry::instance().find(type);
        if (!info) w.at(w.key + ".type").fail("unknown component type '" + type + "'");
        static const json kNoFields = json::object();
        const json* fields = member(j, "fields");
        if (!fields) fields = &kNoFields;
        if (!fields->is_object()) w.at(w.key + ".fields").fail("not an object");
        auto c = info->make();
        Component* comp = c.get();
        node.attach(std::move(c));
        for (auto it = fields->begin(); it != fields->end(); ++it) {
            if (info->field(it.key())) continue;
            const Where at = w.at(type + "." + it.key());
            const auto old = info->retired.find(it.key());
            if (old == info->retired.end()) at.fail("unknown field of " + type);
            m_outdated.push_back(SceneError(*at.file, at.node, at.key,
                                            "outdated field, ignored: " + old->second + "; it can be removed")
                                     .what());
        }
        for (const auto& f : info->fields) {
            const Where at = w.at(type + "." + f.name);
            const json* v = member(*fields, f.name.c_str());
            if (!v) {
                if (!f.optional) at.fail("missing required field");
                continue;
            }
            m_fields.push_back({comp, &f, v, at, file_root});
        }
    }

    Node* resolve_path(const json& v, const Where& w) {
        if (!v.is_string()) w.fail("a node path is a text");
        std::string wanted = v.get<std::string>();
        if (wanted == ".") wanted = m_file_root;
        else if (wanted.rfind("./", 0) == 0) wanted = m_file_root + wanted.substr(1);
        Node* n = m_scene->find(wanted);
        if (!n) w.fail("no node at path '" + wanted + "'");
        return n;
    }

    Value to_value(ValueKind kind, const json& v, const Where& w) {
        switch (kind) {
            case ValueKind::Int:
                if (!v.is_number_integer()) w.fail("not a whole number");
                return read_whole(v, w, INT_MIN, INT_MAX);
            case ValueKind::Float: return read_number(v, w, FLT_MAX);
            case ValueKind::String: return read_string(v, w);
            case ValueKind::Bool: return read_bool(v, w);
            case ValueKind::None: return std::monostate{};
            default: {
                Node* n = resolve_path(v, w);
                if (!element_matches(*n, kind)) w.fail("node '" + n->path() + "' has no " + to_string(kind));
                return n;
            }
        }
    }

    void resolve_field(PendingField& f) {
        m_file_root = f.file_root;
        const json& v = *f.value;
        if (is_reference(f.info->kind) && (v.is_null() || v == "")) {
            if (!f.info->optional) f.where.fail("required slot is empty");
            return;
        }
        f.info->set(*f.component, to_value(f.info->kind, v, f.where));
    }

    Component* find_target(const std::string& type, const json* target_path, const Where& w) {
        if (target_path) {
            const Where at = w.at(w.key + ".target");
            Node* tn = resolve_path(*target_path, at);
            Component* target = nullptr;
            for (auto& c : tn->components())
                if (c->type_name() == type) target = c.get();
            if (!target) at.fail("node has no " + type);
            return target;
        }
        for (Node* n : m_scene->nodes())
            for (auto& c : n->components())
                if (c->type_name() == type) return c.get();
        w.at(w.key + ".call").fail("no " + type + " in the scene");
    }

    void resolve_binding(PendingBinding& b) {
        m_file_root = b.file_root;
        const json& s = *b.entry;
        const Where& w = b.where;
        const Where call_w = w.at(w.key + ".call");
        const json* call_v = s.is_object() ? member(s, "call") : nullptr;
        if (!call_v || !call_v->is_string()) call_w.fail("missing");
        for (auto it = s.begin(); it != s.end(); ++it)
            if (it.key() != "call" && it.key() != "target" && it.key() != "arg")
                w.at(w.key + "." + it.key()).fail("unknown key");
        const std::string call = call_v->get<std::string>();
        const auto dot = call.find('.');
        if (dot == std::string::npos) call_w.fail("write Type.Operation");
        const std::string type = call.substr(0, dot), op = call.substr(dot + 1);
        const TypeInfo* info = Registry::instance().find(type);
        if (!info) call_w.fail("unknown component type '" + type + "'");
        const OperationInfo* oi = info->operation(op);
        if (!oi) call_w.fail("unknown operation '" + call + "'");
        Component* target = find_target(type, member(s, "target"), w);
        Value arg;
        std::string arg_text;
        const json* arg_v = member(s, "arg");
        const Where arg_w = w.at(w.key + ".arg");
        if (oi->argument == ValueKind::None) {
            if (arg_v) arg_w.fail(call + " takes no argument");
        } else {
            if (!arg_v) arg_w.fail(call + " needs an argument");
            arg = to_value(oi->argument, *arg_v, arg_w);
            arg_text = arg_v->is_string() ? arg_v->get<std::string>() : arg_v->dump();
        }
        Binding& binding = b.button_node->button()->bindings[b.index];
        binding.type = type;
        binding.operation = op;
        binding.argument = arg_text;
        binding.target_path = target->node()->path();
        std::weak_ptr<Node> target_node = target->node()->weak_from_this();
        std::weak_ptr<Node> arg_node;
        if (auto* n = std::get_if<Node*>(&arg)) arg_node = (*n)->weak_from_this();
        const bool node_arg = std::holds_alternative<Node*>(arg);
        binding.invoke = [target_node, target, oi, arg, arg_node, node_arg] {
            if (target_node.expired()) return;
            Value v = arg;
            if (node_arg) v = arg_node.lock().get();
            oi->call(*target, v);
        };
    }

    std::unique_ptr<Scene> m_scene;
    std::vector<PendingField> m_fields;
    std::vector<PendingBinding> m_bindings;
    std::map<std::string, json> m_includes;  // included file -> its document
    int m_node_count = 0;
    std::vector<std::string> m_outdated;  // notes on fields this build no longer reads
    std::string m_file_root;  // of the field or binding being resolved
};

}  // namespace

// File, node and key names come from the scene files, and so does much of `why`: each is quoted
// as a short printable excerpt, so a name of kilobytes or with a terminal's escape codes (or a
// NUL, which would end the line) reaches the log as one short, readable line.
SceneError::SceneError(const std::string& f, const std::string& p, const std::string& k,
                       const std::string& why)
    : std::runtime_error(echo(f, 160) +
                         (p.empty() && k.empty() ? "" : ": node '" + echo(p, 160) + "': key '" + echo(k, 80) + "'") +
                         ": " + echo(why, 240)),
      file(f), node_path(p), key(k) {}

std::unique_ptr<Scene> SceneLoader::load_file(const std::string& path) {
    const fs::path p(path);
    return load_text(read_text(path), path, p.parent_path().string());
}

std::unique_ptr<Scene> SceneLoader::load_text(const std::string& text, const std::string& name,
                                              const std::string& include_dir) {
    const json doc = parse_json(text, name);
    return Builder().build(doc, name, include_dir.empty() ? "." : include_dir);
}

std::vector<std::string> SceneLoader::load_scene_list(const std::string& path) {
    const json doc = parse_json(read_text(path), path);
    const Where w{&path, "", "scenes"};
    const json* scenes = doc.is_object() ? member(doc, "scenes") : nullptr;
    if (!scenes || !scenes->is_array()) w.fail("missing or not a list");
    std::vector<std::string> out;
    const fs::path dir = fs::path(path).parent_path();
    for (std::size_t i = 0; i < scenes->size(); ++i)
        out.push_back((dir / read_string((*scenes)[i], w.at("scenes[" + std::to_string(i) + "]"))).lexically_normal().string());
    return out;
}

bool SceneLoader::parse_scene_color(const std::string& text, Color& out) {
    if (text.size() == 9 && text[0] == '#') {
        auto rgb = parse_color(text.substr(0, 7));
        auto alpha = parse_color("#" + text.substr(7, 2) + "0000");
        if (!rgb || !alpha) return false;
        out = *rgb;
        out.a = alpha->r;
        return true;
    }
    auto c = parse_color(text);
    if (!c) return false;
    out = *c;
    return true;
}

}  // namespace engine
