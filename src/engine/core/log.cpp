/*
 * Formats each line once, then writes it to stderr and hands it to the registered sinks. Level,
 * warning count and sinks live in one process-wide state. LogCapture is built on the sink
 * functions and gathers lines into a string for searching.
 */
#include "engine/core/log.h"

#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    LogLevel min_level = LogLevel::info;
    long warnings = 0;
    int next_sink = 1;
    std::map<int, LogSink> sinks;
};

LogState& state() {
    static LogState s;  // the one process-wide sink: stderr is process-wide too
    return s;
}

const char* level_name(LogLevel level) {
    switch (level) {
        case LogLevel::debug:
            return "debug";
        case LogLevel::info:
            return "info";
        case LogLevel::warn:
            return "warn";
        case LogLevel::error:
            return "error";
    }
    return "?";
}

}  // namespace

bool log_enabled(LogLevel level) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // With a sink registered every level counts as enabled, since sinks also get the lines that
    // stderr filters out.
    return level >= s.min_level || !s.sinks.empty();
}

void log_write(LogLevel level, const char* tag, const char* fmt, ...) {
    LogState& s = state();
    // Warnings and errors go on even below the minimum level, so they are still counted and reach
    // the sinks. log_enabled() releases the mutex before it is taken again below; it is not
    // recursive.
    if (level < LogLevel::warn && !log_enabled(level)) return;
    char buf[2048];
    va_list args;
    va_start(args, fmt);
    // Longer messages are cut to 2047 characters plus the terminator.
    vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);

    std::map<int, LogSink> sinks;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (level >= LogLevel::warn) ++s.warnings;
        sinks = s.sinks;
        if (level >= s.min_level) fprintf(stderr, "[%s] %s: %s\n", level_name(level), tag, buf);
    }
    // Runs on a copy after the lock is released, so a sink may itself log or add and remove sinks
    // without deadlock. Map order means sinks run in the order they were added.
    for (auto& [id, sink] : sinks) sink(level, tag, buf);
}

void set_log_level(LogLevel min_level) {
    state().min_level = min_level;
}
LogLevel log_level() {
    return state().min_level;
}

long log_warning_count() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().warnings;
}

void reset_log_counts() {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().warnings = 0;
}

int add_log_sink(LogSink sink) {
    std::lock_guard<std::mutex> lock(state().mutex);
    int id = state().next_sink++;
    state().sinks[id] = std::move(sink);
    return id;
}

void remove_log_sink(int id) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sinks.erase(id);
}

LogCapture::LogCapture() {
    // The sink holds this object's address, so the destructor has to unregister it.
    _id = add_log_sink([this](LogLevel, const std::string& tag, const std::string& msg) {
        _text += tag + ": " + msg + "\n";
    });
}

LogCapture::~LogCapture() {
    remove_log_sink(_id);
}

bool LogCapture::contains(const std::string& needle) const {
    return _text.find(needle) != std::string::npos;
}

int LogCapture::count(const std::string& needle) const {
    int n = 0;
    // Resumes after the whole match, so matches do not overlap: "aa" is found twice in "aaaa".
    for (size_t pos = _text.find(needle); pos != std::string::npos;
         pos = _text.find(needle, pos + needle.size()))
        ++n;
    return n;
}

}  // namespace engine
