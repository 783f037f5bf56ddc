// The one stable text hash, and the UTF-8 code point helpers it rests on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// 32-bit djb2 over the text's Unicode code points: h = 5381, then h = h * 33 + c (mod 2^32) for each code
// point c in order. Every rule that derives a stable choice from a text uses it, so it must not change.
uint32_t djb2(std::string_view utf8);

// Each ill-formed sequence (its maximal valid prefix, as Unicode recommends) becomes one U+FFFD.
std::u32string utf8_to_code_points(std::string_view utf8);
// Surrogates and values past U+10FFFF become U+FFFD.
std::string code_points_to_utf8(std::u32string_view code_points);
// Number of code points, counting as utf8_to_code_points decodes.
size_t utf8_length(std::string_view utf8);

} // namespace engine
