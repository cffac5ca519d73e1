// The Java bridge: one call from C++ to Java and back over JNI, beside the same call on the
// desktop's C++ stand-in; the Java VM's start; the process's memory over 10^4 calls. Prints its
// rows of scripts/bench's table; only the memory has a target (none kept by the bridge).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <string>

#include "platform/java_stand_in/java_stand_in.hpp"
#include "platform/desktop/system/desktop_jvm.hpp"
#include "platform/jni/jni_java.hpp"
#include "table.hpp"

namespace {

double g_vm_start_ms = 0;
platform::jni::JniJava* g_jni = nullptr;
platform::java_stand_in::JavaStandIn g_stand_in;

platform::Java& bridge(const benchmark::State& state) {
    return state.range(0) ? static_cast<platform::Java&>(*g_jni) : g_stand_in;
}

// An instance method with a text in and an object back (the share chain's kind of call).
void BM_Call(benchmark::State& state) {
    platform::Java& java = bridge(state);
    const auto intent = java.new_object(java.find_class("android.content.Intent"), {});
    const std::vector<platform::JavaValue> args{std::string("text/plain")};
    for (auto _ : state) benchmark::DoNotOptimize(java.call(intent, "setType", args));
}
BENCHMARK(BM_Call)->ArgName("jni")->Arg(0)->Arg(1)->Repetitions(3);

void BM_StaticField(benchmark::State& state) {
    platform::Java& java = bridge(state);
    const auto cls = java.find_class("android.content.Intent");
    for (auto _ : state) benchmark::DoNotOptimize(java.get_static_field(cls, "ACTION_SEND"));
}
BENCHMARK(BM_StaticField)->ArgName("jni")->Arg(0)->Arg(1)->Repetitions(3);

long rss_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// Resident memory added by 5 x 10^4 calls of the share chain's kinds once warm (10^5 calls
// first). The VM runs with a capped heap: an uncapped one keeps growing into its garbage for a
// long while, which would hide what the bridge itself keeps.
long memory_growth_kib(platform::Java& java) {
    auto calls = [&] {
        const auto cls = java.find_class("android.content.Intent");
        for (int i = 0; i < 10000; ++i) {
            auto intent = java.new_object(cls, {});
            java.call(intent, "setType", {std::string("text/plain")});
            java.get_static_field(cls, "EXTRA_TEXT");
            java.call_static(cls, "createChooser", {intent, std::string("Share")});
        }
    };
    for (int i = 0; i < 10; ++i) calls();
    const long before = rss_kib();
    for (int i = 0; i < 5; ++i) calls();
    return rss_kib() - before;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    const auto t0 = std::chrono::steady_clock::now();
    JavaVM* vm = platform::desktop::start_jvm(
        {{PACKDECK_JAVA_DIR "/packdeck.jar", PACKDECK_JAVA_DIR "/packdeck-desktop.jar"}, {"-Xmx32m"}});
    g_vm_start_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    platform::jni::JniJava jni(vm);
    g_jni = &jni;

    bench::Capture capture;
    benchmark::RunSpecifiedBenchmarks(&capture);
    benchmark::Shutdown();

    auto row = [&](const std::string& name, const std::string& figure) {
        if (const auto* r = capture.find(name)) bench::table_row(figure, bench::format("%.3f", r->seconds, 1e6) + " us", "-", true);
    };
    std::printf("\n");
    row("BM_Call/jni:1", "Java bridge call over JNI (text in, object back)");
    row("BM_Call/jni:0", "Java bridge call on the C++ stand-in");
    row("BM_StaticField/jni:1", "Java static field read over JNI");
    row("BM_StaticField/jni:0", "Java static field read on the C++ stand-in");
    bench::table_row("Java VM start (libjvm loaded, VM created)", bench::format("%.1f ms", g_vm_start_ms), "-", true);
    const long growth = memory_growth_kib(jni);
    const bool steady = bench::table_row("memory added by 5 x 10^4 share-chain calls over JNI (warm, -Xmx32m)",
                                         bench::format("%.0f KiB", double(growth)), "<= 256 KiB", growth <= 256);
    return steady ? 0 : 1;
}
