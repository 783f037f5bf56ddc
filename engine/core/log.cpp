// The log sink.
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {
// Passes log lines to one replaceable sink, or to standard error while the sink is empty. Both log
// and set_log_sink hold the same mutex. The mutex and sink are function-local statics, so they are
// ready even for code running during static initialisation.
std::mutex& sink_mutex() {
    static std::mutex mutex;
    return mutex;
}
LogSink& sink() {
    static LogSink current;
    return current;
}
const char* level_name(LogLevel level) {
    switch (level) {
    case LogLevel::Warning:
        return "WARNING";
    case LogLevel::Error:
        return "ERROR";
    default:
        return "INFO";
    }
}
} // namespace

void write_standard_error(LogLevel level, std::string_view message) {
    std::string line = std::string(level_name(level)) + ": " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

void log(LogLevel level, std::string_view message, SourceLocation where) {
    std::lock_guard lock(sink_mutex());
    if (sink()) {
        sink()(level, message, where.function, where.file, where.line);
        return;
    }
    write_standard_error(level, message);
}

void set_log_sink(LogSink new_sink) {
    // Waits for a running sink call to end, so the old sink is not called after this returns.
    std::lock_guard lock(sink_mutex());
    sink() = std::move(new_sink);
}

} // namespace engine
