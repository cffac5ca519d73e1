#include "engine/log.hpp"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace engine {
namespace {

std::mutex g_mutex;
std::vector<std::shared_ptr<LogSink>> g_sinks;
double (*g_now)() = nullptr;

void emit(LogLevel level, std::string_view message) {
    const double t = g_now ? g_now() : 0.0;
    const std::string line = format_log_line(t, level, message);
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(g_mutex);
        sinks = g_sinks;
    }
    for (auto& s : sinks) s->write(level, line, message);
}

}  // namespace

void set_log_time_source(double (*now)()) { g_now = now; }

void add_log_sink(std::shared_ptr<LogSink> sink) {
    std::lock_guard lock(g_mutex);
    g_sinks.push_back(std::move(sink));
}

void remove_log_sink(const std::shared_ptr<LogSink>& sink) {
    std::lock_guard lock(g_mutex);
    std::erase(g_sinks, sink);
}

void clear_log_sinks() {
    std::lock_guard lock(g_mutex);
    g_sinks.clear();
}

void log_info(std::string_view message) { emit(LogLevel::Info, message); }
void log_error(std::string_view message) { emit(LogLevel::Error, message); }

std::string format_log_line(double seconds, LogLevel level, std::string_view message) {
    if (seconds < 0) seconds = 0;
    const auto ms_total = static_cast<long long>(seconds * 1000.0 + 0.5);
    const long long ms = ms_total % 1000;
    const long long s = (ms_total / 1000) % 60;
    const long long m = (ms_total / 60000) % 60;
    const long long h = ms_total / 3600000;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%02lld:%02lld:%02lld.%03lld %c ", h, m, s, ms,
                  level == LogLevel::Info ? 'I' : 'E');
    return std::string(stamp) + std::string(message);
}

void StderrSink::write(LogLevel, std::string_view line, std::string_view) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

FileSink::FileSink(const std::string& path) : m_file(std::fopen(path.c_str(), "a")) {
    if (!m_file) throw std::runtime_error("cannot open log file " + path);
}

FileSink::~FileSink() { std::fclose(m_file); }

void FileSink::write(LogLevel, std::string_view line, std::string_view) {
    std::fprintf(m_file, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(m_file);
}

void MemorySink::write(LogLevel level, std::string_view, std::string_view message) {
    std::lock_guard lock(m_mutex);
    if (m_capacity == 0) return;
    if (m_entries.size() == m_capacity) m_entries.pop_front();
    m_entries.push_back({level, std::string(message)});
}

bool MemorySink::contains(std::string_view text) const {
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [&](const Entry& e) { return e.message.find(text) != std::string::npos; });
}

std::vector<MemorySink::Entry> MemorySink::entries() const {
    std::lock_guard lock(m_mutex);
    return {m_entries.begin(), m_entries.end()};
}

std::vector<std::string> MemorySink::messages() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& e : m_entries) out.push_back(e.message);
    return out;
}

void MemorySink::clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

}  // namespace engine
