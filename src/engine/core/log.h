#pragma once
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { debug = 0, info = 1, warn = 2, error = 3 };

// Printf-style logging to stderr with a level and a tag: "[warn] audio: no sound 'x'".
// Thread-safe enough for one game thread; sinks added by tests see every line.
void log_write(LogLevel level, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

void set_log_level(LogLevel min_level);
// Whether a line of this level would reach anyone (stderr or a sink): lets callers skip
// building costly debug lines.
bool log_enabled(LogLevel level);  // lines below it are dropped (not counted)
LogLevel log_level();
long log_warning_count();  // warnings and errors written since start (or the last reset)
void reset_log_counts();

// Extra receiver of every written line (level, tag, message). Returns an id for remove.
using LogSink = std::function<void(LogLevel, const std::string& tag, const std::string& msg)>;
int add_log_sink(LogSink sink);
void remove_log_sink(int id);

// Collects log lines while alive; for tests that check a warning was (not) given.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool contains(const std::string& needle) const;  // any line (tag: msg) holding it
    int count(const std::string& needle) const;
    const std::string& text() const { return _text; }  // every line, "\n"-joined

private:
    int _id = -1;
    std::string _text;
};

}  // namespace engine

#define log_debug(tag, ...) ::engine::log_write(::engine::LogLevel::debug, tag, __VA_ARGS__)
#define log_info(tag, ...) ::engine::log_write(::engine::LogLevel::info, tag, __VA_ARGS__)
#define log_warn(tag, ...) ::engine::log_write(::engine::LogLevel::warn, tag, __VA_ARGS__)
#define log_error(tag, ...) ::engine::log_write(::engine::LogLevel::error, tag, __VA_ARGS__)
