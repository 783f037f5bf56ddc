// Colour parsing, blending and the sRGB transfer curve.
#include "engine/image/color.h"

#include <cmath>

namespace engine {

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Tells hex that the character is no digit, which turns the whole code into white.
    return -1;
}

float to_linear(float c) {
    // The sRGB curve is a straight line near black and a power above it.
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

} // namespace

Color Color::hex(std::string_view code) {
    if (!code.empty() && code.front() == '#') {
        code.remove_prefix(1);
    }
    if (code.size() != 6 && code.size() != 8) {
        return white();
    }
    // Six digits fill only three channels, so alpha stays 1.
    float channels[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (size_t i = 0; i < code.size() / 2; ++i) {
        const int hi = hex_digit(code[2 * i]);
        const int lo = hex_digit(code[2 * i + 1]);
        if (hi < 0 || lo < 0) {
            return white();
        }
        // "ff8000" gives 255, 128 and 0, thus 1.0, about 0.502 and 0.0.
        channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

Color Color::lightened(float k) const {
    // With k = 0.5, a channel of 0.2 becomes 0.6.
    return {r + (1.0f - r) * k, g + (1.0f - g) * k, b + (1.0f - b) * k, a};
}

Color Color::darkened(float k) const {
    return {r * (1.0f - k), g * (1.0f - k), b * (1.0f - k), a};
}

// Alpha is blended too, and t is not clamped: values outside 0..1 go past the end colours.
Color Color::lerp(const Color& to, float t) const {
    return {r + (to.r - r) * t, g + (to.g - g) * t, b + (to.b - b) * t, a + (to.a - a) * t};
}

glm::vec4 Color::linear() const {
    // Alpha is coverage, not light, so it skips the curve.
    return {to_linear(r), to_linear(g), to_linear(b), a};
}

} // namespace engine
