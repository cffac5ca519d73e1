#include "automation/script.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/host.hpp"
#include "engine/echo.hpp"

namespace automation {
namespace {

std::map<std::string, Command>& commands() {
    static std::map<std::string, Command> c;
    return c;
}

struct Line {
    int number;
    const Command* command;
    Words args;
};

}  // namespace

bool add_command(Command command) {
    std::string name = command.name;
    commands()[name] = std::move(command);
    return true;
}

bool split_words(const std::string& line, Words& out, std::string& error) {
    out.clear();
    std::string cur;
    bool in_word = false, quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"') quoted = false;
            else cur += c;
            continue;
        }
        if (c == '#') break;
        if (c == '"') {
            quoted = true;
            in_word = true;
            continue;
        }
        if (c == ' ' || c == '\t' || c == '\r') {
            if (in_word) out.push_back(cur);
            cur.clear();
            in_word = false;
            continue;
        }
        cur += c;
        in_word = true;
    }
    if (quoted) {
        error = "unclosed quote";
        return false;
    }
    if (in_word) out.push_back(cur);
    return true;
}

bool parse_number(const std::string& s, double& out) {
    if (s.empty()) return false;
    std::size_t used = 0;
    try {
        out = std::stod(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size() && std::isfinite(out);
}

std::string quote_word(const std::string& word) { return "'" + engine::echo(word) + "'"; }

namespace {

std::string number_text(double d) {
    std::ostringstream out;
    out << d;
    return out.str();
}

}  // namespace

std::string need_number(const Words& args, std::size_t index, double lo, double hi) {
    double d;
    if (index >= args.size()) return "";
    if (!parse_number(args[index], d) || d < lo || d > hi)
        return quote_word(args[index]) + " is not a number from " + number_text(lo) + " to " + number_text(hi);
    return "";
}

std::string need_whole(const Words& args, std::size_t index, long lo, long hi) {
    double d;
    if (index >= args.size()) return "";
    if (!parse_number(args[index], d) || d != std::floor(d) || d < static_cast<double>(lo) || d > static_cast<double>(hi))
        return quote_word(args[index]) + " is not a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return "";
}

namespace {

// Reads every line before anything runs: a malformed one is exit 2 with its FILE:LINE.
ScriptResult parse_script(const std::string& text, const std::string& name, std::vector<Line>& lines) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        Words words;
        std::string error;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (!split_words(raw, words, error)) return {2, where + error};
        if (words.empty()) continue;
        const Command* cmd = nullptr;
        std::size_t used = 0;
        if (words.size() >= 2) {
            auto it = commands().find(words[0] + " " + words[1]);
            if (it != commands().end()) cmd = &it->second, used = 2;
        }
        if (!cmd) {
            auto it = commands().find(words[0]);
            if (it != commands().end()) cmd = &it->second, used = 1;
        }
        if (!cmd) return {2, where + "unknown command " + quote_word(words[0] + (words.size() > 1 ? " " + words[1] : ""))};
        Words args(words.begin() + static_cast<long>(used), words.end());
        const int n = static_cast<int>(args.size());
        if (n < cmd->min_args || n > cmd->max_args)
            return {2, where + cmd->name + " takes " + std::to_string(cmd->min_args) +
                           (cmd->max_args != cmd->min_args ? " to " + std::to_string(cmd->max_args) : "") +
                           " argument(s), not " + std::to_string(n)};
        if (cmd->validate) {
            const std::string why = cmd->validate(args);
            if (!why.empty()) return {2, where + cmd->name + ": " + why};
        }
        lines.push_back({number, cmd, std::move(args)});
    }
    return {0, ""};
}

}  // namespace

ScriptResult check_script_text(const std::string& text, const std::string& name) {
    std::vector<Line> lines;
    return parse_script(text, name, lines);
}

ScriptResult run_script_text(Host& host, const std::string& text, const std::string& name) {
    std::vector<Line> lines;
    if (auto parsed = parse_script(text, name, lines); parsed.exit_code != 0) return parsed;
    for (const auto& line : lines) {
        std::string why;
        try {
            why = line.command->run(host, line.args);
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!why.empty()) return {1, name + ":" + std::to_string(line.number) + ": " + why};
    }
    return {0, ""};
}

ScriptResult run_script(Host& host, const std::string& path) {
    std::error_code ec;
    // A folder opens as a stream that reads nothing, which would pass as an empty script.
    if (!std::filesystem::is_regular_file(path, ec)) return {2, path + ": cannot read the script (not a file)"};
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    if (!in || (!(ss << in.rdbuf()) && in.peek() != std::ifstream::traits_type::eof()))
        return {2, path + ": cannot read the script"};
    return run_script_text(host, ss.str(), path);
}

}  // namespace automation
