#pragma once
// Script runs: one command a line. Exit 0 when every line held, 1 at the first that did not,
// 2 on a malformed line (checked before anything runs).
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace automation {

class Host;

using Words = std::vector<std::string>;

struct Command {
    std::string name;  // one or two words: "wait", "expect shown", "ad watch"
    int min_args = 0;
    int max_args = 0;
    // "" when the arguments are well formed, else why not.
    std::function<std::string(const Words& args)> validate;
    // "" when the line held, else why not.
    std::function<std::string(Host& host, const Words& args)> run;
};

bool add_command(Command command);

// Splits on blanks; double quotes group; '#' outside quotes starts a comment.
// Returns false (with `error`) on an unclosed quote.
bool split_words(const std::string& line, Words& out, std::string& error);

struct ScriptResult {
    int exit_code = 0;
    std::string message;  // "FILE:LINE: why" when not 0
};

ScriptResult run_script(Host& host, const std::string& path);
ScriptResult run_script_text(Host& host, const std::string& text, const std::string& name);
// Only reads the script: 0, or 2 with the first malformed line.
ScriptResult check_script_text(const std::string& text, const std::string& name);

// Helpers for commands.
bool parse_number(const std::string& s, double& out);
// Validator pieces: "" when args[index] is absent or a number (a whole one) from lo to hi.
std::string need_number(const Words& args, std::size_t index, double lo, double hi);
std::string need_whole(const Words& args, std::size_t index, long lo, long hi);
// A word as a message quotes it: a long one is cut, so one line cannot flood the output.
std::string quote_word(const std::string& word);

// Bounds of the numbers a script gives: a day of game time, canvas units for drags.
constexpr double kMaxScriptSeconds = 86400;
constexpr long kMaxScriptFrames = 86400L * 60;
constexpr double kMaxDragUnits = 100000;

}  // namespace automation

// Registers a command at static-init time, in the file that implements it.
#define AUTOMATION_COMMAND(id, ...) \
    [[maybe_unused]] static const bool automation_command_##id = ::automation::add_command(__VA_ARGS__)
