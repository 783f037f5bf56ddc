// Fuzzes the argument codec on raw bytes: the bounded pass and the MessagePack parser behind it must never
// crash, throw, recurse past the depth limit or hand back a value larger than the limits allow; what decodes
// encodes again and decodes to the same value (compared as text, where NaN reads as null).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/variant.h"
#include "engine/net/multiplayer.h"

namespace {

// Counts the entries of arrays and maps at every level and the deepest nesting.
void measure(const engine::Variant& v, int depth, size_t& items, int& deepest) {
    deepest = depth > deepest ? depth : deepest;
    if (v.is_array() || v.is_object()) {
        items += v.size();
        for (const auto& child : v) {
            measure(child, depth + 1, items, deepest);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::net::DecodeLimits limits;
    limits.max_bytes = 4096;
    limits.max_depth = 8;
    limits.max_items = 256;
    const auto args = engine::net::decode_args(data, size, limits);
    if (!args) {
        return 0;
    }
    size_t items = 0;
    int deepest = 0;
    measure(*args, 1, items, deepest);
    if (!args->is_array() || items > limits.max_items || deepest > limits.max_depth + 1) {
        std::abort();
    }
    const auto bytes = engine::net::encode_args(*args);
    const auto again = engine::net::decode_args(bytes.data(), bytes.size());
    if (!again || again->dump() != args->dump()) {
        std::abort();
    }
    // What decodes is text JSON can carry.
    (void)args->dump();
    return 0;
}
