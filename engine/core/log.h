// Logging: lines to standard error through one mutex-guarded sink, so threads never interleave a line.
#pragma once

#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void log(LogLevel level, std::string_view message);
inline void log_info(std::string_view message) {
    log(LogLevel::Info, message);
}
inline void log_warning(std::string_view message) {
    log(LogLevel::Warning, message);
}
inline void log_error(std::string_view message) {
    log(LogLevel::Error, message);
}

// Replaces the sink (tests capture lines); an empty function restores standard error.
void set_log_sink(std::function<void(LogLevel, std::string_view)> sink);

} // namespace engine
