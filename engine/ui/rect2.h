// An axis-aligned rectangle in interface units: top-left position and size.
#pragma once

#include <algorithm>

#include <glm/common.hpp>
#include <glm/vec2.hpp>

namespace engine {

struct Rect2 {
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};

    constexpr Rect2() = default;
    constexpr Rect2(glm::vec2 p, glm::vec2 s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}

    glm::vec2 end() const { return position + size; }
    glm::vec2 center() const { return position + size * 0.5f; }
    bool has_area() const { return size.x > 0.0f && size.y > 0.0f; }
    // Points on the right and bottom edges are outside, so neighbouring rectangles never share a point.
    bool has_point(glm::vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x && p.y < position.y + size.y;
    }
    Rect2 intersection(const Rect2& o) const {
        const glm::vec2 a = glm::max(position, o.position);
        const glm::vec2 b = glm::min(end(), o.end());
        return {a, glm::max(b - a, glm::vec2(0.0f))};
    }
    Rect2 grown(float by) const { return {position - by, size + 2.0f * by}; }
    bool operator==(const Rect2&) const = default;
};

} // namespace engine
