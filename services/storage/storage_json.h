// The storage service's reader of large JSON bodies: the same values as the engine's bounded parser, but in
// time linear in the number of keys, so a ledger of 100000 accounts parses in seconds, not minutes.
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/core/variant.h"

namespace storage {

// False (out null) for text over max_bytes, nesting deeper than max_depth, malformed JSON, invalid UTF-8 or
// an object that repeats a key; keys keep their order.
bool parse_large_json(std::string_view text, engine::Variant& out, size_t max_bytes, int max_depth);

} // namespace storage
