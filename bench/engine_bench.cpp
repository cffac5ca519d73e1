// The runtime's frame cost by what runs: a frame of the real main scene, frames of large
// scenes where nothing updates, frames with many sequences waiting, and stopping one owner's
// sequences among many. Prints its rows of scripts/bench's table; exits 1 when one misses.
#include <benchmark/benchmark.h>

#include <coroutine>
#include <functional>
#include <vector>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "host/host.hpp"
#include "engine/component.hpp"
#include "engine/main_queue.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "screens/app_state.hpp"
#include "table.hpp"

namespace {

struct Plain : engine::Component {};

// A runtime with no platform and a virtual clock, stepping frames of 1/60 s.
struct Bare {
    engine::VirtualClock clock;
    engine::MainQueue queue;
    engine::Runtime rt{clock, queue, engine::Services{}};
    engine::Node* root = nullptr;
    Bare() {
        auto r = std::make_shared<engine::Node>("Canvas");
        rt.set_scene(std::make_unique<engine::Scene>(r));
        root = &rt.scene()->root();
    }
    ~Bare() { rt.set_scene(nullptr); }
    void step() {
        clock.advance_frame();
        rt.frame();
    }
};

void BM_MainSceneFrame(benchmark::State& state) {
    const auto temp = std::filesystem::temp_directory_path() / ("packdeck-bench-" + std::to_string(getpid()));
    automation::Options o;
    o.headless = true;
    o.data_dir = (temp / "data").string();
    o.gallery_dir = (temp / "gallery").string();
    o.log_file = (temp / "log.txt").string();
    o.ads = "consent=none";
    std::filesystem::create_directories(temp);
    app::reset_app_state();
    {
        automation::Host host(o);
        // The start-up shows the main menu after 14 to 15 s of the main scene.
        for (int i = 0; i < 60 * 40; ++i) host.step_frame();
        engine::Node* menu = host.runtime().scene() ? host.runtime().scene()->find_by_name("s2") : nullptr;
        if (!menu || !menu->active_in_hierarchy()) state.SkipWithError("the main menu did not come up");
        for (auto _ : state) host.step_frame();
        state.counters["nodes"] = static_cast<double>(host.runtime().scene()->nodes().size());
    }
    std::error_code ec;
    std::filesystem::remove_all(temp, ec);
}
BENCHMARK(BM_MainSceneFrame)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(false);

// Nodes in panels of 100, each with a component that does not update.
void BM_FrameNodesWithoutUpdates(benchmark::State& state) {
    Bare b;
    const auto n = state.range(0);
    engine::Node* panel = nullptr;
    for (int64_t i = 0; i < n; ++i) {
        if (i % 100 == 0) panel = &b.root->add_child("panel" + std::to_string(i / 100));
        panel->add_child("n" + std::to_string(i)).add_component<Plain>();
    }
    b.step();  // the starts, and each component's one update that shows it has none
    for (auto _ : state) b.step();
}
BENCHMARK(BM_FrameNodesWithoutUpdates)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(3);

struct NeverDone : platform::AsyncOp {};

enum WaitKind { Seconds, Until, NextFrame, Completion };

// One wait kind a sequence: what a frame costs is the runtime's, not a choice in its body.
template <WaitKind kind>
engine::Sequence waits(const NeverDone& op) {
    for (;;) {
        if constexpr (kind == Seconds) co_await engine::seconds(1e9);
        else if constexpr (kind == Until) co_await engine::until([] { return false; });
        else if constexpr (kind == NextFrame) co_await engine::next_frame();
        else co_await engine::completion(op);
    }
}

engine::Sequence waits(WaitKind kind, const NeverDone& op) {
    switch (kind) {
        case Seconds: return waits<Seconds>(op);
        case Until: return waits<Until>(op);
        case NextFrame: return waits<NextFrame>(op);
        default: return waits<Completion>(op);
    }
}

// A frame with range(1) sequences of one owner all waiting on range(0)'s kind, none due
// (next frame: all due, every frame).
void BM_FrameWaitingSequences(benchmark::State& state) {
    Bare b;
    NeverDone op;
    auto& owner = b.root->add_child("owner").add_component<Plain>();
    const auto kind = static_cast<WaitKind>(state.range(0));
    for (int64_t i = 0; i < state.range(1); ++i) owner.start_sequence(waits(kind, op));
    b.step();
    for (auto _ : state) b.step();
}
BENCHMARK(BM_FrameWaitingSequences)
    ->ArgNames({"kind", "n"})
    ->ArgsProduct({{Seconds, Until, NextFrame, Completion}, {1000, 10000, 100000}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5);

// The floors under the two waits tested every frame: N calls of a std::function (a condition
// that does not hold yet), and N resumes of a bare coroutine (a next frame).
void BM_FloorFunctionCalls(benchmark::State& state) {
    std::vector<std::function<bool()>> conditions;
    for (int64_t i = 0; i < state.range(0); ++i) conditions.emplace_back([] { return false; });
    for (auto _ : state) {
        bool any = false;
        for (auto& c : conditions) any |= c();
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_FloorFunctionCalls)->ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

struct BareCoroutine {
    struct promise_type {
        BareCoroutine get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
    std::coroutine_handle<promise_type> handle;
};
BareCoroutine forever() {
    for (;;) co_await std::suspend_always{};
}

void BM_FloorCoroutineResumes(benchmark::State& state) {
    std::vector<std::coroutine_handle<BareCoroutine::promise_type>> all;
    for (int64_t i = 0; i < state.range(0); ++i) all.push_back(forever().handle);
    for (auto _ : state)
        for (auto h : all) h.resume();
    for (auto h : all) h.destroy();
}
BENCHMARK(BM_FloorCoroutineResumes)->ArgName("n")->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->Repetitions(5);

// Stopping one owner's sequence while 10^5 others, of 10^5 owners, keep running.
void BM_StopOneOwnerAmong100k(benchmark::State& state) {
    Bare b;
    NeverDone op;
    auto& others = b.root->add_child("others");
    for (int i = 0; i < 100000; ++i) others.add_child("o" + std::to_string(i)).add_component<Plain>().start_sequence(waits(Seconds, op));
    auto& target = b.root->add_child("target").add_component<Plain>();
    for (auto _ : state) {
        state.PauseTiming();
        target.start_sequence(waits(Seconds, op));
        state.ResumeTiming();
        b.rt.stop_sequences(target);
    }
}
BENCHMARK(BM_StopOneOwnerAmong100k)->Unit(benchmark::kMicrosecond)->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
    bench::Capture capture;
    if (!bench::run_benchmarks(argc, argv, capture, true)) return 2;

    bool ok = true;
    // Targets in microseconds of the benchmark thread's CPU time (what waiting for a core on a
    // busy machine leaves out); 0: reported only.
    auto row = [&](const std::string& name, const std::string& figure, double target_us) {
        const auto* r = capture.find(name);
        if (!r) return;  // filtered out
        const double us = r->cpu_seconds.median * 1e6;
        const bool met = target_us <= 0 || us <= target_us;
        ok &= bench::table_row(figure, bench::format("%.3f", r->cpu_seconds, 1e6) + " us CPU",
                               target_us > 0 ? bench::format("<= %g us", target_us) : "-", met);
    };
    std::printf("\n");
    row("BM_MainSceneFrame", "frame of the main scene on the menu", 0);
    for (const char* n : {"1000", "10000", "100000"})
        row(std::string("BM_FrameNodesWithoutUpdates/") + n, std::string("frame with ") + n + " nodes, none updating",
            std::string(n) == "100000" ? 50 : 0);
    const char* kinds[] = {"seconds", "until", "next_frame", "completion"};
    for (int k = 0; k < 4; ++k)
        for (const char* n : {"1000", "10000", "100000"}) {
            // Timers and completions cost what is due; until and next frame are tested every frame.
            const bool flat = k == Seconds || k == Completion;
            row("BM_FrameWaitingSequences/kind:" + std::to_string(k) + "/n:" + n,
                std::string("frame with ") + n + " sequences waiting (" + kinds[k] + ")",
                flat && std::string(n) == "100000" ? 10 : 0);
        }
    row("BM_StopOneOwnerAmong100k", "stop one owner's sequences among 10^5", 10);
    // The waits tested every frame against their floors, at every size, by the CPU time each
    // took (their repetitions interleaved at random with the floors'), so that load from other
    // processes weighs on both alike.
    for (const char* n : {"1000", "10000", "100000"}) {
        const auto* until = capture.find(std::string("BM_FrameWaitingSequences/kind:") + std::to_string(Until) + "/n:" + n);
        const auto* next = capture.find(std::string("BM_FrameWaitingSequences/kind:") + std::to_string(NextFrame) + "/n:" + n);
        const auto* calls = capture.find(std::string("BM_FloorFunctionCalls/n:") + n);
        const auto* resumes = capture.find(std::string("BM_FloorCoroutineResumes/n:") + n);
        if (until && calls)
            ok &= bench::ratio_row(std::string("frame with ") + n + " until waits (floor: as many std::function calls)",
                                   until->cpu_seconds, calls->cpu_seconds, "%.1f", "us CPU", 3, 1e6);
        if (next && resumes)
            ok &= bench::ratio_row(std::string("frame with ") + n + " next_frame waits (floor: as many coroutine resumes)",
                                   next->cpu_seconds, resumes->cpu_seconds, "%.1f", "us CPU", 3, 1e6);
    }
    return ok && !capture.errors() ? 0 : 1;
}
