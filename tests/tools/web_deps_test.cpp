// The web libraries' build script, run against stand-ins of apt, dpkg-source, emscripten and CMake
// that take a moment for each step: builds sharing one cache, and one killed midway.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>

#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::TempHome;

// Each stand-in does what the script needs of the real tool: makes the files it is asked for.
void write_tools(const TempHome& home) {
    const auto tool = [&](const std::string& name, const std::string& body) {
        const auto p = home.write("bin/" + name, "#!/usr/bin/env bash\nset -eu\n" + body);
        fs::permissions(p, fs::perms::owner_all, fs::perm_options::add);
    };
    tool("apt-cache", "echo 'Version: 1.0-1'\n");
    tool("apt-get",
         "for a in \"$@\"; do case $a in *=1.0-1) touch \"${a%%=*}_1.0-1.dsc\";; esac; done\n");
    tool("dpkg-source",
         "mkdir -p \"$4\" && touch \"$4\"/zlib.h \"$4\"/zconf.h \"$4\"/libdeflate.h\n"
         "echo \"gpgv: Signature made today\" >&2\necho \"gpgv: Can't check signature: No public key\" >&2\n"
         "echo \"dpkg-source: warning: cannot verify inline signature for $3: no acceptable signature found\" >&2\n");
    tool("emcc",
         "[ \"${1:-}\" = --version ] && { echo 'emcc stand-in 1.0'; exit 0; }\n"
         "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && touch \"$2\"; shift; done; sleep 0.05\n");
    tool("emar", "touch \"$2\"\n");
    tool("emcmake", "exec \"$@\"\n");
    // configure notes the prefix; build takes a while; install writes a library and a config
    // file that names the prefix, as the real ones do.
    tool("cmake",
         "case $1 in\n"
         "-S) b=$4; mkdir -p \"$b\"; for a in \"$@\"; do case $a in -DCMAKE_INSTALL_PREFIX=*) echo \"${a#*=}\" >\"$b/prefix\";; "
         "esac; done;;\n"
         "--build) sleep 1;;\n"
         "--install) p=$(cat \"$2/prefix\"); n=$(basename \"$2\"); mkdir -p \"$p/lib/cmake/$n\"; sleep 0.3;\n"
         "  echo \"set(prefix $p)\" >\"$p/lib/cmake/$n/config.cmake\"; touch \"$p/lib/lib$n.a\";;\n"
         "esac\n");
}

ProgramResult run_deps(const TempHome& home, const fs::path& cache) {
    const std::string path = (home.path() / "bin").string() + ":" + std::getenv("PATH");
    return testing_support::run_program(std::string(PACKDECK_SOURCE_DIR) + "/tools/web/deps.sh", home, {},
                                        {"PATH=" + path, "XDG_CACHE_HOME=" + cache.string(), "PACKDECK_JOBS=2"});
}

std::string last_line(const std::string& out) {
    auto end = out.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    return out.substr(out.rfind('\n', end) + 1, end - out.rfind('\n', end));
}

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

void expect_whole_prefix(const fs::path& prefix) {
    ASSERT_TRUE(fs::exists(prefix / ".complete")) << prefix;
    for (const char* lib : {"libz.a", "libdeflate.a", "libb-freetype.a", "libb-harfbuzz.a", "libb-sdl2.a",
                            "libb-sdl2-ttf.a", "libb-sdl2-image.a"})
        EXPECT_TRUE(fs::exists(prefix / "lib" / lib)) << lib;
    // Config files name where the prefix is now, not the stage it was built in.
    EXPECT_EQ(testing_support::read_file(prefix / "lib/cmake/b-sdl2/config.cmake"),
              "set(prefix " + prefix.string() + ")\n");
}

TEST(WebDeps, TwoBuildsOfOneCacheAtOnceBothGetTheWholePrefix) {
    TempHome first, second, cache;
    write_tools(first);
    write_tools(second);
    auto a = std::async(std::launch::async, [&] { return run_deps(first, cache.path()); });
    auto b = std::async(std::launch::async, [&] { return run_deps(second, cache.path()); });
    const ProgramResult ra = a.get(), rb = b.get();
    ASSERT_EQ(ra.exit_code, 0) << ra.output;
    ASSERT_EQ(rb.exit_code, 0) << rb.output;
    const fs::path prefix = last_line(ra.output);
    EXPECT_EQ(last_line(rb.output), prefix.string());
    EXPECT_EQ(prefix.parent_path(), cache.path() / "packdeck/web-deps");
    expect_whole_prefix(prefix);
    // One built, the other waited and says so.
    const std::string both = ra.output + rb.output;
    EXPECT_EQ(count(both, "another build of these libraries is running"), 1u) << both;
    EXPECT_EQ(count(both, "fetching Debian's source index"), 1u) << both;
    // The signature lines are explained once, not echoed once per source.
    EXPECT_EQ(count("\n" + both, "\ngpgv:"), 0u) << both;
    EXPECT_EQ(count(both, "cannot verify inline signature"), 0u) << both;
    EXPECT_EQ(count(both, "'gpgv: Can't check signature' lines are expected"), 1u) << both;
    // Nothing of the build is left beside the prefix.
    for (const auto& e : fs::directory_iterator(prefix.parent_path()))
        EXPECT_EQ(e.path().filename().string().find(".stage."), std::string::npos) << e.path();
}

TEST(WebDeps, AKilledBuildsLeftoversAreSweptAndBuiltAgain) {
    TempHome home, cache;
    write_tools(home);
    const ProgramResult first = run_deps(home, cache.path());
    ASSERT_EQ(first.exit_code, 0) << first.output;
    const fs::path prefix = last_line(first.output);
    // What a killed build leaves: its stage, and a prefix never marked complete.
    const fs::path dead_stage = prefix.string() + ".stage.Xk3dQz";
    fs::create_directories(dead_stage / "prefix/lib");
    fs::remove(prefix / ".complete");
    fs::remove(prefix / "lib/libz.a");
    const ProgramResult again = run_deps(home, cache.path());
    ASSERT_EQ(again.exit_code, 0) << again.output;
    EXPECT_EQ(last_line(again.output), prefix.string());
    expect_whole_prefix(prefix);
    EXPECT_FALSE(fs::exists(dead_stage));
    // A complete prefix is used as it is, without building.
    const ProgramResult cached = run_deps(home, cache.path());
    ASSERT_EQ(cached.exit_code, 0) << cached.output;
    EXPECT_EQ(cached.output, prefix.string() + "\n");
}

}  // namespace
