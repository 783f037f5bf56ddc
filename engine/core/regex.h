// Unicode regular expressions (PCRE2 in UTF mode: \p{L}, and \w, \d, \b by Unicode properties).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace engine {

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
    explicit Regex(pcre2_real_code_8* code) : code_(code) {}

    std::unique_ptr<pcre2_real_code_8, CodeDeleter> code_;
};

} // namespace engine
