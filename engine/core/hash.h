// The one stable text hash.
#pragma once

#include <cstdint>
#include <string_view>

namespace engine {

// 32-bit djb2 over the text's Unicode code points as engine::utf8 decodes them: h = 5381, then
// h = h * 33 + c (mod 2^32) for each code point c in order. Every rule that derives a stable choice from a
// text uses it, so it must not change.
uint32_t djb2(std::string_view text);

} // namespace engine
