// A second product's own package (made by the Package.BuildSecondProduct fixture from the
// community-shaped packs) installed by dpkg beside the program's package, in a root of the
// test's own: no file of one is the other's, and each runs on its own product.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/program.hpp"

namespace {
namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::run_program;
using testing_support::TempHome;

fs::path deb_in(const fs::path& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".deb") return e.path();
    return {};
}

std::set<std::string> files_of(const fs::path& deb, const TempHome& home) {
    const auto r = run_program("dpkg-deb", home, {"--contents", deb.string()});
    std::set<std::string> files;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find(" ./");
        if (at != std::string::npos && line.back() != '/') files.insert(line.substr(at + 2, line.find(" -> ") - at - 2));
    }
    return files;
}

TEST(SecondProductPackage, InstallsBesideTheProgramsAndRunsItsOwnProduct) {
    TempHome home;
    const fs::path program = deb_in(PACKDECK_DEB_DIR), second = deb_in(PACKDECK_SECOND_DEB_DIR);
    ASSERT_FALSE(program.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.filename().string().rfind("com.example.lanterns_", 0), 0u) << second;

    // Not one file in common, so dpkg takes both.
    const auto a = files_of(program, home), b = files_of(second, home);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    for (const auto& f : b) EXPECT_EQ(a.count(f), 0u) << f << " is in both packages";

    const fs::path root = home.path() / "root";
    fs::create_directories(root / "var/lib/dpkg/info");
    fs::create_directories(root / "var/lib/dpkg/updates");
    home.write("root/var/lib/dpkg/status", "");
    // The libraries the packages depend on are the host's, not this root's.
    const auto r = run_program("dpkg", home, {"--root=" + root.string(), "--force-depends", "--force-script-chrootless",
                                              "--force-not-root", "--install", program.string(), second.string()});
    ASSERT_EQ(r.exit_code, 0) << r.output;
    EXPECT_EQ(r.output.find("trying to overwrite"), std::string::npos) << r.output;

    // Its desktop entry: its own name, program and icon, as a desktop reads them.
    const fs::path entry = root / "usr/share/applications/com.example.lanterns.desktop";
    const auto valid = run_program("desktop-file-validate", home, {entry.string()});
    EXPECT_EQ(valid.exit_code, 0) << valid.output;
    const std::string text = read_file(entry);
    EXPECT_NE(text.find("\nName=Lantern Caves\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=com.example.lanterns\n"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(root / "usr/share/icons/hicolor/48x48/apps/com.example.lanterns.png"));
    EXPECT_TRUE(fs::exists(root / "usr/share/mime/packages/com.example.lanterns.xml")) << "its file types";
    EXPECT_TRUE(fs::exists(root / "usr/share/applications/packdeck.desktop")) << "the program's stays";

    // Debian's checker finds neither error nor warning in it (the product's files in usr/share).
    const fs::path tmp = home.path() / "tmp";
    fs::create_directories(tmp);
    const auto lint = run_program("lintian", home, {"--fail-on", "error,warning", second.string()}, {"TMPDIR=" + tmp.string()});
    EXPECT_EQ(lint.exit_code, 0) << lint.output;

    // Each installed program runs on its own product: the second's menu shows its add-ons.
    const auto script = home.write("menu.script", "wait 10.3\nexpect scene 2\nwait 15\nexpect panel s2\n"
                                                  "call SelectMod.mod2\ncall MainController.Back s6\nwait 0.5\n"
                                                  "expect shown \"Lantern-Ores\"\n");
    const auto run = run_program((root / "usr/bin/com.example.lanterns").string(), home,
                                 {"--headless", "--ads", "consent=none,interstitial=nofill", "--script", script.string()});
    EXPECT_EQ(run.exit_code, 0) << run.output;
    const auto sample = run_program((root / "usr/bin/packdeck").string(), home,
                                    {"--headless", "--ads", "consent=none,interstitial=nofill", "--script", script.string()});
    EXPECT_NE(sample.exit_code, 0) << "the program's own package shows the sample, not the second product";
}

}  // namespace
