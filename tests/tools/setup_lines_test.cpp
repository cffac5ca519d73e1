// What a user without root sees from each command on a machine that lacks packages: one line,
// naming every package the command needs at once, with the command a root shell runs (no
// sudo, which a minimal system lacks). Stand-ins say every package is missing and the user is
// not root; apt-get must not run at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using testing_support::TempHome;

void write_tool(const TempHome& home, const std::string& name, const std::string& body) {
    const auto p = home.write("bin/" + name, "#!/usr/bin/env bash\n" + body);
    fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
}

TEST(SetupLines, EachCommandSaysInOneLineEverythingARootShellInstalls) {
    struct Case {
        const char* command;
        std::vector<std::string> args;
        std::vector<std::string> packages;  // among those named
    };
    const Case cases[] = {
        {"scripts/fuzz", {}, {"clang-16", "libclang-rt-16-dev", "g++", "libsdl2-dev"}},
        {"scripts/web", {}, {"emscripten", "python3", "dpkg-dev", "g++", "libsdl2-dev"}},
        {"scripts/test", {"web"}, {"emscripten", "chromium", "nodejs", "lintian", "g++"}},
        {"scripts/test", {}, {"nodejs", "lintian", "g++"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + (c.args.empty() ? "" : " " + c.args[0]));
        TempHome home;
        write_tool(home, "dpkg-query", "exit 1\n");
        write_tool(home, "id", "if [ \"${1:-}\" = -u ]; then echo 1000; else exec /usr/bin/id \"$@\"; fi\n");
        write_tool(home, "apt-get", "echo 'apt-get ran' >&2; exit 99\n");
        const std::string path = (home.path() / "bin").string() + ":" + std::getenv("PATH");
        const auto r = testing_support::run_program(std::string(PACKDECK_SOURCE_DIR) + "/" + c.command, home, c.args,
                                                    {"PATH=" + path});
        EXPECT_EQ(r.exit_code, 1) << r.output;
        ASSERT_FALSE(r.output.empty()) << "no word at all";
        EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << "more than one line:\n" << r.output;
        EXPECT_NE(r.output.find("in a root shell"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find(": apt-get update && apt-get install -y --no-install-recommends "), std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("sudo"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("apt-get ran"), std::string::npos) << r.output;
        const std::string words = " " + r.output.substr(0, r.output.find('\n')) + " ";
        for (const auto& p : c.packages) EXPECT_NE(words.find(" " + p + " "), std::string::npos) << p << ": " << r.output;
    }
}

}  // namespace
