#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/node.hpp"

namespace engine {

class Runtime;

// One loaded scene: a tree under a single root node.
class Scene {
public:
    explicit Scene(std::shared_ptr<Node> root, std::string file = {});
    ~Scene();
    Node& root() { return *m_root; }
    const std::string& file() const { return m_file; }
    // Absolute path from the root, root name included ("Canvas/s1/Title").
    Node* find(std::string_view path);
    // First node of that name in tree order.
    Node* find_by_name(std::string_view name);
    template <class T>
    T* find_component() {
        std::vector<Node*> all;
        m_root->collect(all);
        for (Node* n : all)
            if (auto* c = n->get_component<T>()) return c;
        return nullptr;
    }
    std::vector<Node*> nodes();  // tree order
    Runtime* runtime() const { return m_runtime; }
    // The horizontal layout of a right-to-left language: every node mirrors unless it opted out.
    bool right_to_left() const { return m_right_to_left; }
    void set_right_to_left(bool rtl);
    // What the design sets that this build no longer reads ("FILE: node 'P': key 'K': why"):
    // the scene loads, and the notes say what can be removed.
    const std::vector<std::string>& outdated() const { return m_outdated; }
    void add_outdated(std::string note) { m_outdated.push_back(std::move(note)); }

private:
    friend class Runtime;
    std::shared_ptr<Node> m_root;
    std::string m_file;
    Runtime* m_runtime = nullptr;
    bool m_right_to_left = false;
    std::vector<std::string> m_outdated;
};

}  // namespace engine
