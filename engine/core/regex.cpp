// PCRE2 behind Regex.
#include "engine/core/regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace engine {

namespace {

struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using MatchData = std::unique_ptr<pcre2_match_data, MatchDataDeleter>;

// The match block of the calling thread, grown to the most groups any pattern matched on it has needed.
// PCRE2 also keeps its working frames in the block, so reusing it saves two allocations per match.
pcre2_match_data* match_block(uint32_t pairs) {
    thread_local MatchData data;
    thread_local uint32_t capacity = 0;
    if (!data || capacity < pairs) {
        data.reset(pcre2_match_data_create(pairs, nullptr));
        capacity = data ? pairs : 0;
    }
    return data.get();
}

std::string error_text(int code) {
    PCRE2_UCHAR buffer[256];
    return pcre2_get_error_message(code, buffer, sizeof(buffer)) < 0 ? "unknown error "
                                                                     : std::string(reinterpret_cast<char*>(buffer));
}

// An empty view may carry a null pointer, which older PCRE2 refuses even with length 0.
PCRE2_SPTR as_sptr(std::string_view s) {
    return reinterpret_cast<PCRE2_SPTR>(s.data() == nullptr ? "" : s.data());
}

} // namespace

void Regex::CodeDeleter::operator()(pcre2_real_code_8* code) const {
    pcre2_code_free(code);
}

std::optional<Regex> Regex::compile(std::string_view pattern, std::string* error) {
    int code = 0;
    PCRE2_SIZE offset = 0;
    // MATCH_INVALID_UTF lets subjects from outside hold ill-formed UTF-8 without failing every match.
    pcre2_code* compiled = pcre2_compile(as_sptr(pattern), pattern.size(),
                                         PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &code, &offset, nullptr);
    if (compiled == nullptr) {
        if (error != nullptr) {
            *error = error_text(code) + " at offset " + std::to_string(offset);
        }
        return std::nullopt;
    }
    // Machine code where this PCRE2 has it; the interpreter otherwise, with the same results.
    pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
    uint32_t groups = 0;
    pcre2_pattern_info(compiled, PCRE2_INFO_CAPTURECOUNT, &groups);
    return Regex(compiled, groups);
}

int Regex::run(std::string_view subject) const {
    pcre2_match_data* data = match_block(groups_ + 1);
    if (data == nullptr) {
        return PCRE2_ERROR_NOMEMORY;
    }
    const int rc = pcre2_match(code_.get(), as_sptr(subject), subject.size(), 0, 0, data, nullptr);
    // Compiled code backtracks on a small fixed stack; the interpreter's heap frames reach further.
    return rc == PCRE2_ERROR_JIT_STACKLIMIT
               ? pcre2_match(code_.get(), as_sptr(subject), subject.size(), 0, PCRE2_NO_JIT, data, nullptr)
               : rc;
}

bool Regex::search(std::string_view subject) const {
    return run(subject) > 0;
}

std::optional<std::vector<std::string>> Regex::match(std::string_view subject) const {
    const int rc = run(subject);
    if (rc <= 0) {
        return std::nullopt;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_block(groups_ + 1));
    std::vector<std::string> groups;
    groups.reserve(groups_ + 1);
    for (uint32_t i = 0; i <= groups_; ++i) {
        // Groups past the highest one set (rc - 1) took no part in the match.
        const PCRE2_SIZE start = i < static_cast<uint32_t>(rc) ? ovector[2 * i] : PCRE2_UNSET;
        const PCRE2_SIZE end = i < static_cast<uint32_t>(rc) ? ovector[2 * i + 1] : PCRE2_UNSET;
        // Unset groups, and \K tricks that end before they start, give "".
        groups.emplace_back(start == PCRE2_UNSET || end < start ? std::string_view()
                                                                : subject.substr(start, end - start));
    }
    return groups;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
    pcre2_match_data* data = match_block(groups_ + 1);
    std::string out(subject.size() + replacement.size() + 16, '\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        PCRE2_SIZE length = out.size();
        const int rc = pcre2_substitute(code_.get(), as_sptr(subject), subject.size(), 0, options, data, nullptr,
                                        as_sptr(replacement), replacement.size(),
                                        reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (rc >= 0) {
            out.resize(length);
            return out;
        }
        if (rc == PCRE2_ERROR_JIT_STACKLIMIT && (options & PCRE2_NO_JIT) == 0) {
            options |= PCRE2_NO_JIT; // as in run: the interpreter reaches further
            continue;
        }
        if (rc != PCRE2_ERROR_NOMEMORY) {
            break;
        }
        out.resize(length); // OVERFLOW_LENGTH reported the size needed, including the terminator
    }
    return std::string(subject);
}

} // namespace engine
