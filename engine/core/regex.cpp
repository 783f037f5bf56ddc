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
    return Regex(compiled);
}

bool Regex::search(std::string_view subject) const {
    return match(subject).has_value();
}

std::optional<std::vector<std::string>> Regex::match(std::string_view subject) const {
    MatchData data(pcre2_match_data_create_from_pattern(code_.get(), nullptr));
    if (!data) {
        return std::nullopt;
    }
    const int rc = pcre2_match(code_.get(), as_sptr(subject), subject.size(), 0, 0, data.get(), nullptr);
    if (rc <= 0) {
        return std::nullopt;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const uint32_t pairs = pcre2_get_ovector_count(data.get());
    std::vector<std::string> groups;
    groups.reserve(pairs);
    for (uint32_t i = 0; i < pairs; ++i) {
        const PCRE2_SIZE start = ovector[2 * i];
        const PCRE2_SIZE end = ovector[2 * i + 1];
        // Unset groups, and \K tricks that end before they start, give "".
        groups.emplace_back(start == PCRE2_UNSET || end < start ? std::string_view()
                                                                : subject.substr(start, end - start));
    }
    return groups;
}

std::string Regex::replace_all(std::string_view subject, std::string_view replacement) const {
    const uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH | PCRE2_SUBSTITUTE_UNSET_EMPTY;
    std::string out(subject.size() + replacement.size() + 16, '\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        PCRE2_SIZE length = out.size();
        const int rc = pcre2_substitute(code_.get(), as_sptr(subject), subject.size(), 0, options, nullptr, nullptr,
                                        as_sptr(replacement), replacement.size(),
                                        reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
        if (rc >= 0) {
            out.resize(length);
            return out;
        }
        if (rc != PCRE2_ERROR_NOMEMORY) {
            break;
        }
        out.resize(length); // OVERFLOW_LENGTH reported the size needed, including the terminator
    }
    return std::string(subject);
}

} // namespace engine
