#pragma once
// Rows of the table scripts/bench prints: figure, measured, target, met. Each benchmark program
// prints its rows and, when PACKDECK_BENCH_TABLE names a file, appends them to it (tab-separated).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bench {

inline bool table_row(const std::string& figure, const std::string& measured, const std::string& target, bool met) {
    std::printf("%-60s %s   target %s %s\n", figure.c_str(), measured.c_str(), target.c_str(), met ? "ok" : "MISSED");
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

// One figure over its repetitions: the median is the headline, min and max show the spread.
struct Spread {
    double median = 0, min = 0, max = 0;
};

inline Spread spread(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    s.min = v.front();
    s.max = v.back();
    return s;
}

// "12.3 (11.9-14.0)": the median, then min-max when there was more than one repetition.
inline std::string format(const char* fmt, const Spread& s, double scale = 1) {
    std::string out = format(fmt, s.median * scale);
    if (s.min != s.max) out += " (" + format(fmt, s.min * scale) + "-" + format(fmt, s.max * scale) + ")";
    return out;
}

// Console output as usual, and each run's real and CPU time per iteration (seconds) and counters
// kept over its repetitions. The table reports medians: the best run would flatter every figure, the
// worst would show the rest of the machine.
class Capture : public benchmark::ConsoleReporter {
public:
    struct Result {
        Spread seconds;
        Spread cpu_seconds;  // the benchmark thread's CPU time: what load on other cores leaves alone
        std::map<std::string, Spread> counters;
        double counter(const std::string& name) const { return counters.at(name).median; }
    };

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.error_occurred) ++m_errors;
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const std::string name = r.run_name.function_name + (r.run_name.args.empty() ? "" : "/" + r.run_name.args);
            Samples& s = m_samples[name];
            s.seconds.push_back(r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit));
            s.cpu_seconds.push_back(r.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(r.time_unit));
            for (const auto& [counter, c] : r.counters) s.counters[counter].push_back(c.value);
            Result& out = m_results[name];
            out.seconds = spread(s.seconds);
            out.cpu_seconds = spread(s.cpu_seconds);
            for (const auto& [counter, values] : s.counters) out.counters[counter] = spread(values);
        }
    }
    const Result* find(const std::string& name) const {
        auto it = m_results.find(name);
        return it == m_results.end() ? nullptr : &it->second;
    }
    // Runs that failed: their figures are missing from the table, which must not pass for met.
    int errors() const { return m_errors; }

private:
    int m_errors = 0;
    struct Samples {
        std::vector<double> seconds, cpu_seconds;
        std::map<std::string, std::vector<double>> counters;
    };
    std::map<std::string, Samples> m_samples;
    std::map<std::string, Result> m_results;
};

// A figure beside its floor, measured in the same run: "now / floor = ratio", met when the ratio
// is at most `goal` (0: reported only, beside another floor). A floor of nothing (a window that
// never woke) is met only by nothing.
inline bool ratio_row(const std::string& figure, const Spread& now, const Spread& floor, const char* fmt,
                      const char* unit, double goal, double scale = 1) {
    const std::string ratio = floor.median > 0 ? format("%.2fx", now.median / floor.median) : now.median > 0 ? "inf" : "0/0";
    return table_row(figure, format(fmt, now, scale) + " " + unit + " / floor " + format(fmt, floor, scale) + " " + unit + " = " + ratio,
                     goal > 0 ? format("<= %gx", goal) : "-", goal <= 0 || now.median <= goal * floor.median);
}

// Runs the benchmarks the command line selects and returns what they measured; false when the
// command line holds an argument no benchmark takes. With `interleaved`, repetitions come in
// random order across benchmarks: a figure and its floor see the same machine, not one its
// quiet minute and the other its busy one (a flag given on the command line wins).
inline bool run_benchmarks(int argc, char** argv, Capture& capture, bool interleaved = false) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (interleaved) args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return false;
    benchmark::RunSpecifiedBenchmarks(&capture);
    benchmark::Shutdown();
    return true;
}

}  // namespace bench
