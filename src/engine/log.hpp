#pragma once
// Engine log: lines "HH:MM:SS.mmm I message" to every registered sink.
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Error };

class LogSink {
public:
    virtual ~LogSink() = default;
    // `line` is the formatted line; `message` the bare text.
    virtual void write(LogLevel level, std::string_view line, std::string_view message) = 0;
};

// Formats the stamp from the game clock's seconds; set by the runtime.
void set_log_time_source(double (*now)());
void add_log_sink(std::shared_ptr<LogSink> sink);
void remove_log_sink(const std::shared_ptr<LogSink>& sink);
void clear_log_sinks();

void log_info(std::string_view message);
void log_error(std::string_view message);

std::string format_log_line(double seconds, LogLevel level, std::string_view message);

class StderrSink : public LogSink {
public:
    void write(LogLevel, std::string_view line, std::string_view) override;
};

class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path);  // throws std::runtime_error when it cannot open
    ~FileSink() override;
    void write(LogLevel, std::string_view line, std::string_view) override;

private:
    std::FILE* m_file;
};

// Keeps the latest messages, for tests and script expectations: a ring, so a long run (the
// window stays up for hours) holds a bounded amount.
class MemorySink : public LogSink {
public:
    static constexpr std::size_t kDefaultCapacity = 10000;
    explicit MemorySink(std::size_t capacity = kDefaultCapacity) : m_capacity(capacity) {}
    struct Entry {
        LogLevel level;
        std::string message;
    };
    void write(LogLevel level, std::string_view line, std::string_view message) override;
    bool contains(std::string_view text) const;
    std::vector<Entry> entries() const;
    std::vector<std::string> messages() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::size_t m_capacity;
    std::deque<Entry> m_entries;
};

}  // namespace engine
