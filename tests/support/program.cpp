#include "support/program.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

extern char** environ;

namespace testing_support {
namespace fs = std::filesystem;

TempHome::TempHome() {
    std::random_device rd;
    m_path = fs::temp_directory_path() / ("packdeck-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    fs::create_directories(m_path);
}

TempHome::~TempHome() {
    std::error_code ec;
    fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(m_path, ec);
}

fs::path TempHome::write(const std::string& relative, const std::string& content) const {
    const fs::path p = m_path / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

ProgramResult run_program(const std::string& program, const TempHome& home, const std::vector<std::string>& args,
                          const std::vector<std::string>& extra_env) {
    const fs::path out = home.path() / ".program-output";
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string kv(*e);
        const auto key = kv.substr(0, kv.find('='));
        if (key == "HOME" || key.rfind("XDG_", 0) == 0 || key == "DISPLAY" || key == "LANGUAGE" ||
            key == "LC_ALL" || key == "LC_MESSAGES" || key == "LANG")
            continue;
        bool overridden = false;
        for (const auto& extra : extra_env) overridden |= extra.substr(0, extra.find('=')) == key;
        if (overridden) continue;
        env.push_back(kv);
    }
    env.push_back("HOME=" + home.path().string());
    env.push_back("XDG_DATA_HOME=" + (home.path() / "data").string());
    env.push_back("XDG_PICTURES_DIR=" + (home.path() / "Pictures").string());
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<char*> cenv;
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, home.path().c_str());
    pid_t pid = 0;
    ProgramResult result;
    if (posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        result.output = "cannot start " + argv[0];
        return result;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(out, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    result.output = ss.str();
    return result;
}

ProgramResult run_packdeck(const TempHome& home, const std::vector<std::string>& args,
                           const std::vector<std::string>& extra_env) {
    return run_program(PACKDECK_BINARY, home, args, extra_env);
}

std::string sample_profile() { return std::string(PACKDECK_SOURCE_DIR) + "/product/profile.json"; }
std::string sample_scenes() { return std::string(PACKDECK_SOURCE_DIR) + "/product/scenes/scenes.json"; }
std::string sample_assets() { return std::string(PACKDECK_BINARY_DIR) + "/product/assets"; }

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testing_support
