// QNV61GearDesigns — the astral gear designs as tables of elements: the level-50 pieces, the tier pieces of
// levels 60 to 90, the backs of the armour and the five blades, in the space of the bone each piece hangs on.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace QNV61GearDesigns {

enum class Shape : uint8_t { Plate, Line, Star, Spike, Filigree, Garment, Crystal, Arc, Wing, Tri };
// The palette colour of an element; a gem-coloured element is drawn glowing.
enum class Paint : uint8_t { Metal, Gold, Cloth, Gem };
// An element's x as written, times the mesh's own side, or drawn once for each side (-1 and +1), where the
// spike's or wing's side follows the mirror too.
enum class Mirror : uint8_t { None, Side, Each };

// One element of a design. Positions are at (centre, base, top or line start), to (line end, second corner)
// and third (third corner); size is the box of a plate, crystal or filigree. radius is a star's or arc's
// radius and a spike's height; width a line's, arc's or garment's; length a garment's. An element repeated
// n times moves by step and grows its radius by grow each time.
struct Element {
    Shape shape = Shape::Plate;
    Paint paint = Paint::Gem;
    Mirror mirror = Mirror::None;
    glm::vec3 at{0.0f};
    glm::vec3 to{0.0f};
    glm::vec3 third{0.0f};
    glm::vec3 size{0.0f};
    float radius = 0.0f;
    float width = 0.0f;
    float length = 0.0f;
    float from = 0.0f;
    float until = 0.0f;
    int complexity = 3;
    // The side of a spike or wing that is not mirrored.
    float lean = 1.0f;
    int repeat = 1;
    glm::vec3 step{0.0f};
    float grow = 0.0f;
};

// The front of a slot at a tier (50 .. 90): the blade for "weapon"; empty for an unknown slot.
std::vector<Element> front(std::string_view slot, int64_t tier);
// The back of an armour slot; empty for the weapon, the shield and unknown slots.
std::vector<Element> back(std::string_view slot, int64_t tier);

} // namespace QNV61GearDesigns
