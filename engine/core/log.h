// Logging: lines to standard error through one mutex-guarded sink, so threads never interleave a line. Every
// line carries where it was written (function, file, line), so a sink can say where an error came from.
#pragma once

#include <concepts>
#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Where a line was logged, filled in at the caller. Both compilers' builtins do this as default arguments;
// the standard's source_location needs a newer Clang than the fuzz builds use.
struct SourceLocation {
    const char* function = "";
    const char* file = "";
    int line = 0;

    static constexpr SourceLocation current(const char* function = __builtin_FUNCTION(),
                                            const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
        return {function, file, line};
    }
};

void log(LogLevel level, std::string_view message, SourceLocation where = SourceLocation::current());
inline void log_info(std::string_view message, SourceLocation where = SourceLocation::current()) {
    log(LogLevel::Info, message, where);
}
inline void log_warning(std::string_view message, SourceLocation where = SourceLocation::current()) {
    log(LogLevel::Warning, message, where);
}
inline void log_error(std::string_view message, SourceLocation where = SourceLocation::current()) {
    log(LogLevel::Error, message, where);
}

// The one sink: level, message, and the writing function, source file and line. It runs under the log's
// mutex on whatever thread logged, so it must not log itself.
using LogSink = std::function<void(LogLevel level, std::string_view message, std::string_view function,
                                   std::string_view file, int line)>;

// Replaces the sink; an empty function restores standard error.
void set_log_sink(LogSink sink);
// A sink that only wants the level and the message (tests capturing lines).
template <typename F>
requires std::invocable<F&, LogLevel, std::string_view>
void set_log_sink(F sink) {
    set_log_sink(LogSink([sink = std::move(sink)](LogLevel level, std::string_view message, std::string_view,
                                                  std::string_view, int) mutable { sink(level, message); }));
}

// What the log does without a sink: "LEVEL: message" and a line feed on standard error. A sink that wants the
// lines on standard error as well calls it.
void write_standard_error(LogLevel level, std::string_view message);

} // namespace engine
