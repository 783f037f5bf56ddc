// UTF-8 decoding and encoding for the text engine and the text fields. Invalid bytes decode one by one as
// U+FFFD, so every byte of the input belongs to exactly one code point.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::utf8 {

constexpr char32_t REPLACEMENT = 0xFFFD;

struct CodePoint {
    char32_t value = 0;
    uint32_t byte = 0;   // offset of its first byte
    uint32_t length = 0; // bytes it takes
};

std::vector<CodePoint> decode(std::string_view text);
void append(std::string& out, char32_t c);
// Number of code points.
size_t length(std::string_view text);
// The byte offset of the n-th code point (the text's size past the end).
size_t byte_of(std::string_view text, size_t index);
// The first `count` code points.
std::string_view prefix(std::string_view text, size_t count);

// Characters that lines may break after (spaces) or around (CJK ideographs and kana).
bool is_space(char32_t c);
bool is_cjk(char32_t c);

} // namespace engine::utf8
