// How a fuzz target reports what it found: the target's name, what went wrong and the value that shows it, then
// an abort, which libFuzzer keeps as the finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/json.h"
#include "engine/core/variant.h"

namespace fuzz_support {

[[noreturn]] inline void fail(const char* target, const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s: %.2000s\n", target, what, detail.c_str());
    std::abort();
}

[[noreturn]] inline void fail(const char* target, const char* what, const engine::Variant& value) {
    std::fprintf(stderr, "%s: %s\nvalue: %.2000s\n", target, what, engine::to_json(value).c_str());
    std::abort();
}

} // namespace fuzz_support
