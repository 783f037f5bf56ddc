// JSON text of Variants: compact and canonical writers, and a bounded parser for outside input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace engine {

// Compact text in insertion order; UTF-8 kept as is, invalid UTF-8 replaced by U+FFFD.
std::string to_json(const Variant& v);

// One text per value, for signatures, fingerprints and size limits: keys sorted by UTF-8 bytes, no spaces,
// every number taken as a double (as a JSON round trip brings it back): integral below 2^53 written as an
// integer (so 3 and 3.0 agree), else in the shortest text that reads back exactly; non-finite as null.
std::string canonical_json(const Variant& v);

struct ParseLimits {
    size_t max_bytes = 1 << 20;
    // Nesting of arrays and objects: "[[1]]" has depth 2, a bare scalar depth 0.
    int max_depth = 64;
};

// Never throws. On any failure (too large, too deep, malformed, invalid UTF-8) returns false, leaves out null
// and, when error is given, puts the reason there.
bool parse_json(std::string_view text, Variant& out, const ParseLimits& limits = {}, std::string* error = nullptr);
Variant parse_json_or(std::string_view text, const Variant& fallback, const ParseLimits& limits = {});

} // namespace engine
