// CPU use of the real window sitting on the main menu: the process's own CPU time
// (getrusage) over 10 s of idle menu, after the start-up has brought the menu up. Runs under a
// private Xvfb display when there is no DISPLAY. Target: under 0.5 %.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "automation/host.hpp"
#include "automation/window.hpp"
#include "engine/scene.hpp"
#include "screens/app_state.hpp"
#include "support/xvfb.hpp"
#include "table.hpp"

namespace {

double cpu_seconds() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
           static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The start-up (permissions, consent, ad start, then 14 to 15 s) shows the menu at about 26 s.
constexpr double settle_seconds = 32;
constexpr double idle_seconds = 10;

void IdleMainMenu(benchmark::State& state) {
    std::unique_ptr<testing_support::Xvfb> xvfb;
    if (!std::getenv("DISPLAY")) {
        xvfb = std::make_unique<testing_support::Xvfb>();
        if (!xvfb->ok()) {
            state.SkipWithError(xvfb->error().c_str());
            return;
        }
        setenv("DISPLAY", xvfb->display().c_str(), 1);
    }
    const auto temp = std::filesystem::temp_directory_path() / ("packdeck-idle-" + std::to_string(getpid()));
    for (auto _ : state) {
        automation::Options o;
        o.data_dir = (temp / "data").string();
        o.gallery_dir = (temp / "gallery").string();
        o.log_file = (temp / "log.txt").string();
        o.ads = "consent=none";
        o.window_width = 540;
        std::filesystem::create_directories(temp);
        app::reset_app_state();
        automation::Host host(o);
        double used = 0, wall = 0;
        std::thread watcher([&] {
            std::this_thread::sleep_for(std::chrono::duration<double>(settle_seconds));
            const double c0 = cpu_seconds();
            const auto t0 = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
            used = cpu_seconds() - c0;
            wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        });
        const int status = automation::run_window(host);
        watcher.join();
        engine::Node* menu = host.runtime().scene() ? host.runtime().scene()->find_by_name("s2") : nullptr;
        if (status != 0 || !menu || !menu->active_in_hierarchy()) {
            state.SkipWithError("the window did not run on the main menu");
            break;
        }
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * used / wall;
        state.counters["cpu_ms"] = 1000.0 * used;
    }
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
}
BENCHMARK(IdleMainMenu)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    bench::Capture capture;
    benchmark::RunSpecifiedBenchmarks(&capture);
    benchmark::Shutdown();
    const auto* r = capture.find("IdleMainMenu");
    if (!r) return 0;  // filtered out
    const double cpu = r->counters.at("cpu_percent");
    return bench::table_row("idle window CPU on the main menu", bench::format("%.3f %%", cpu), "< 0.5 %", cpu < 0.5) ? 0 : 1;
}
