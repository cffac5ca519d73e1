// The program as a whole: headless start to the first frame (logic only: one step, nothing
// drawn) and to the first drawn frame written as PNG (with a bare start and exit beside them,
// the floor that loading the program's libraries sets, and bare PNG writers at libdeflate's
// levels 1 and 6 for the same picture: CPU, bytes), the screenshots tool over every language
// (likewise beside the bare writers), the window's start to its first frame on screen and its
// memory at rest on the main menu, beside a bare SDL window's. Each runs the real binary in a
// temporary home; prints its rows of scripts/bench's table and exits 1 when one misses.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/render/png_file.hpp"
#include "platform/png_check.hpp"
#include "support/xvfb.hpp"
#include "display.hpp"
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

int wait_for(pid_t pid, double* cpu_seconds = nullptr, rusage* usage = nullptr) {
    int status = 0;
    rusage use{};
    if (wait4(pid, &status, 0, &use) != pid) return -1;
    if (cpu_seconds)
        *cpu_seconds = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
                       static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
    if (usage) *usage = use;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A child's wall time, CPU time (all its threads) and the memory it touched (each page it
// faulted in, 4 KiB), or an error.
struct Took {
    double wall = 0, cpu = 0, touched_mb = 0, faults = 0;
    bool ok = false;
};
Took run_child(const std::vector<std::string>& args) {
    Took t;
    rusage use{};
    const auto t0 = std::chrono::steady_clock::now();
    t.ok = wait_for(spawn(args), &t.cpu, &use) == 0;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    t.faults = static_cast<double>(use.ru_minflt + use.ru_majflt);
    t.touched_mb = t.faults * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
    return t;
}

// The bytes of the PNGs in `dir`, by name.
std::vector<std::pair<std::string, std::uintmax_t>> png_sizes(const fs::path& dir) {
    std::vector<std::pair<std::string, std::uintmax_t>> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == ".png") out.emplace_back(e.path().filename().string(), e.file_size());
    std::sort(out.begin(), out.end());
    return out;
}

// The pictures a run wrote, as the bare encoder's input (.rgba: width, height, bytes per pixel,
// rows), each with the colour type it was written with.
std::vector<std::string> raw_pictures(const fs::path& pngs, const fs::path& out) {
    fs::create_directories(out);
    std::vector<std::string> files;
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(pngs))
        if (e.path().extension() == ".png") found.push_back(e.path());
    std::sort(found.begin(), found.end());
    for (const auto& p : found) {
        std::ifstream in(p, std::ios::binary);
        const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        int w = 0, h = 0;
        std::vector<std::uint8_t> px;
        platform::PngHeader head;
        const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
        if (!platform::read_png_header(bytes, head) || !platform::render::decode_rgba_png(png, w, h, px)) continue;
        const std::uint32_t bpp = head.colour_type == 2 ? 3 : 4;
        if (bpp == 3)
            for (std::size_t i = 0, n = px.size() / 4; i < n; ++i) std::memmove(&px[3 * i], &px[4 * i], 3);
        px.resize(px.size() / 4 * bpp);
        const fs::path raw = out / (p.stem().string() + ".rgba");
        std::ofstream f(raw, std::ios::binary);
        const std::uint32_t size[3] = {static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h), bpp};
        f.write(reinterpret_cast<const char*>(size), sizeof size);
        f.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size()));
        files.push_back(raw.string());
    }
    return files;
}

// The bare encoder at libdeflate's `level` writing `pictures`, one repetition each: its CPU,
// and its bytes beside the app's for the same pictures (`app_pngs`, in the same order): all
// of them, and the picture where the app's are the most against the floor's.
void floor_png(benchmark::State& state, const std::vector<std::string>& pictures, int level, const fs::path& app_pngs) {
    if (pictures.empty()) {
        state.SkipWithError("no pictures from the app's run to encode");
        return;
    }
    const fs::path out = home() / ("floor_out_" + std::to_string(level));
    fs::create_directories(out);
    for (auto _ : state) {
        std::vector<std::string> args = {PACKDECK_FLOOR, "png", std::to_string(level), out.string()};
        args.insert(args.end(), pictures.begin(), pictures.end());
        const Took t = run_child(args);
        state.SetIterationTime(t.wall);
        if (!t.ok) {
            state.SkipWithError("the bare encoder failed");
            break;
        }
        state.counters["cpu_s"] = t.cpu;
        state.counters["pictures"] = static_cast<double>(pictures.size());
        const auto app = png_sizes(app_pngs);
        double floor_bytes = 0, app_bytes = 0, worst = 0;
        for (std::size_t i = 0; i < pictures.size() && i < app.size(); ++i) {
            std::error_code ec;
            const auto f = fs::file_size(out / (std::to_string(i) + ".png"), ec);
            if (ec || f == 0) continue;
            floor_bytes += static_cast<double>(f);
            app_bytes += static_cast<double>(app[i].second);
            worst = std::max(worst, static_cast<double>(app[i].second) / static_cast<double>(f));
        }
        state.counters["floor_bytes"] = floor_bytes;
        state.counters["app_bytes"] = app_bytes;
        state.counters["worst_ratio"] = worst;
    }
}

// Runs what follows on the first `n` CPUs this process may use (restored when it ends).
class OnCores {
public:
    explicit OnCores(int n) {
        sched_getaffinity(0, sizeof m_before, &m_before);
        cpu_set_t mine;
        CPU_ZERO(&mine);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu)
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &mine);
                ++taken;
            }
        sched_setaffinity(0, sizeof mine, &mine);
    }
    ~OnCores() { sched_setaffinity(0, sizeof m_before, &m_before); }

private:
    cpu_set_t m_before;
};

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

fs::path first_png_script() { return script("first_png.script", "frames 1\nshot first\n"); }

// The app running a script, headless unless `window`, its screenshots into home()/shots.
std::vector<std::string> script_run(const fs::path& script_file, bool window) {
    auto args = app_args();
    if (!window) args.push_back("--headless");
    else args.insert(args.end(), {"--window-width", "540"});
    args.insert(args.end(), {"--script", script_file.string(), "--screenshots", (home() / "shots").string()});
    return args;
}

// Wall and CPU time and memory touched of one run of a script (headless unless `window`), one
// run per repetition.
void run_script(benchmark::State& state, const fs::path& script_file, bool window = false) {
    for (auto _ : state) {
        const Took t = run_child(script_run(script_file, window));
        state.SetIterationTime(t.wall);
        if (!t.ok) {
            state.SkipWithError(window ? "the window's run failed" : "the headless run failed");
            break;
        }
        state.counters["cpu_s"] = t.cpu;
        state.counters["touched_mb"] = t.touched_mb;
        state.counters["faults"] = t.faults;
    }
}

// The floor under the two below: the program starting (its libraries loading) and exiting.
void BM_BareStart(benchmark::State& state) {
    for (auto _ : state) {
        const Took t = run_child({PACKDECK_BINARY, "--version"});
        state.SetIterationTime(t.wall);
        if (!t.ok) {
            state.SkipWithError("packdeck --version failed");
            break;
        }
        state.counters["cpu_s"] = t.cpu;
    }
}
BENCHMARK(BM_BareStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

// The logic-only frame: the start, the product read, the first scene set up and stepped once,
// nothing drawn. The first drawn frame below is the same step, drawn.
void BM_StartToFirstFrame(benchmark::State& state) { run_script(state, script("first_frame.script", "frames 1\n")); }
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

// The first drawn frame: the same step, drawn offscreen and written as PNG.
void BM_StartToFirstPng(benchmark::State& state) { run_script(state, first_png_script()); }
BENCHMARK(BM_StartToFirstPng)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

// The floors under the first PNG: a bare program writing the same picture (its start included),
// at libdeflate's fastest level and at its default.
void BM_FloorFirstPng(benchmark::State& state) {
    static const auto pictures = raw_pictures(home() / "shots", home() / "raw_first");
    floor_png(state, pictures, static_cast<int>(state.range(0)), home() / "shots");
}
BENCHMARK(BM_FloorFirstPng)->ArgName("level")->Arg(1)->Arg(6)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(15);

// On four cores, as a product maker's laptop has them.
constexpr int tool_cores = 4;

std::vector<std::string> screenshots_run() {
    return {PACKDECK_BINARY, "screenshots", "--out", (home() / "all").string(), "--lang", "all"};
}

void BM_ScreenshotsAllLanguages(benchmark::State& state) {
    const OnCores cores(tool_cores);
    for (auto _ : state) {
        const Took t = run_child(screenshots_run());
        state.SetIterationTime(t.wall);
        if (!t.ok) {
            state.SkipWithError("the screenshots tool failed");
            break;
        }
        state.counters["cpu_s"] = t.cpu;
    }
}
BENCHMARK(BM_ScreenshotsAllLanguages)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(5);

// The floors under the tool: the bare encoder writing every picture the tool wrote, at both levels.
void BM_FloorScreenshots(benchmark::State& state) {
    static const auto pictures = raw_pictures(home() / "all", home() / "raw_all");
    floor_png(state, pictures, static_cast<int>(state.range(0)), home() / "all");
}
BENCHMARK(BM_FloorScreenshots)->ArgName("level")->Arg(1)->Arg(6)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(5);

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
    if (!bench::have_display(state)) return;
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
BENCHMARK(BM_WindowAtRest)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

// The window's start to its first frame on screen: a run of the window whose script ends once
// a frame has been stepped and drawn (its exit included, as the bare window's is).
void BM_WindowFirstFrame(benchmark::State& state) {
    if (!bench::have_display(state)) return;
    run_script(state, script("window_first.script", "frames 1\n"), true);
}
BENCHMARK(BM_WindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// The floor under it: a bare SDL software window that presents one frame and exits.
void BM_FloorWindowFirstFrame(benchmark::State& state) {
    if (!bench::have_display(state)) return;
    for (auto _ : state) {
        const Took t = run_child({PACKDECK_FLOOR, "window-first"});
        state.SetIterationTime(t.wall);
        if (!t.ok) {
            state.SkipWithError("the bare window failed");
            break;
        }
    }
}
BENCHMARK(BM_FloorWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(9);

// A process's threads' time on a CPU (seconds) and the times they were put on one, from
// schedstat (nanoseconds).
struct Scheduled {
    double cpu = 0, runs = 0;
};
Scheduled scheduled(pid_t pid) {
    Scheduled s;
    std::error_code ec;
    for (const auto& t : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream f(t.path() / "schedstat");
        unsigned long long ns = 0, waited = 0, runs = 0;
        if (f >> ns >> waited >> runs) {
            s.cpu += static_cast<double>(ns) / 1e9;
            s.runs += static_cast<double>(runs);
        }
    }
    return s;
}

// The floor under the window at rest: a bare SDL software window at rest, read as long after
// its start; over its last 4 s, how often it woke (a window at rest does not).
void BM_FloorWindowAtRest(benchmark::State& state) {
    if (!bench::have_display(state)) return;
    for (auto _ : state) {
        const pid_t pid = spawn({PACKDECK_FLOOR, "window-rest", "30"});
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const Scheduled before = scheduled(pid);
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const Scheduled after = scheduled(pid);
        state.counters["wakes_per_s"] = (after.runs - before.runs) / 4;
        state.counters["cpu_percent"] = 100 * (after.cpu - before.cpu) / 4;
        const long rss_kb = status_field(pid, "VmRSS");
        kill(pid, SIGTERM);
        wait_for(pid);
        if (rss_kb < 0) {
            state.SkipWithError("the bare window did not stay up");
            break;
        }
        state.SetIterationTime(6);
        state.counters["rss_mb"] = static_cast<double>(rss_kb) * 1024.0 / 1e6;
    }
}
BENCHMARK(BM_FloorWindowAtRest)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    // The floors write the pictures the app wrote: those are made once first, as the runs'
    // repetitions come in random order (a floor's may come before any of the app's).
    {
        const OnCores cores(tool_cores);
        run_child(screenshots_run());
    }
    run_child(script_run(first_png_script(), false));
    bench::Capture capture;
    if (!bench::run_benchmarks(argc, argv, capture, true)) return 2;
    std::error_code ec;
    fs::remove_all(home(), ec);

    bool ok = true;
    std::printf("\n");
    // CPU time (every thread's, from the kernel's accounting of the child): the wall time of a
    // start this short is mostly the wait for a core when the machine is busy, and on a busy
    // machine its CPU time grows too (caches and cores shared), the bare start's alike. So the
    // logic-only frame is judged against the bare start run beside it: 5 ms, the target it had
    // in wall time, is 3 times the 1.7 ms of CPU the bare start takes on this machine at its
    // quietest.
    const auto* bare = capture.find("BM_BareStart");
    const auto* logic = capture.find("BM_StartToFirstFrame");
    if (logic && bare)
        ok &= bench::ratio_row("headless start to first frame, logic only (one step, nothing drawn), CPU (floor: bare start)",
                               logic->counters.at("cpu_s"), bare->counters.at("cpu_s"), "%.2f", "ms", 3, 1e3);
    const auto* png = capture.find("BM_StartToFirstPng");
    const auto* png1 = capture.find("BM_FloorFirstPng/level:1");
    const auto* png6 = capture.find("BM_FloorFirstPng/level:6");
    if (png)
        bench::table_row("headless start to first drawn frame (the step drawn, written as PNG), wall (reported)",
                         bench::format("%.1f", png->seconds, 1e3) + " ms", "-", true);
    if (png && png6)
        ok &= bench::ratio_row("first drawn frame as PNG, CPU (floor: bare level-6 writer, same picture)",
                               png->counters.at("cpu_s"), png6->counters.at("cpu_s"), "%.4f", "s", 1.2);
    if (png && png1)
        bench::ratio_row("first drawn frame as PNG, CPU (beside the bare level-1 writer, reported)", png->counters.at("cpu_s"),
                         png1->counters.at("cpu_s"), "%.4f", "s", 0);
    auto bytes_row = [&](const std::string& figure, const bench::Capture::Result& floor, double goal) {
        const double app = floor.counter("app_bytes"), f = floor.counter("floor_bytes");
        return bench::table_row(figure,
                                bench::format("%.0f", app / 1e3) + " kB / floor " + bench::format("%.0f", f / 1e3) + " kB = " +
                                    bench::format("%.3fx", f > 0 ? app / f : 0) +
                                    bench::format(" (worst picture %.2fx)", floor.counter("worst_ratio")),
                                goal > 0 ? bench::format("<= %gx", goal) : "-", goal <= 0 || (f > 0 && app / f <= goal));
    };
    if (png6) ok &= bytes_row("first PNG, bytes (floor: level 6 of the same pixels)", *png6, 1.0);
    if (png1) bytes_row("first PNG, bytes (beside level 1, reported)", *png1, 0);
    if (png) {
        // Each page the run faulted in is memory it touched; the logic-only frame beside it.
        ok &= bench::table_row("first drawn frame (headless, as PNG): memory touched, page faults",
                               bench::format("%.1f", png->counters.at("touched_mb")) + " MB, " +
                                   bench::format("%.0f", png->counters.at("faults")) + " faults" +
                                   (logic ? bench::format(" (logic-only frame: %.0f faults)", logic->counter("faults")) : ""),
                               "<= 12 MB", png->counter("touched_mb") <= 12);
    }
    const auto* tool = capture.find("BM_ScreenshotsAllLanguages");
    if (tool) {
        ok &= bench::table_row("screenshots --lang all, wall on " + std::to_string(tool_cores) + " cores",
                               bench::format("%.2f", tool->seconds) + " s", "<= 1 s", tool->seconds.median <= 1);
        if (const auto* floor = capture.find("BM_FloorScreenshots/level:1"))
            ok &= bench::ratio_row("screenshots --lang all, CPU (floor: bare level-1 writer, " +
                                       bench::format("%.0f pictures)", floor->counter("pictures")),
                                   tool->counters.at("cpu_s"), floor->counters.at("cpu_s"), "%.2f", "s", 1.1);
        if (const auto* floor = capture.find("BM_FloorScreenshots/level:6")) {
            bench::ratio_row("screenshots --lang all, CPU (beside the bare level-6 writer, reported)", tool->counters.at("cpu_s"),
                             floor->counters.at("cpu_s"), "%.2f", "s", 0);
            ok &= bytes_row("screenshots --lang all, bytes (floor: level 6 of the same pixels)", *floor, 1.0);
        }
        if (const auto* floor = capture.find("BM_FloorScreenshots/level:1"))
            bytes_row("screenshots --lang all, bytes (beside level 1, reported)", *floor, 0);
    }
    const auto* first = capture.find("BM_WindowFirstFrame");
    if (const auto* floor = capture.find("BM_FloorWindowFirstFrame"); first && floor)
        ok &= bench::ratio_row("window start to first frame on screen, wall (floor: bare SDL software window)", first->seconds,
                               floor->seconds, "%.1f", "ms", 1.3, 1e3);
    const auto* rest = capture.find("BM_WindowAtRest");
    if (rest) {
        const double rss = rest->counter("rss_mb");
        ok &= bench::table_row("window at rest on the menu, resident (" +
                                   bench::format("%.0f threads)", rest->counter("threads")),
                               bench::format("%.1f", rest->counters.at("rss_mb")) + " MB", "<= 60 MB", rss <= 60);
        if (const auto* floor = capture.find("BM_FloorWindowAtRest"))
            ok &= bench::ratio_row("window at rest, resident (floor: bare SDL software window)", rest->counters.at("rss_mb"),
                                   floor->counters.at("rss_mb"), "%.1f", "MB", 1.5);
    }
    // The floor itself must rest for the figures against it to be fair.
    if (const auto* floor = capture.find("BM_FloorWindowAtRest"))
        ok &= bench::table_row("bare SDL software window at rest (the floor): wakes per second, CPU",
                               bench::format("%.2f", floor->counters.at("wakes_per_s")) + ", " +
                                   bench::format("%.4f", floor->counters.at("cpu_percent")) + " %",
                               "0 wakes", floor->counter("wakes_per_s") == 0);
    return ok && !capture.errors() ? 0 : 1;
}
