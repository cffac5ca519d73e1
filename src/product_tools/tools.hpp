#pragma once
// Subcommands of the program (product tools), each registered in the file that implements it.
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace automation {

struct Tool {
    std::string name;         // the subcommand word
    std::string description;  // one line for --help
    // Adds the tool's options to its subcommand (values kept by the tool's file).
    std::function<void(CLI::App& sub)> options;
    // Runs the tool; returns the exit status.
    std::function<int()> run;
};

bool add_tool(Tool tool);

// Adds --product DIR to `sub`: a product folder as new-product writes it (profile.json,
// strings.json, scenes/scenes.json, assets/). Added before the options of the four files, so
// that any of those given as well wins.
void add_product_option(CLI::App& sub, std::string& profile, std::string& scenes, std::string& strings,
                        std::string& assets);

}  // namespace automation

#define AUTOMATION_TOOL(id, ...) \
    [[maybe_unused]] static const bool automation_tool_##id = ::automation::add_tool(__VA_ARGS__)
