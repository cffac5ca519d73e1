#include "engine/scene.hpp"

#include "engine/changes.hpp"

namespace engine {

Scene::Scene(std::shared_ptr<Node> root, std::string file)
    : m_root(std::move(root)), m_file(std::move(file)) {
    m_root->set_scene(this);
}

Scene::~Scene() = default;

void Scene::set_right_to_left(bool rtl) {
    m_right_to_left = rtl;
    mark_visual_change();
}

Node* Scene::find(std::string_view path) {
    const auto slash = path.find('/');
    if (path.substr(0, slash) != m_root->name()) return nullptr;
    if (slash == std::string_view::npos) return m_root.get();
    return m_root->find(path.substr(slash + 1));
}

Node* Scene::find_by_name(std::string_view name) {
    for (Node* n : nodes())
        if (n->name() == name) return n;
    return nullptr;
}

std::vector<Node*> Scene::nodes() {
    std::vector<Node*> out;
    m_root->collect(out);
    return out;
}

}  // namespace engine
