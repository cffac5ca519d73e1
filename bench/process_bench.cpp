// The program as a whole: headless start to the first frame and to the first PNG written (with
// a bare start and exit beside them, the floor that loading the program's libraries sets), the
// screenshots tool over every language, and the window's memory at rest on the main menu. Each
// runs the real binary in a temporary home; prints its rows of scripts/bench's table and
// exits 1 when one misses.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/xvfb.hpp"
#include "table.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path& home() {
    static const fs::path dir = [] {
        auto d = fs::temp_directory_path() / ("packdeck-process-bench-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

pid_t spawn(std::vector<std::string> args, bool quiet = true) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 01, 0);  // O_WRONLY
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 01, 0);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int wait_for(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> app_args() {
    const fs::path h = home();
    return {PACKDECK_BINARY, "--data-dir", (h / "data").string(), "--gallery-dir", (h / "gallery").string(),
            "--log", (h / "log.txt").string(), "--ads", "consent=none"};
}

fs::path script(const std::string& name, const std::string& text) {
    const fs::path p = home() / name;
    std::ofstream(p) << text;
    return p;
}

// Wall time of one headless run of a script. One run per repetition: the best of them is the
// figure, the one least slowed by the rest of the machine.
void run_script(benchmark::State& state, const fs::path& script_file) {
    for (auto _ : state) {
        auto args = app_args();
        args.insert(args.end(), {"--headless", "--script", script_file.string(), "--screenshots", (home() / "shots").string()});
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = wait_for(spawn(args));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (rc != 0) {
            state.SkipWithError("the headless run failed");
            break;
        }
    }
}

// The floor under the two below: the program starting (its libraries loading) and exiting.
void BM_BareStart(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = wait_for(spawn({PACKDECK_BINARY, "--version"}));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (rc != 0) {
            state.SkipWithError("packdeck --version failed");
            break;
        }
    }
}
BENCHMARK(BM_BareStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

void BM_StartToFirstFrame(benchmark::State& state) { run_script(state, script("first_frame.script", "frames 1\n")); }
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

void BM_StartToFirstPng(benchmark::State& state) { run_script(state, script("first_png.script", "frames 1\nshot first\n")); }
BENCHMARK(BM_StartToFirstPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

void BM_ScreenshotsAllLanguages(benchmark::State& state) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        const int rc = wait_for(spawn({PACKDECK_BINARY, "screenshots", "--out", (home() / "all").string(), "--lang", "all"}));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (rc != 0) {
            state.SkipWithError("the screenshots tool failed");
            break;
        }
    }
}
BENCHMARK(BM_ScreenshotsAllLanguages)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(2);

long status_field(pid_t pid, const std::string& field) {
    std::ifstream f("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// The window run at ten times game speed reaches the menu in about 3 s; its resident memory
// and threads are read a while after.
void BM_WindowAtRest(benchmark::State& state) {
    std::unique_ptr<testing_support::Xvfb> xvfb;
    if (!std::getenv("DISPLAY")) {
        xvfb = std::make_unique<testing_support::Xvfb>();
        if (!xvfb->ok()) {
            state.SkipWithError(xvfb->error().c_str());
            return;
        }
        setenv("DISPLAY", xvfb->display().c_str(), 1);
    }
    for (auto _ : state) {
        auto args = app_args();
        args.insert(args.end(), {"--time-scale", "10", "--window-width", "540"});
        const pid_t pid = spawn(args);
        std::this_thread::sleep_for(std::chrono::seconds(6));
        const long rss_kb = status_field(pid, "VmRSS");
        const long threads = status_field(pid, "Threads");
        kill(pid, SIGTERM);
        wait_for(pid);
        if (rss_kb < 0) {
            state.SkipWithError("the window did not stay up");
            break;
        }
        state.SetIterationTime(6);
        state.counters["rss_mb"] = static_cast<double>(rss_kb) * 1024.0 / 1e6;
        state.counters["threads"] = static_cast<double>(threads);
    }
}
BENCHMARK(BM_WindowAtRest)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    bench::Capture capture;
    if (!bench::run_benchmarks(argc, argv, capture)) return 2;
    std::error_code ec;
    fs::remove_all(home(), ec);

    bool ok = true;
    std::printf("\n");
    auto row = [&](const char* name, const std::string& figure, double scale, const char* unit, double target) {
        if (const auto* r = capture.find(name)) {
            const double v = r->seconds * scale;
            ok &= bench::table_row(figure, bench::format("%.1f ", v) + unit, bench::format("<= %g ", target) + unit, v <= target);
        }
    };
    if (const auto* r = capture.find("BM_BareStart"))
        bench::table_row("bare program start and exit (--version), for reference",
                         bench::format("%.1f ms", r->seconds * 1e3), "-", true);
    row("BM_StartToFirstFrame", "headless start to first frame", 1e3, "ms", 5);
    row("BM_StartToFirstPng", "headless start to first PNG written", 1e3, "ms", 25);
    row("BM_ScreenshotsAllLanguages", "screenshots --lang all", 1, "s", 1.5);
    if (const auto* r = capture.find("BM_WindowAtRest")) {
        const double rss = r->counters.at("rss_mb");
        ok &= bench::table_row("window at rest on the menu, resident (" +
                                   bench::format("%.0f threads)", r->counters.at("threads")),
                               bench::format("%.1f MB", rss), "<= 60 MB", rss <= 60);
    }
    return ok ? 0 : 1;
}
