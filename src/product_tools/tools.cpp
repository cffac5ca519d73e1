#include "product_tools/tools.hpp"

#include <CLI/CLI.hpp>
#include <map>

#include "host/bundled_product.hpp"
#include "host/desktop/window.hpp"

namespace automation {
namespace {

struct Registered {
    Tool tool;
    CLI::App* sub = nullptr;
};

std::map<std::string, Registered>& tools() {
    static std::map<std::string, Registered> t;
    return t;
}

}  // namespace

bool add_tool(Tool tool) {
    std::string name = tool.name;
    tools()[name] = {std::move(tool), nullptr};
    return true;
}

void add_product_option(CLI::App& sub, std::string& profile, std::string& scenes, std::string& strings,
                        std::string& assets) {
    sub.add_option_function<std::string>(
           "--product",
           [&](const std::string& dir) {
               const ProductPaths p = product_paths(dir);
               profile = p.profile;
               scenes = p.scenes;
               strings = p.strings;
               assets = p.assets;
           },
           "a product folder as new-product writes it, for the four below")
        ->check(CLI::ExistingDirectory);
}

void add_tool_commands(CLI::App& app) {
    for (auto& [name, r] : tools()) {
        r.sub = app.add_subcommand(name, r.tool.description);
        if (r.tool.options) r.tool.options(*r.sub);
    }
}

int run_tool_command(CLI::App&) {
    for (auto& [name, r] : tools())
        if (r.sub && r.sub->parsed()) return r.tool.run();
    return -1;
}

}  // namespace automation
