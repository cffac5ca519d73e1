// CPU use of the real window sitting on the main menu, under an interstitial, and on a skin page
// once its 3-D figure rests: the process's own CPU time over 10 s (target: under 0.5 %; under
// the interstitial at most 3 times the menu's) and the frames it woke for (none); and the frames
// drawn per second while the figure turns (target: 50 or more, it turns in 60 steps a second).
// Runs under a private Xvfb display when there is no DISPLAY.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <thread>

#include "host/host.hpp"
#include "automation/invoke.hpp"
#include "engine/changes.hpp"
#include "engine/component.hpp"
#include "host/desktop/window.hpp"
#include "engine/scene.hpp"
#include "screens/app_state.hpp"
#include "support/xvfb.hpp"
#include "display.hpp"
#include "table.hpp"

extern char** environ;

namespace {

// The window's CPU time: the sum of the process's threads' time on a CPU, in nanoseconds
// (schedstat), but for the thread asking (the benchmark's own, reading these files). A window
// at rest starts and ends no threads, so none is missed over a measured stretch.
double cpu_seconds() {
    double sum = 0;
    std::error_code ec;
    const std::string self = std::to_string(gettid());
    for (const auto& t : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        if (t.path().filename() == self) continue;
        std::ifstream f(t.path() / "schedstat");
        unsigned long long ns = 0;
        if (f >> ns) sum += static_cast<double>(ns) / 1e9;
    }
    return sum;
}

// The start-up (permissions, consent, ad start, then 14 to 15 s) shows the menu at about 26 s.
constexpr double settle_seconds = 32;
constexpr double idle_seconds = 10;
// A skin page's figure turns once in 12 s after the page is shown, then rests.
constexpr double turn_sample_seconds = 4;
constexpr double turn_rest_after = 14;

// The window on the main menu, and once it is up, what `measure` does from another thread
// (sleeping, reading the CPU clock, posting work to the main thread) before the window closes.
// False when the window did not run.
bool run_window_on_menu(benchmark::State& state, const std::function<void(automation::Host&)>& measure,
                        const std::function<void(automation::Host&)>& check = {}) {
    if (!bench::have_display(state)) return false;
    const auto temp = std::filesystem::temp_directory_path() / ("packdeck-idle-" + std::to_string(getpid()));
    automation::Options o;
    o.data_dir = (temp / "data").string();
    o.gallery_dir = (temp / "gallery").string();
    o.log_file = (temp / "log.txt").string();
    o.ads = "consent=none";
    o.window_width = 540;
    std::filesystem::create_directories(temp);
    app::reset_app_state();
    bool ok = true;
    {
        automation::Host host(o);
        std::thread watcher([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(settle_seconds));
            measure(host);
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        const int status = automation::run_window(host);
        watcher.join();
        engine::Node* menu = host.runtime().scene() ? host.runtime().scene()->find_by_name("s2") : nullptr;
        if (status != 0 || !menu) {
            state.SkipWithError("the window did not run the main scene");
            ok = false;
        } else if (check) {
            check(host);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
    return ok;
}

// The process's own CPU time over `seconds` of wall time.
struct CpuUse {
    double used = 0, wall = 0;
    void measure(double seconds) {
        const double c0 = cpu_seconds();
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        used = cpu_seconds() - c0;
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

// The frames the runtime has stepped, read on the main thread (the asking wakes it for one).
std::uint64_t frames_stepped(automation::Host& host) {
    std::promise<std::uint64_t> count;
    auto got = count.get_future();
    host.runtime().post([&] { count.set_value(host.runtime().frame_count()); });
    return got.get();
}

// CPU use over `seconds`, and the frames the window woke for meanwhile (beyond the one that
// reads the count at the end). The CPU is measured from a second after the count is read, when
// the frame that read it is long done.
struct RestUse {
    CpuUse cpu;
    double wakes_per_second = 0;
    void measure(automation::Host& host, double seconds) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::uint64_t f0 = frames_stepped(host);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        cpu.measure(seconds);
        const std::uint64_t f1 = frames_stepped(host);
        wakes_per_second = static_cast<double>(f1 - f0 - 1) /
                           std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
};

bool shown(automation::Host& host, const char* panel) {
    engine::Node* n = host.runtime().scene() ? host.runtime().scene()->find_by_name(panel) : nullptr;
    return n && n->active_in_hierarchy();
}

void IdleMainMenu(benchmark::State& state) {
    for (auto _ : state) {
        RestUse rest;
        if (!run_window_on_menu(state, [&](automation::Host& host) { rest.measure(host, idle_seconds); },
                                [&](automation::Host& host) {
                                    if (!shown(host, "s2")) state.SkipWithError("the window was not on the main menu");
                                }))
            break;
        state.SetIterationTime(rest.cpu.wall);
        state.counters["cpu_percent"] = 100.0 * rest.cpu.used / rest.cpu.wall;
        state.counters["cpu_ms"] = 1000.0 * rest.cpu.used;
        state.counters["wakes_per_s"] = rest.wakes_per_second;
    }
}
BENCHMARK(IdleMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)->Repetitions(3);

// An interstitial over the main menu, shown by the ad network as the app's own show would,
// once up: the CPU use while it covers the app and nothing on it changes.
void InterstitialOverMenu(benchmark::State& state) {
    for (auto _ : state) {
        RestUse rest;
        bool covered_all_along = true;
        if (!run_window_on_menu(
                state,
                [&](automation::Host& host) {
                    host.runtime().post([&host] { host.ad_network().cache(platform::kInterstitial); });
                    std::this_thread::sleep_for(std::chrono::seconds(2));  // its load takes about a second
                    std::promise<bool> up;
                    auto is_up = up.get_future();
                    host.runtime().post([&] { up.set_value(host.ad_network().show(platform::kInterstitial, platform::kDefaultPlacement)); });
                    if (!is_up.get()) return;
                    std::this_thread::sleep_for(std::chrono::seconds(1));
                    rest.measure(host, idle_seconds);
                    std::promise<bool> still;
                    auto is_still = still.get_future();
                    host.runtime().post([&] { still.set_value(host.app_covered()); });
                    covered_all_along = is_still.get();
                },
                [&](automation::Host& host) {
                    if (!host.app_covered() || !covered_all_along)
                        state.SkipWithError("no interstitial covered the app while measured");
                }))
            break;
        state.SetIterationTime(rest.cpu.wall);
        state.counters["cpu_percent"] = 100.0 * rest.cpu.used / rest.cpu.wall;
        state.counters["wakes_per_s"] = rest.wakes_per_second;
    }
}
BENCHMARK(InterstitialOverMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)->Repetitions(3);

// The first skin's page: frames drawn per second while its 3-D figure turns on its own, then the
// CPU use once the figure rests.
void SkinPage(benchmark::State& state) {
    for (auto _ : state) {
        std::atomic<long> changed_frames{0};
        std::atomic<bool> counting{false};
        double turn_wall = 0, turn_cpu = 0;
        CpuUse cpu;
        const bool ran = run_window_on_menu(
            state,
            [&](automation::Host& host) {
                host.runtime().post([&] {
                    // A frame that changed what is drawn is a frame the window draws.
                    host.on_frame = [&, last = std::uint64_t{0}]() mutable {
                        const std::uint64_t now = engine::visual_revision();
                        if (counting && now != last) ++changed_frames;
                        last = now;
                    };
                    for (engine::Node* n : host.runtime().scene()->nodes())
                        for (const auto& c : n->components())
                            if (c->type_name() == "MainController") automation::invoke_operation(*c, "Back", "s9");
                });
                std::this_thread::sleep_for(std::chrono::seconds(1));
                const auto t0 = std::chrono::steady_clock::now();
                const double c0 = cpu_seconds();
                counting = true;
                std::this_thread::sleep_for(std::chrono::duration<double>(turn_sample_seconds));
                counting = false;
                turn_cpu = cpu_seconds() - c0;
                turn_wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
                std::this_thread::sleep_for(std::chrono::duration<double>(turn_rest_after - 1 - turn_sample_seconds));
                cpu.measure(idle_seconds);
            },
            [&](automation::Host& host) {
                engine::Node* figure = host.runtime().scene()->find("Canvas/s9/Figure");
                if (!shown(host, "s9") || !figure || figure->skin_model()->yaw() != 0)
                    state.SkipWithError("the window was not on a skin page with its figure at rest");
                host.on_frame = nullptr;
            });
        if (!ran) break;
        state.SetIterationTime(cpu.wall);
        state.counters["turning_fps"] = static_cast<double>(changed_frames) / turn_wall;
        state.counters["turning_cpu_percent"] = 100.0 * turn_cpu / turn_wall;
        state.counters["cpu_percent"] = 100.0 * cpu.used / cpu.wall;
    }
}
BENCHMARK(SkinPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)->Repetitions(3);

// A process's threads' time on a CPU, in seconds (schedstat, nanoseconds).
double cpu_seconds_of(pid_t pid) {
    double sum = 0;
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream f(t.path() / "schedstat");
        unsigned long long ns = 0;
        if (f >> ns) sum += static_cast<double>(ns) / 1e9;
    }
    return sum;
}

// The floor under the turning figure: a bare SDL software window presenting full frames at
// 60 Hz, on the same display, its CPU time over as long a stretch once it is up (its start,
// like the app's, left out).
void FloorFrames(benchmark::State& state) {
    if (!bench::have_display(state)) return;
    for (auto _ : state) {
        std::string seconds = std::to_string(turn_sample_seconds + 2);
        char* argv[] = {const_cast<char*>(PACKDECK_FLOOR), const_cast<char*>("window-frames"), seconds.data(), nullptr};
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the bare window");
            break;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const auto t0 = std::chrono::steady_clock::now();
        const double c0 = cpu_seconds_of(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(turn_sample_seconds));
        const double used = cpu_seconds_of(pid) - c0;
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the bare window failed");
            break;
        }
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * used / wall;
    }
}
BENCHMARK(FloorFrames)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
    bench::Capture capture;
    if (!bench::run_benchmarks(argc, argv, capture, true)) return 2;
    bool met = true;
    const auto* menu = capture.find("IdleMainMenu");
    if (menu) {
        const double cpu = menu->counter("cpu_percent");
        met &= bench::table_row("idle window CPU on the main menu", bench::format("%.4f", menu->counters.at("cpu_percent")) + " %",
                                "< 0.5 %", cpu < 0.5);
        // At rest nothing is due: any wake is one too many.
        met &= bench::table_row("idle window wakes per second on the main menu at rest",
                                bench::format("%.2f", menu->counters.at("wakes_per_s")), "0", menu->counter("wakes_per_s") == 0);
    }
    if (const auto* ad = capture.find("InterstitialOverMenu"); ad && menu) {
        met &= bench::ratio_row("window CPU while an interstitial covers the app (floor: the menu at rest)",
                                ad->counters.at("cpu_percent"), menu->counters.at("cpu_percent"), "%.4f", "%", 3);
        met &= bench::table_row("window wakes per second while an interstitial covers the app",
                                bench::format("%.2f", ad->counters.at("wakes_per_s")), "0", ad->counter("wakes_per_s") == 0);
    }
    if (const auto* r = capture.find("SkinPage")) {
        const double fps = r->counter("turning_fps"), cpu = r->counter("cpu_percent");
        met &= bench::table_row("skin page, 3-D figure turning: frames drawn per second",
                                bench::format("%.1f", r->counters.at("turning_fps")), ">= 50", fps >= 50);
        if (const auto* floor = capture.find("FloorFrames"))
            met &= bench::ratio_row("window CPU while the figure turns (floor: bare window, full frames at 60 Hz)",
                                    r->counters.at("turning_cpu_percent"), floor->counters.at("cpu_percent"), "%.2f",
                                    "%", 1.5);
        met &= bench::table_row("idle window CPU on a skin page, figure at rest",
                                bench::format("%.3f", r->counters.at("cpu_percent")) + " %", "< 0.5 %", cpu < 0.5);
    }
    return met && !capture.errors() ? 0 : 1;
}
