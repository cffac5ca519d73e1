#pragma once
// Rows of the table scripts/bench prints: figure, measured, target, met. Each benchmark program
// prints its rows and, when PACKDECK_BENCH_TABLE names a file, appends them to it (tab-separated).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace bench {

inline bool table_row(const std::string& figure, const std::string& measured, const std::string& target, bool met) {
    std::printf("%-60s %14s   target %-12s %s\n", figure.c_str(), measured.c_str(), target.c_str(), met ? "ok" : "MISSED");
    if (const char* path = std::getenv("PACKDECK_BENCH_TABLE")) {
        if (std::FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\t%s\t%s\t%s\n", figure.c_str(), measured.c_str(), target.c_str(), met ? "ok" : "MISSED");
            std::fclose(f);
        }
    }
    return met;
}

inline std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Console output as usual, and each run's real time per iteration (seconds) and counters kept,
// the best of its repetitions.
class Capture : public benchmark::ConsoleReporter {
public:
    struct Result {
        double seconds = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Result> results;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            Result out;
            out.seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            for (const auto& [name, c] : r.counters) out.counters[name] = c.value;
            // Repetitions: the best one, the least disturbed by the rest of the machine.
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            auto [it, fresh] = results.emplace(name, out);
            if (!fresh && out.seconds < it->second.seconds) it->second = out;
        }
    }
    const Result* find(const std::string& name) const {
        auto it = results.find(name);
        return it == results.end() ? nullptr : &it->second;
    }
};

// Runs the benchmarks the command line selects and returns what they measured; false when the
// command line holds an argument no benchmark takes.
inline bool run_benchmarks(int& argc, char** argv, Capture& capture) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
    benchmark::RunSpecifiedBenchmarks(&capture);
    benchmark::Shutdown();
    return true;
}

}  // namespace bench
