// Delivers a 256 MiB package through the desktop assets backend, the way the install button
// does (stream into a temporary file beside the target, then rename), and compares it with cp
// copying the same file on the same disk. Prints the peak memory the delivery adds to the app
// at rest and the time ratio against cp.
//
// The files live in $TMPDIR (or the system's temporary folder); put it on the disk the app's
// private storage would use.
#include <benchmark/benchmark.h>

#include "table.hpp"
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/clock.hpp"
#include "engine/runtime.hpp"
#include "platform/desktop/files/file_assets.hpp"

extern char** environ;

namespace {
namespace fs = std::filesystem;

constexpr std::size_t kPackageBytes = std::size_t(256) << 20;
constexpr double kMaxGrowthMiB = 8.0;
constexpr double kMaxRatio = 1.2;

struct Files {
    fs::path dir, package, delivered, copied;
};

fs::path g_made_dir;  // removed at exit

Files& files() {
    static Files f = [] {
        Files f;
        std::string tmpl = (fs::temp_directory_path() / "packdeck-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot make a temporary folder");
        f.dir = g_made_dir = tmpl;
        f.package = f.dir / "assets" / "big.mcaddon";
        f.delivered = f.dir / "data" / "big.mcaddon";
        f.copied = f.dir / "cp" / "big.mcaddon";
        for (const auto& p : {f.package, f.delivered, f.copied}) fs::create_directories(p.parent_path());
        // Incompressible bytes, written a chunk at a time so making them costs no memory.
        std::ofstream out(f.package, std::ios::binary);
        std::vector<std::uint64_t> chunk((1 << 20) / sizeof(std::uint64_t));
        std::uint64_t x = 0x9e3779b97f4a7c15ull;
        for (std::size_t done = 0; done < kPackageBytes; done += chunk.size() * sizeof(chunk[0])) {
            for (auto& w : chunk) {
                x ^= x << 13, x ^= x >> 7, x ^= x << 17;
                w = x;
            }
            out.write(reinterpret_cast<const char*>(chunk.data()), std::streamsize(chunk.size() * sizeof(chunk[0])));
        }
        if (!out.flush()) throw std::runtime_error("cannot write " + f.package.string());
        return f;
    }();
    return f;
}

// Peak resident memory in KiB since the last reset.
long peak_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    rusage ru{};
    ::getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Lowers the peak to what is resident now, so the next peak belongs to what runs next.
bool reset_peak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

long resident_kib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

struct Figures {
    std::vector<double> deliver_seconds, cp_seconds;
    double worst_growth_mib = 0;
    bool peak_reset = true;
} figures;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_DeliverPackage(benchmark::State& state) {
    const Files& f = files();
    engine::VirtualClock clock;
    engine::MainQueue queue;
    engine::Runtime runtime(clock, queue, {});
    platform::desktop::FileAssets assets(queue);
    runtime.set_wait_for_io(true);  // a frame waits for the copy, then takes its completion
    auto deliver = [&] {
        auto request = assets.copy_to_file(f.package.string(), f.delivered.string());
        while (!request->done()) {
            clock.advance_frame();
            runtime.frame();
        }
        return request;
    };
    static bool warm = false;  // the first, untimed, makes the copy every timed one replaces
    if (!warm) warm = !deliver()->failed();
    for (auto _ : state) {
        state.PauseTiming();
        figures.peak_reset = reset_peak() && figures.peak_reset;
        const long before = figures.peak_reset ? resident_kib() : peak_kib();
        state.ResumeTiming();

        const auto started = std::chrono::steady_clock::now();
        const auto request = deliver();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;

        state.PauseTiming();
        if (request->failed()) {
            state.SkipWithError(request->error().c_str());
            break;
        }
        figures.deliver_seconds.push_back(took.count());
        figures.worst_growth_mib = std::max(figures.worst_growth_mib, double(peak_kib() - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_growth_MiB"] = figures.worst_growth_mib;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPackageBytes));
}

void BM_CpSameFile(benchmark::State& state) {
    const Files& f = files();
    const std::string src = f.package.string(), dst = f.copied.string();
    auto cp = [&] {
        std::vector<char*> argv = {const_cast<char*>("cp"), const_cast<char*>(src.c_str()),
                                   const_cast<char*>(dst.c_str()), nullptr};
        pid_t pid = 0;
        int status = 0;
        return ::posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) == 0 && ::waitpid(pid, &status, 0) == pid &&
               WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    static bool warm = false;  // as the delivery's
    if (!warm) warm = cp();
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        if (!cp()) {
            state.SkipWithError("cp failed");
            break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        figures.cp_seconds.push_back(took.count());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kPackageBytes));
}

// Both replace an existing copy, as a second install does (each makes its copy first, untimed,
// which also warms the disk cache); one copy a repetition, the repetitions of the two
// interleaved at random, so that each sees the disk and memory as busy as the other.
BENCHMARK(BM_CpSameFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(10);
BENCHMARK(BM_DeliverPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);  // a flag given on the command line wins
    argc = static_cast<int>(args.size());
    argv = args.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    int rc = 0;
    try {
        files();
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        const double deliver = median(figures.deliver_seconds), cp = median(figures.cp_seconds);
        const double ratio = cp > 0 ? deliver / cp : 0;
        const bool memory_ok = figures.worst_growth_mib < kMaxGrowthMiB;
        const bool time_ok = cp > 0 && ratio <= kMaxRatio;
        std::printf("\nDelivery of a %zu MiB package (median of %zu runs; cp: %zu runs)\n",
                    kPackageBytes >> 20, figures.deliver_seconds.size(), figures.cp_seconds.size());
        std::printf("  peak memory growth: %.2f MiB over the app at rest (target < %.0f MiB)%s  %s\n",
                    figures.worst_growth_mib, kMaxGrowthMiB,
                    figures.peak_reset ? "" : " [peak could not be reset; figure from ru_maxrss]",
                    memory_ok ? "ok" : "OVER");
        std::printf("  time: %.1f ms, cp %.1f ms, ratio %.2f (target <= %.1f)  %s\n", deliver * 1e3, cp * 1e3,
                    ratio, kMaxRatio, time_ok ? "ok" : "OVER");
        bench::table_row("delivery of 256 MiB: peak memory over the app at rest",
                         bench::format("%.2f MiB", figures.worst_growth_mib), bench::format("< %.0f MiB", kMaxGrowthMiB),
                         memory_ok);
        bench::table_row("delivery of 256 MiB: time against cp", bench::format("%.2fx", ratio),
                         bench::format("<= %.1fx", kMaxRatio), time_ok);
        rc = memory_ok && time_ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "delivery_bench: %s\n", e.what());
        rc = 2;
    }
    std::error_code ec;
    if (!g_made_dir.empty()) fs::remove_all(g_made_dir, ec);
    return rc;
}
