// Script line: which of the main controller's sixteen panels is visible.
#include "host/host.hpp"
#include "automation/script.hpp"
#include "screens/main_controller/main_controller.hpp"

namespace automation {
namespace {

int panel_number(const std::string& word) {
    if (word.size() < 2 || word[0] != 's') return 0;
    int n = 0;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (word[i] < '0' || word[i] > '9' || n > 16) return 0;
        n = n * 10 + (word[i] - '0');
    }
    return n >= 1 && n <= 16 ? n : 0;
}

std::string expect_panel(Host& host, const Words& a) {
    engine::Scene* scene = host.runtime().scene();
    MainController* mc = scene ? scene->find_component<MainController>() : nullptr;
    if (!mc) return "no MainController in the current scene";
    const engine::Ref<engine::Node>* panels[] = {&mc->s1,  &mc->s2,  &mc->s3,  &mc->s4,  &mc->s5,  &mc->s6,
                                                 &mc->s7,  &mc->s8,  &mc->s9,  &mc->s10, &mc->s11, &mc->s12,
                                                 &mc->s13, &mc->s14, &mc->s15, &mc->s16};
    std::string visible;
    for (int i = 0; i < 16; ++i) {
        engine::Node* n = panels[i]->node();
        if (n && n->active_in_hierarchy()) visible += (visible.empty() ? "s" : " s") + std::to_string(i + 1);
    }
    const std::string want = "s" + std::to_string(panel_number(a[0]));
    if (visible == want) return "";
    return "visible: " + (visible.empty() ? std::string("no panel") : visible) + ", not only " + want;
}

AUTOMATION_COMMAND(expect_panel, {"expect panel", 1, 1,
                                  [](const Words& a) {
                                      return panel_number(a[0]) ? std::string() : std::string("write s1 ... s16");
                                  },
                                  expect_panel});

}  // namespace
}  // namespace automation
