#pragma once
namespace CLI {
class App;
}

namespace automation {

class Host;

// Runs the app in a real window until it is closed. Returns the exit status.
int run_window(Host& host);

// The product tools (check-profile, screenshots) as subcommands.
void add_tool_commands(CLI::App& app);
// When a tool subcommand was given: runs it and returns its exit status; else -1.
int run_tool_command(CLI::App& app);

}  // namespace automation
