// UTF-8 decoding and encoding, and djb2 over code points.
#include "engine/core/hash.h"

namespace engine {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

struct LeadInfo {
    int continuation_bytes;
    char32_t bits;
    unsigned char second_min;
    unsigned char second_max;
};

// Lead byte rules of well-formed UTF-8 (the second-byte ranges exclude overlongs, surrogates and > U+10FFFF).
bool lead_info(unsigned char b, LeadInfo& info) {
    if (b >= 0xC2 && b <= 0xDF) {
        info = {1, static_cast<char32_t>(b & 0x1F), 0x80, 0xBF};
    } else if (b >= 0xE0 && b <= 0xEF) {
        info = {2, static_cast<char32_t>(b & 0x0F), static_cast<unsigned char>(b == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(b == 0xED ? 0x9F : 0xBF)};
    } else if (b >= 0xF0 && b <= 0xF4) {
        info = {3, static_cast<char32_t>(b & 0x07), static_cast<unsigned char>(b == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(b == 0xF4 ? 0x8F : 0xBF)};
    } else {
        return false;
    }
    return true;
}

// Decodes the code point at pos and moves pos past what it consumed.
char32_t decode_next(std::string_view s, size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos++]);
    if (lead < 0x80) {
        return lead;
    }
    LeadInfo info{};
    if (!lead_info(lead, info)) {
        return kReplacement;
    }
    char32_t cp = info.bits;
    for (int i = 0; i < info.continuation_bytes; ++i) {
        if (pos >= s.size()) {
            return kReplacement;
        }
        const auto b = static_cast<unsigned char>(s[pos]);
        const unsigned char min = i == 0 ? info.second_min : 0x80;
        const unsigned char max = i == 0 ? info.second_max : 0xBF;
        if (b < min || b > max) {
            return kReplacement; // the offending byte starts the next sequence
        }
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
    }
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        cp = kReplacement;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

uint32_t djb2(std::string_view utf8) {
    uint32_t h = 5381;
    for (size_t pos = 0; pos < utf8.size();) {
        h = h * 33U + static_cast<uint32_t>(decode_next(utf8, pos));
    }
    return h;
}

std::u32string utf8_to_code_points(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) {
        out += decode_next(utf8, pos);
    }
    return out;
}

std::string code_points_to_utf8(std::u32string_view code_points) {
    std::string out;
    out.reserve(code_points.size());
    for (const char32_t cp : code_points) {
        append_utf8(out, cp);
    }
    return out;
}

size_t utf8_length(std::string_view utf8) {
    size_t count = 0;
    for (size_t pos = 0; pos < utf8.size(); ++count) {
        decode_next(utf8, pos);
    }
    return count;
}

} // namespace engine
