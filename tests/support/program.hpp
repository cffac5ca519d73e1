#pragma once
// Runs the real program in a fresh temporary home, for end-to-end tests.
#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exit_code = -1;
    std::string output;  // stdout and stderr together
};

// A temporary folder removed when it goes; HOME and XDG folders point inside it for runs.
class TempHome {
public:
    TempHome();
    ~TempHome();
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path m_path;
};

// Runs `program` (a path, or a name looked up in PATH) with `args` (no shell) in `home`, with
// HOME/XDG_* set inside it and `extra_env` ("KEY=value", e.g. a DISPLAY) on top.
ProgramResult run_program(const std::string& program, const TempHome& home, const std::vector<std::string>& args,
                          const std::vector<std::string>& extra_env = {});

// run_program for PACKDECK_BINARY, the program of this build tree.
ProgramResult run_packdeck(const TempHome& home, const std::vector<std::string>& args,
                           const std::vector<std::string>& extra_env = {});

// The bundled sample product's files.
std::string sample_profile();
std::string sample_scenes();
std::string sample_assets();

// A whole file's bytes ("" when it cannot be read).
std::string read_file(const std::filesystem::path& p);

}  // namespace testing_support
