// UTF-8 decoding and encoding: the one decoder of the program. Each maximal ill-formed subsequence (the
// longest start of a well-formed sequence that the text breaks off, or else one byte) decodes as one U+FFFD,
// as Unicode recommends, so every byte belongs to exactly one code point and every reader counts alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

constexpr char32_t REPLACEMENT = 0xFFFD;

struct CodePoint {
    char32_t value = 0;
    size_t byte = 0;   // offset of its first byte
    size_t length = 0; // bytes it takes
};

// The code point that starts at byte pos (pos < text.size()).
CodePoint at(std::string_view text, size_t pos);
// The code point that ends at byte pos (0 < pos <= text.size()); U+FFFD when pos falls inside a sequence.
CodePoint before(std::string_view text, size_t pos);

std::vector<CodePoint> decode(std::string_view text);
std::u32string to_code_points(std::string_view text);
// Surrogates and values past U+10FFFF are written as U+FFFD.
void append(std::string& out, char32_t c);
std::string from_code_points(std::u32string_view code_points);

// Number of code points.
size_t length(std::string_view text);
// The byte offset of the n-th code point (the text's size past the end).
size_t byte_of(std::string_view text, size_t index);
// The first `count` code points.
std::string_view prefix(std::string_view text, size_t count);
// The text without the ASCII white space (space, tab, CR, LF, FF, VT) at both ends.
std::string_view trim_ascii_space(std::string_view text);

} // namespace engine::utf8
