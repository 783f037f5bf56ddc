// Colours as the game writes them: four floats in display (sRGB) space, made from hexadecimal codes.
#pragma once

#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace engine {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    // "#rrggbb", "rrggbb", "#rrggbbaa"; anything unreadable gives opaque white.
    static Color hex(std::string_view code);
    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    // Moved the fraction k of the way towards white or black; alpha is kept.
    Color lightened(float k) const;
    Color darkened(float k) const;
    Color lerp(const Color& to, float t) const;
    Color with_alpha(float alpha) const { return {r, g, b, alpha}; }

    // The colour in linear light, as the shaders compute with it.
    glm::vec4 linear() const;
    glm::vec3 rgb() const { return {r, g, b}; }
    glm::vec4 rgba() const { return {r, g, b, a}; }

    bool operator==(const Color&) const = default;
};

} // namespace engine
