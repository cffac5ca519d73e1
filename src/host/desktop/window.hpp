#pragma once
#include <string>

namespace CLI {
class App;
}

namespace automation {

class Host;
struct Options;

// Runs the app in a real window until it is closed. Returns the exit status.
int run_window(Host& host);
// A start that failed, shown in a window until the user closes it (a scripted run: drawn once).
// Returns 2, the start failure's exit status.
int show_start_failure(const std::string& message, const Options& options);

// The product tools (check-profile, screenshots) as subcommands.
void add_tool_commands(CLI::App& app);
// When a tool subcommand was given: runs it and returns its exit status; else -1.
int run_tool_command(CLI::App& app);

}  // namespace automation
