// UTF-8 decoding (one U+FFFD per maximal ill-formed subsequence) and encoding.
#include "engine/core/utf8.h"

namespace engine::utf8 {

namespace {

// Decodes one code point at a byte offset, and the scans, counts and cuts by code point are built
// on that step. Ill-formed input yields REPLACEMENT with a length of at least one, so loops that
// advance by length always end. Offsets are in bytes while indices and counts are in code points.
// Encoding goes the other way, appending one to four bytes per value.
struct Lead {
    size_t continuation_bytes;
    char32_t bits;
    // The range of the second byte, which alone rules out overlongs, surrogates and values past U+10FFFF.
    unsigned char second_min;
    unsigned char second_max;
};

// Refuses 80 to BF, which only continue a sequence, C0 and C1, which could only start overlong
// forms, and F5 upward, which would pass U+10FFFF.
bool read_lead(unsigned char b, Lead& lead) {
    if (b >= 0xC2 && b <= 0xDF) {
        lead = {1, static_cast<char32_t>(b & 0x1F), 0x80, 0xBF};
    } else if (b >= 0xE0 && b <= 0xEF) {
        // E0 80 would encode a value below U+0800, and ED A0 would begin the surrogate U+D800, so
        // these two leads narrow the second byte.
        lead = {2, static_cast<char32_t>(b & 0x0F), static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF)};
    } else if (b >= 0xF0 && b <= 0xF4) {
        lead = {3, static_cast<char32_t>(b & 0x07), static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF)};
    } else {
        return false;
    }
    return true;
}

bool continuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

// Needs pos below text.size(), as the first byte is read unchecked.
CodePoint at(std::string_view text, size_t pos) {
    const auto first = static_cast<unsigned char>(text[pos]);
    if (first < 0x80) {
        return {first, pos, 1};
    }
    Lead lead{};
    if (!read_lead(first, lead)) {
        return {REPLACEMENT, pos, 1};
    }
    char32_t value = lead.bits;
    for (size_t i = 1; i <= lead.continuation_bytes; ++i) {
        if (pos + i >= text.size()) {
            // The text ends mid-sequence: the bytes present become one replacement, so a final E2
            // 82 gives length 2.
            return {REPLACEMENT, pos, i};
        }
        const auto b = static_cast<unsigned char>(text[pos + i]);
        const unsigned char min = i == 1 ? lead.second_min : 0x80;
        const unsigned char max = i == 1 ? lead.second_max : 0xBF;
        if (b < min || b > max) {
            return {REPLACEMENT, pos, i}; // the offending byte starts the next code point
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        value = (value << 6) | (b & 0x3F);
    }
    return {value, pos, lead.continuation_bytes + 1};
}

// Needs pos from 1 to text.size(), since pos - 1 would wrap at zero.
CodePoint before(std::string_view text, size_t pos) {
    // Every byte but a continuation byte starts a code point, and none is longer than four bytes: decoding
    // from the last such byte among the four before pos finds the split. Past four continuation bytes the
    // last one stands alone, which decoding from the first of them also gives.
    size_t start = pos - 1;
    while (start > 0 && pos - start < 4 && continuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    CodePoint cp = at(text, start);
    // The first code point decoded may end short of pos: for 61 80 80 and pos 3 this passes 61 and
    // the first 80, then returns the second.
    while (cp.byte + cp.length < pos) {
        cp = at(text, cp.byte + cp.length);
    }
    // Here pos splits a code point, as pos 2 does in E2 82 AC, so the byte before it is reported
    // alone.
    if (cp.byte + cp.length != pos) {
        return {REPLACEMENT, pos - 1, 1};
    }
    return cp;
}

std::vector<CodePoint> decode(std::string_view text) {
    std::vector<CodePoint> out;
    // The byte count is an upper bound, as each code point takes at least one byte.
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        out.push_back(at(text, pos));
        pos += out.back().length;
    }
    return out;
}

std::u32string to_code_points(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) {
        const CodePoint cp = at(text, pos);
        out += cp.value;
        pos += cp.length;
    }
    return out;
}

void append(std::string& out, char32_t c) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        c = REPLACEMENT;
    }
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        // U+20AC splits into 2, 02 and 2C, giving E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string from_code_points(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (const char32_t c : code_points) {
        append(out, c);
    }
    return out;
}

size_t length(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) {
        pos += at(text, pos).length;
    }
    return count;
}

// An index past the last code point gives text.size(), so prefix then returns the whole text.
size_t byte_of(std::string_view text, size_t index) {
    size_t pos = 0;
    for (size_t n = 0; n < index && pos < text.size(); ++n) {
        pos += at(text, pos).length;
    }
    return pos;
}

std::string_view prefix(std::string_view text, size_t count) {
    return text.substr(0, byte_of(text, count));
}

std::string_view trim_ascii_space(std::string_view text) {
    constexpr std::string_view space = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(space);
    // Covers empty and all-space text; substr would throw if given npos as its start.
    if (first == text.npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

} // namespace engine::utf8
