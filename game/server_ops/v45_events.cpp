// The event log's rules and the error sink.
#include "game/server_ops/v45_events.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "engine/core/utf8.h"

namespace v45_events {

namespace {

// Sorts events into categories, removes credentials from what is logged, appends lines to a
// rotating file and collects engine warnings and errors. Structured values go through
// safe_log_context, which filters by key, and free error text through redact_error_text, which
// searches for patterns. Once a sink is installed, engine messages reach ErrorSink::add, which
// queues redacted reports until take empties the queue. The queue has its own mutex, apart from
// the one that guards which sink is installed.
char lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lower(c);
    }
    return out;
}

// Case-insensitive "word" at text[at].
bool word_at(std::string_view text, size_t at, std::string_view word) {
    // Needs at <= text.size(), because the subtraction is unsigned. The word must be given in
    // lower case, since only the text's characters are lowered.
    if (text.size() - at < word.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (lower(text[at + i]) != word[i]) {
            return false;
        }
    }
    return true;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

bool token_char(char c) {
    // The cast matters: a negative char passed to std::isalnum is undefined behaviour, and bytes
    // of UTF-8 text can be negative.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-';
}

bool hex_digit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool credential_key(std::string_view key) {
    // Entries must be lower case, because the key is lowered before the comparison. The whole key
    // has to match: "Token" is caught, "token_count" is not.
    static const std::array<std::string_view, 11> keys = {
        "password",      "token", "v42_resume_secret", "resume_secret", "secret", "credential",
        "authorization", "nonce", "private_api_key",   "db_password",   "api_key"};
    const std::string low = lowered(key);
    for (std::string_view k : keys) {
        if (low == k) {
            return true;
        }
    }
    return false;
}

// "bearer", blanks and a run of token characters become BEARER_MASK.
std::string mask_bearer(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (word_at(text, i, "bearer")) {
            size_t j = i + 6;
            while (j < text.size() && blank(text[j])) {
                ++j;
            }
            size_t k = j;
            while (k < text.size() && token_char(text[k])) {
                ++k;
            }
            // At least one blank and one token character are required. In "Bearer abc.def" j is 7
            // and k is 14, so all of it is replaced; the word "bearer" alone is copied as ordinary
            // text.
            if (j > i + 6 && k > j) {
                out += BEARER_MASK;
                i = k;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

} // namespace

std::string category(std::string_view event, bool failure) {
    // Failure outranks the name, so a failed event starting with "arena_" is filed under "error".
    if (failure) {
        return "error";
    }
    if (event.starts_with("arena_") || event.starts_with("battle_")) {
        return "arena";
    }
    if (event == "player_connect" || event == "player_disconnect" || event == "player_authenticated" ||
        event == "reconnect") {
        return "auth";
    }
    return "server";
}

bool is_public_kind(std::string_view event) {
    static const std::array<std::string_view, 8> kinds = {
        "player_authenticated", "player_disconnect", "reconnect", "session_join_complete",
        "arena_completed",      "battle_start",      "room_join", "mission_start"};
    for (std::string_view k : kinds) {
        if (event == k) {
            return true;
        }
    }
    return false;
}

engine::Variant safe_log_context(const engine::Variant& value, int depth) {
    // Bounds the recursion. Whatever sits at this depth is replaced, plain numbers and strings
    // included.
    if (depth >= MAX_DEPTH) {
        return engine::Variant(BOUNDED);
    }
    if (value.is_object()) {
        engine::Variant out = engine::Variant::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // A credential key is left out together with everything below it, so its value is
            // never visited.
            if (!credential_key(it.key())) {
                out[it.key()] = safe_log_context(it.value(), depth + 1);
            }
        }
        return out;
    }
    if (value.is_array()) {
        engine::Variant out = engine::Variant::array();
        // Elements past MAX_ARRAY are dropped, with no mark in the output.
        for (size_t i = 0; i < value.size() && i < MAX_ARRAY; ++i) {
            out.push_back(safe_log_context(value[i], depth + 1));
        }
        return out;
    }
    if (value.is_string()) {
        // The text is cut before it is masked, which bounds the scan for long strings.
        return engine::Variant(mask_bearer(engine::utf8::prefix(value.get_ref<const std::string&>(), MAX_TEXT)));
    }
    return value;
}

std::string redact_error_text(std::string_view message) {
    const std::string_view text = engine::utf8::prefix(message, MAX_TEXT);
    static const std::array<std::string_view, 4> words = {"bearer", "password", "secret", "token"};
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        // A whole run of at least 64 hexadecimal characters goes, so no part of a longer key is left.
        size_t run = i;
        while (run < text.size() && hex_digit(text[run])) {
            ++run;
        }
        // A run of 70 is replaced whole; a run of 63 falls through to the word check and is
        // otherwise copied character by character.
        if (run - i >= 64) {
            out += REDACTED;
            i = run;
            continue;
        }
        bool masked = false;
        for (std::string_view word : words) {
            if (!word_at(text, i, word)) {
                continue;
            }
            size_t j = i + word.size();
            while (j < text.size() && (text[j] == '=' || text[j] == ':' || blank(text[j]))) {
                ++j;
            }
            // Without a separator the word is ordinary text, such as the start of "tokens", and
            // the other words are still tried.
            if (j == i + word.size()) {
                continue;
            }
            // The value ends at a blank, comma or semicolon, which stays in the output:
            // "token=abc, retry" becomes REDACTED followed by ", retry".
            while (j < text.size() && !blank(text[j]) && text[j] != ',' && text[j] != ';') {
                ++j;
            }
            out += REDACTED;
            i = j;
            masked = true;
            break;
        }
        if (masked) {
            continue;
        }
        out += text[i++];
    }
    return out;
}

std::string utc_stamp(int64_t unix_ms) {
    // Division truncates toward zero, so negative times are shifted first to round down: -1 ms
    // gives second -1, and -1000 ms gives -1 as well.
    const std::time_t seconds = static_cast<std::time_t>(unix_ms >= 0 ? unix_ms / 1000 : (unix_ms - 999) / 1000);
    std::tm parts{};
    // gmtime_r fills the caller's struct rather than a shared one, so threads do not disturb each
    // other. It returns null when the year cannot be represented.
    if (gmtime_r(&seconds, &parts) == nullptr) {
        return "1970-01-01T00:00:00";
    }
    std::array<char, 32> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%S", &parts);
    return text.data();
}

bool append_line(const std::filesystem::path& file, std::string_view line) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    // A missing file sets the error and skips rotation; a file of exactly ROTATE_BYTES is still
    // appended to.
    if (!error && size > ROTATE_BYTES) {
        std::filesystem::path first = file;
        first += ".1";
        std::filesystem::path second = file;
        second += ".2";
        // The oldest goes first: ".2" is removed, ".1" becomes ".2", then the current file becomes
        // ".1". Another order would overwrite a generation before it had moved on.
        std::filesystem::remove(second, error);
        if (std::filesystem::exists(first, error)) {
            std::filesystem::rename(first, second, error);
        }
        std::filesystem::rename(file, first, error);
    }
    std::FILE* out = std::fopen(file.c_str(), "ab");
    if (out == nullptr) {
        return false;
    }
    bool ok = std::fwrite(line.data(), 1, line.size(), out) == line.size();
    // Each call stands left of the &&, so it runs even after an earlier failure. That way the
    // stream is always closed, and one failure still makes the result false.
    ok = std::fputc('\n', out) != EOF && ok;
    ok = std::fflush(out) == 0 && ok;
    return std::fclose(out) == 0 && ok;
}

engine::Variant ErrorSink::report(engine::LogLevel level, std::string_view message, std::string_view function,
                                  std::string_view file, int line) {
    std::string error = redact_error_text(message);
    // An empty message is replaced by the level's name, so a report always carries some error
    // text.
    if (error.empty()) {
        error = level == engine::LogLevel::Warning ? "WARNING" : "ERROR";
    }
    // Engine sources never lie inside the packaged data, so only their file name goes out.
    return engine::Variant{{"function", std::string(engine::utf8::prefix(function, MAX_FUNCTION))},
                           {"file", std::filesystem::path(file).filename().string()},
                           {"line", line},
                           {"error", error},
                           {"type", level == engine::LogLevel::Warning ? WARNING : ERROR}};
}

void ErrorSink::add(engine::LogLevel level, std::string_view message, std::string_view function, std::string_view file,
                    int line) {
    if (level == engine::LogLevel::Info) {
        return;
    }
    // The report is built before the lock is taken, so other threads do not wait for the
    // redaction.
    engine::Variant built = report(level, message, function, file, line);
    std::lock_guard lock(mutex_);
    // When the queue is full the new report is dropped and the earlier ones stay.
    if (queue_.size() < QUEUE_LIMIT) {
        queue_.push_back(std::move(built));
    }
}

std::vector<engine::Variant> ErrorSink::take() {
    std::vector<engine::Variant> taken;
    std::lock_guard lock(mutex_);
    // Swapping with an empty vector hands over all reports at once and gives the queue its full
    // room again.
    taken.swap(queue_);
    return taken;
}

namespace {
std::mutex& installed_mutex() {
    // A local static is created on first use, and its initialisation is thread-safe, so logging
    // set up during static initialisation finds it ready.
    static std::mutex mutex;
    return mutex;
}
std::weak_ptr<ErrorSink>& installed() {
    // Weak, because it only records which sink is current; the function given to the engine holds
    // the owning pointer.
    static std::weak_ptr<ErrorSink> current;
    return current;
}
} // namespace

void install(const std::shared_ptr<ErrorSink>& sink) {
    std::lock_guard lock(installed_mutex());
    installed() = sink;
    // The captured shared pointer keeps the sink alive while the engine can still call it.
    // Messages of every level still go to standard error, including those that add ignores.
    engine::set_log_sink(engine::LogSink([sink](engine::LogLevel level, std::string_view message,
                                                std::string_view function, std::string_view file, int line) {
        sink->add(level, message, function, file, line);
        engine::write_standard_error(level, message);
    }));
}

void remove(const std::shared_ptr<ErrorSink>& sink) {
    std::lock_guard lock(installed_mutex());
    // Only the current sink is taken out: if B was installed after A, removing A leaves B working.
    if (installed().lock() == sink) {
        installed().reset();
        engine::set_log_sink(engine::LogSink());
    }
}

} // namespace v45_events
