// The log sink.
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

namespace {
std::mutex& sink_mutex() {
    static std::mutex mutex;
    return mutex;
}
std::function<void(LogLevel, std::string_view)>& sink() {
    static std::function<void(LogLevel, std::string_view)> current;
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

void log(LogLevel level, std::string_view message) {
    std::lock_guard lock(sink_mutex());
    if (sink()) {
        sink()(level, message);
        return;
    }
    std::string line = std::string(level_name(level)) + ": " + std::string(message) + "\n";
    std::fputs(line.c_str(), stderr);
}

void set_log_sink(std::function<void(LogLevel, std::string_view)> new_sink) {
    std::lock_guard lock(sink_mutex());
    sink() = std::move(new_sink);
}

} // namespace engine
