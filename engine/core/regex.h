// Unicode regular expressions (PCRE2 in UTF mode: \p{L}, and \w, \d, \b by Unicode properties).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace engine {

// Patterns are compiled to machine code where PCRE2 supports it, and matched with one reusable match block
// per thread, so that a match allocates nothing but its results. A Regex may be matched from any thread.
class Regex {
public:
    // Nothing (and the reason with its offset in error) for an invalid pattern.
    static std::optional<Regex> compile(std::string_view pattern, std::string* error = nullptr);

    // Whether the pattern matches anywhere in subject. Ill-formed UTF-8 in subject never matches a character.
    bool search(std::string_view subject) const;
    // The first match anywhere: the whole match then each group ("" for a group that took no part).
    std::optional<std::vector<std::string>> match(std::string_view subject) const;
    // Every match replaced; the replacement may name groups as $1 or ${name}. The subject unchanged when
    // the replacement itself is invalid.
    std::string replace_all(std::string_view subject, std::string_view replacement) const;

private:
    struct CodeDeleter {
        void operator()(pcre2_real_code_8* code) const;
    };
    Regex(pcre2_real_code_8* code, uint32_t groups) : code_(code), groups_(groups) {}

    // Runs the match into this thread's match block; the PCRE2 result code.
    int run(std::string_view subject) const;

    std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
    uint32_t groups_ = 0; // capturing groups, without the whole match
};

} // namespace engine
