#include "engine/scene_loader.hpp"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/runtime.hpp"

namespace engine {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SceneError(path, "", "", "cannot read the file");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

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
        if (!doc.is_object()) throw SceneError(file, "", "", "a scene file is a JSON object");
        for (auto& [k, v] : doc.items())
            if (k != "root" && k != "name") throw SceneError(file, "", k, "unknown key");
        if (!doc.contains("root")) throw SceneError(file, "", "root", "missing");
        auto root = build_node(doc["root"], file, dir, "");
        m_scene = std::make_unique<Scene>(root, file);
        for (auto& f : m_fields) resolve_field(f);
        for (auto& b : m_bindings) resolve_binding(b);
        return std::move(m_scene);
    }

private:
    struct PendingField {
        Component* component;
        const FieldInfo* info;
        json value;
        std::string file, node_path, key, file_root;
    };
    struct PendingBinding {
        Node* button_node;
        std::size_t index;
        json spec;
        std::string file, node_path, key, file_root;
    };

    // `file_root` is the path of the node the current file starts at ("" for this node itself):
    // references written "./a/b" in a file resolve from there, so an included file can be
    // used under any name and in several places.
    std::shared_ptr<Node> build_node(const json& j, const std::string& file, const std::string& dir,
                                     const std::string& parent_path, int depth = 0,
                                     std::string file_root = {}) {
        if (depth > 64) throw SceneError(file, parent_path, "include", "nested too deeply");
        if (!j.is_object()) throw SceneError(file, parent_path, "", "a node is a JSON object");
        if (j.contains("include")) {
            if (!j["include"].is_string()) throw SceneError(file, parent_path, "include", "not a file name");
            for (auto& [k, v] : j.items())
                if (k != "include" && k != "active" && k != "name")
                    throw SceneError(file, parent_path, k, "an include takes only name and active");
            const fs::path inc = fs::path(dir) / j["include"].get<std::string>();
            const std::string inc_file = inc.lexically_normal().string();
            json sub;
            try {
                sub = json::parse(read_text(inc_file));
            } catch (const json::parse_error& e) {
                throw SceneError(inc_file, parent_path, "", std::string("bad JSON: ") + e.what());
            }
            if (j.contains("name")) sub["name"] = j["name"];
            if (j.contains("active")) sub["active"] = j["active"];
            return build_node(sub, inc_file, inc.parent_path().string(), parent_path, depth + 1);
        }
        static const std::set<std::string> keys = {"name", "active", "pos", "size", "image",
                                                   "raw_image", "text", "button", "components",
                                                   "children", "mirror"};
        if (!j.contains("name") || !j["name"].is_string())
            throw SceneError(file, parent_path, "name", "missing or not a text");
        const std::string name = j["name"];
        const std::string path = parent_path.empty() ? name : parent_path + "/" + name;
        if (file_root.empty()) file_root = path;
        for (auto& [k, v] : j.items())
            if (!keys.count(k)) throw SceneError(file, path, k, "unknown key");
        auto node = std::make_shared<Node>(name);
        try {
            if (j.contains("active")) node->set_active(j["active"].get<bool>());
            if (j.contains("mirror")) node->set_mirrors(j["mirror"].get<bool>());
            if (j.contains("pos")) node->set_position({j["pos"].at(0).get<float>(), j["pos"].at(1).get<float>()});
            if (j.contains("size")) node->set_size({j["size"].at(0).get<float>(), j["size"].at(1).get<float>()});
        } catch (const json::exception& e) {
            throw SceneError(file, path, "active/pos/size", e.what());
        }
        if (j.contains("image")) read_image(j["image"], node->add_image(), file, path);
        if (j.contains("raw_image")) read_raw(j["raw_image"], node->add_raw_image(), file, path);
        if (j.contains("text")) read_text_el(j["text"], node->add_text(), file, path);
        if (j.contains("button")) {
            const json& b = j["button"];
            auto& button = node->add_button();
            if (!b.is_object()) throw SceneError(file, path, "button", "not an object");
            for (auto& [k, v] : b.items())
                if (k != "on_click" && k != "interactable") throw SceneError(file, path, "button." + k, "unknown key");
            if (b.contains("interactable")) button.set_interactable(b["interactable"].get<bool>());
            if (b.contains("on_click")) {
                if (!b["on_click"].is_array()) throw SceneError(file, path, "button.on_click", "not a list");
                for (std::size_t i = 0; i < b["on_click"].size(); ++i) {
                    button.bindings.emplace_back();
                    m_bindings.push_back({node.get(), i, b["on_click"][i], file, path,
                                          "button.on_click[" + std::to_string(i) + "]", file_root});
                }
            }
        }
        if (j.contains("components")) {
            if (!j["components"].is_array()) throw SceneError(file, path, "components", "not a list");
            for (std::size_t i = 0; i < j["components"].size(); ++i)
                add_component(*node, j["components"][i], file, path, i, file_root);
        }
        if (j.contains("children")) {
            if (!j["children"].is_array()) throw SceneError(file, path, "children", "not a list");
            for (const auto& c : j["children"]) {
                auto child = build_node(c, file, dir, path, depth, file_root);
                for (auto& existing : node->children())
                    if (existing->name() == child->name())
                        throw SceneError(file, path + "/" + child->name(), "name", "two children of one name");
                node->add_child(child);
            }
        }
        return node;
    }

    static Color color_of(const json& v, const std::string& file, const std::string& path,
                          const std::string& key) {
        Color c;
        if (!v.is_string() || !SceneLoader::parse_scene_color(v.get<std::string>(), c))
            throw SceneError(file, path, key, "not a colour (#RRGGBB or #RRGGBBAA)");
        return c;
    }

    void read_image(const json& j, Image& img, const std::string& file, const std::string& path) {
        if (!j.is_object()) throw SceneError(file, path, "image", "not an object");
        for (auto& [k, v] : j.items()) {
            const std::string key = "image." + k;
            try {
                if (k == "color") img.set_color(color_of(v, file, path, key));
                else if (k == "sprite") img.set_sprite(v.get<std::string>());
                else if (k == "fill") img.set_fill_amount(v.get<float>());
                else if (k == "filled") img.set_filled(v.get<bool>());
                else if (k == "radius") img.set_radius(v.get<float>());
                else if (k == "keep_aspect") img.set_keep_aspect(v.get<bool>());
                else if (k == "raycast") img.raycast = v.get<bool>();
                else if (k == "flip_in_rtl") img.flip_in_rtl = v.get<bool>();
                else throw SceneError(file, path, key, "unknown key");
            } catch (const json::exception& e) {
                throw SceneError(file, path, key, e.what());
            }
        }
    }

    void read_raw(const json& j, RawImage& img, const std::string& file, const std::string& path) {
        if (!j.is_object()) throw SceneError(file, path, "raw_image", "not an object");
        for (auto& [k, v] : j.items()) {
            const std::string key = "raw_image." + k;
            try {
                if (k == "texture") img.set_texture(v.get<std::string>());
                else if (k == "color") img.set_color(color_of(v, file, path, key));
                else if (k == "raycast") img.raycast = v.get<bool>();
                else throw SceneError(file, path, key, "unknown key");
            } catch (const json::exception& e) {
                throw SceneError(file, path, key, e.what());
            }
        }
    }

    void read_text_el(const json& j, Text& t, const std::string& file, const std::string& path) {
        if (!j.is_object()) throw SceneError(file, path, "text", "not an object");
        for (auto& [k, v] : j.items()) {
            const std::string key = "text." + k;
            try {
                if (k == "text") t.set_text(v.get<std::string>());
                else if (k == "key") t.set_key(v.get<std::string>());
                else if (k == "color") t.set_color(color_of(v, file, path, key));
                else if (k == "size") t.set_font_size(v.get<int>());
                else if (k == "wrap") t.set_wrap(v.get<bool>());
                else if (k == "bold") t.set_bold(v.get<bool>());
                else if (k == "raycast") t.raycast = v.get<bool>();
                else if (k == "align") {
                    const auto a = v.get<std::string>();
                    if (a == "left") t.set_align(Align::Left);
                    else if (a == "center") t.set_align(Align::Center);
                    else if (a == "right") t.set_align(Align::Right);
                    else throw SceneError(file, path, key, "left, center or right");
                } else throw SceneError(file, path, key, "unknown key");
            } catch (const json::exception& e) {
                throw SceneError(file, path, key, e.what());
            }
        }
    }

    void add_component(Node& node, const json& j, const std::string& file, const std::string& path,
                       std::size_t index, const std::string& file_root) {
        const std::string base = "components[" + std::to_string(index) + "]";
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string())
            throw SceneError(file, path, base + ".type", "missing");
        for (auto& [k, v] : j.items())
            if (k != "type" && k != "fields") throw SceneError(file, path, base + "." + k, "unknown key");
        const std::string type = j["type"];
        const TypeInfo* info = Registry::instance().find(type);
        if (!info) throw SceneError(file, path, base + ".type", "unknown component type '" + type + "'");
        auto c = info->make();
        Component* comp = c.get();
        node.attach(std::move(c));
        const json fields = j.value("fields", json::object());
        if (!fields.is_object()) throw SceneError(file, path, base + ".fields", "not an object");
        for (auto& [k, v] : fields.items())
            if (!info->field(k))
                throw SceneError(file, path, type + "." + k, "unknown field of " + type);
        for (const auto& f : info->fields) {
            const std::string key = type + "." + f.name;
            if (!fields.contains(f.name)) {
                if (!f.optional) throw SceneError(file, path, key, "missing required field");
                continue;
            }
            m_fields.push_back({comp, &f, fields[f.name], file, path, key, file_root});
        }
    }

    Node* resolve_path(const json& v, const std::string& file, const std::string& path,
                       const std::string& key) {
        if (!v.is_string()) throw SceneError(file, path, key, "a node path is a text");
        std::string wanted = v.get<std::string>();
        if (wanted == ".") wanted = m_file_root;
        else if (wanted.rfind("./", 0) == 0) wanted = m_file_root + wanted.substr(1);
        Node* n = m_scene->find(wanted);
        if (!n) throw SceneError(file, path, key, "no node at path '" + wanted + "'");
        return n;
    }

    Value to_value(ValueKind kind, const json& v, const std::string& file, const std::string& path,
                   const std::string& key) {
        switch (kind) {
            case ValueKind::Int:
                if (!v.is_number_integer()) throw SceneError(file, path, key, "not a whole number");
                return v.get<long long>();
            case ValueKind::Float:
                if (!v.is_number()) throw SceneError(file, path, key, "not a number");
                return v.get<double>();
            case ValueKind::String:
                if (!v.is_string()) throw SceneError(file, path, key, "not a text");
                return v.get<std::string>();
            case ValueKind::Bool:
                if (!v.is_boolean()) throw SceneError(file, path, key, "not true or false");
                return v.get<bool>();
            case ValueKind::None: return std::monostate{};
            default: {
                Node* n = resolve_path(v, file, path, key);
                if (!element_matches(*n, kind))
                    throw SceneError(file, path, key,
                                     "node '" + n->path() + "' has no " + to_string(kind));
                return n;
            }
        }
    }

    void resolve_field(PendingField& f) {
        m_file_root = f.file_root;
        if (is_reference(f.info->kind) && (f.value.is_null() || f.value == "")) {
            if (!f.info->optional) throw SceneError(f.file, f.node_path, f.key, "required slot is empty");
            return;
        }
        f.info->set(*f.component, to_value(f.info->kind, f.value, f.file, f.node_path, f.key));
    }

    void resolve_binding(PendingBinding& b) {
        m_file_root = b.file_root;
        const json& s = b.spec;
        if (!s.is_object() || !s.contains("call") || !s["call"].is_string())
            throw SceneError(b.file, b.node_path, b.key + ".call", "missing");
        for (auto& [k, v] : s.items())
            if (k != "call" && k != "target" && k != "arg")
                throw SceneError(b.file, b.node_path, b.key + "." + k, "unknown key");
        const std::string call = s["call"];
        const auto dot = call.find('.');
        if (dot == std::string::npos)
            throw SceneError(b.file, b.node_path, b.key + ".call", "write Type.Operation");
        const std::string type = call.substr(0, dot), op = call.substr(dot + 1);
        const TypeInfo* info = Registry::instance().find(type);
        if (!info) throw SceneError(b.file, b.node_path, b.key + ".call", "unknown component type '" + type + "'");
        const OperationInfo* oi = info->operation(op);
        if (!oi) throw SceneError(b.file, b.node_path, b.key + ".call", "unknown operation '" + call + "'");
        Component* target = nullptr;
        if (s.contains("target")) {
            Node* tn = resolve_path(s["target"], b.file, b.node_path, b.key + ".target");
            for (auto& c : tn->components())
                if (c->type_name() == type) target = c.get();
            if (!target) throw SceneError(b.file, b.node_path, b.key + ".target", "node has no " + type);
        } else {
            for (Node* n : m_scene->nodes()) {
                for (auto& c : n->components())
                    if (c->type_name() == type) {
                        target = c.get();
                        break;
                    }
                if (target) break;
            }
            if (!target) throw SceneError(b.file, b.node_path, b.key + ".call", "no " + type + " in the scene");
        }
        Value arg;
        std::string arg_text;
        if (oi->argument == ValueKind::None) {
            if (s.contains("arg")) throw SceneError(b.file, b.node_path, b.key + ".arg", call + " takes no argument");
        } else {
            if (!s.contains("arg")) throw SceneError(b.file, b.node_path, b.key + ".arg", call + " needs an argument");
            arg = to_value(oi->argument, s["arg"], b.file, b.node_path, b.key + ".arg");
            arg_text = s["arg"].is_string() ? s["arg"].get<std::string>() : s["arg"].dump();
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
        const OperationInfo* opinfo = oi;
        binding.invoke = [target_node, target, opinfo, arg, arg_node, node_arg] {
            if (target_node.expired()) return;
            Value v = arg;
            if (node_arg) v = arg_node.lock().get();
            opinfo->call(*target, v);
        };
    }

    std::unique_ptr<Scene> m_scene;
    std::vector<PendingField> m_fields;
    std::vector<PendingBinding> m_bindings;
    std::string m_file_root;  // of the field or binding being resolved
};

}  // namespace

SceneError::SceneError(const std::string& f, const std::string& p, const std::string& k,
                       const std::string& why)
    : std::runtime_error(f + ": node '" + p + "': key '" + k + "': " + why), file(f), node_path(p), key(k) {}

std::unique_ptr<Scene> SceneLoader::load_file(const std::string& path) {
    const fs::path p(path);
    return load_text(read_text(path), path, p.parent_path().string());
}

std::unique_ptr<Scene> SceneLoader::load_text(const std::string& text, const std::string& name,
                                              const std::string& include_dir) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw SceneError(name, "", "", std::string("bad JSON: ") + e.what());
    }
    return Builder().build(doc, name, include_dir.empty() ? "." : include_dir);
}

std::vector<std::string> SceneLoader::load_scene_list(const std::string& path) {
    json doc;
    try {
        doc = json::parse(read_text(path));
    } catch (const json::parse_error& e) {
        throw SceneError(path, "", "", std::string("bad JSON: ") + e.what());
    }
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array())
        throw SceneError(path, "", "scenes", "missing or not a list");
    std::vector<std::string> out;
    const fs::path dir = fs::path(path).parent_path();
    for (std::size_t i = 0; i < doc["scenes"].size(); ++i) {
        const auto& v = doc["scenes"][i];
        if (!v.is_string()) throw SceneError(path, "", "scenes[" + std::to_string(i) + "]", "not a file name");
        out.push_back((dir / v.get<std::string>()).lexically_normal().string());
    }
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

void invoke_operation(Component& target, const std::string& operation, const std::string& argument) {
    const TypeInfo* info = Registry::instance().find(target.type_name());
    if (!info) throw std::invalid_argument("component has no registered type");
    const OperationInfo* op = info->operation(operation);
    if (!op) throw std::invalid_argument("unknown operation " + target.type_name() + "." + operation);
    Value v;
    switch (op->argument) {
        case ValueKind::None:
            if (!argument.empty()) throw std::invalid_argument(operation + " takes no argument");
            break;
        case ValueKind::Int: v = static_cast<long long>(std::stoll(argument)); break;
        case ValueKind::Float: v = std::stod(argument); break;
        case ValueKind::String: v = argument; break;
        default: {
            Scene* scene = Runtime::current().scene();
            Node* n = scene ? scene->find(argument) : nullptr;
            if (!n && scene) n = scene->find_by_name(argument);
            if (!n) throw std::invalid_argument("no node '" + argument + "'");
            v = n;
        }
    }
    op->call(target, v);
}

}  // namespace engine
