// The event log's rules: where a server line goes, the redaction of contexts and error texts, the JSON line,
// the append with its rotation, and the error sink that hands the engine's errors and warnings to the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/variant.h"

namespace v45_events {

// A destination larger than this is rotated before the next line goes in.
inline constexpr uintmax_t ROTATE_BYTES = uintmax_t{4} * 1024 * 1024;
// A value this deep in a context is written as BOUNDED.
inline constexpr int MAX_DEPTH = 5;
inline constexpr size_t MAX_ARRAY = 32;
inline constexpr size_t MAX_TEXT = 1024;
inline constexpr size_t MAX_FUNCTION = 160;
inline const std::string BOUNDED = "[bounded]";
inline const std::string BEARER_MASK = "Bearer [redacted]";
inline const std::string REDACTED = "[redacted]";

// "error" for a failure, "arena" for "arena_"/"battle_" kinds, "auth" for the connection kinds, else "server".
std::string category(std::string_view event, bool failure);
// Kinds a production server keeps in its public activity ring.
bool is_public_kind(std::string_view event);

// The copy that may be written: credential-like keys dropped, arrays and texts cut, bearer values masked,
// anything five levels deep replaced by BOUNDED.
engine::Variant safe_log_context(const engine::Variant& value, int depth = 0);
// An error text for the log: long hexadecimal runs and "password=..."-style values masked.
std::string redact_error_text(std::string_view message);

// UTC "2026-03-01T08:05:09" of a wall-clock time in ms.
std::string utc_stamp(int64_t unix_ms);

// Appends the line and a line feed, rotating first ("<file>.1", "<file>.2") when the file is larger than
// ROTATE_BYTES; the file is closed again at once. False when the line could not be written.
bool append_line(const std::filesystem::path& file, std::string_view line);

// Errors and warnings from any thread, held until the main loop takes them (at most QUEUE_LIMIT between two
// takes; later ones are dropped).
class ErrorSink {
public:
    static constexpr size_t QUEUE_LIMIT = 100;
    static constexpr int ERROR = 0;
    static constexpr int WARNING = 1;

    // The report the log writes: function, file, line, error and type.
    static engine::Variant report(engine::LogLevel level, std::string_view message, std::string_view function,
                                  std::string_view file, int line);
    void add(engine::LogLevel level, std::string_view message, std::string_view function, std::string_view file,
             int line);
    std::vector<engine::Variant> take();

private:
    std::mutex mutex_;
    std::vector<engine::Variant> queue_;
};

// Makes the sink the engine log's one sink (lines still reach standard error); remove undoes it only while this
// sink is the installed one.
void install(const std::shared_ptr<ErrorSink>& sink);
void remove(const std::shared_ptr<ErrorSink>& sink);

} // namespace v45_events
