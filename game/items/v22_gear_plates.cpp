// QNV22Gear — the bevelled plate mesh and the plates of each slot.
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>

#include <glm/geometric.hpp>

#include "engine/scene3d/surface_builder.h"
#include "game/geometry/visual.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v17_gear.h"
#include "game/items/v19_materials.h"
#include "game/items/v22_gear.h"

using engine::Color;
using glm::vec2;
using glm::vec3;

namespace QNV22Gear {

namespace {

using Mat = std::shared_ptr<engine::Material>;
using Bones = std::vector<engine::NodeRef<engine::Node3D>>;

// The share of the smaller half-extent cut from each corner: a 0.26 by 0.26 plate has half-extents
// of 0.13 and loses 0.0364 along each side of a corner.
constexpr float CUT = 0.28f;
// Indexed by a row's tier; the clamp to 0..4 in look_of depends on there being five entries.
constexpr std::array<std::string_view, 5> TIER_COLOURS{"a88257", "be9758", "a3adb4", "485b5d", "6f9eb4"};

// Made on first use and kept until the program ends. The map holds a shared pointer to each mesh,
// so a mesh outlives the plates that use it.
std::map<std::string, std::shared_ptr<engine::Mesh>>& meshes() {
    static std::map<std::string, std::shared_ptr<engine::Mesh>> made;
    return made;
}

// Four decimals decide whether two sizes are the same: 0.26, 0.26, 0.025 becomes
// "0.2600,0.2600,0.0250". Sizes that round to equal text share the mesh built first.
std::string size_key(const vec3& size) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), "%.4f,%.4f,%.4f", size.x, size.y, size.z);
    return text.data();
}

// A triangle wound so that it faces outward.
void triangle(engine::SurfaceBuilder& b, const std::array<vec3, 3>& p, const std::array<vec2, 3>& uv,
              const vec3& outward) {
    // The cross product gives the side the triangle faces; when it points against outward, the
    // last two corners are swapped. Callers can thus list corners in any order.
    const bool flip = glm::dot(glm::cross(p[1] - p[0], p[2] - p[0]), outward) < 0.0f;
    // The order is 0, 1, 2 or, flipped, 0, 2, 1. Each corner's texture coordinate is set before
    // its vertex and moves with it.
    for (const int i : {0, flip ? 2 : 1, flip ? 1 : 2}) {
        b.set_uv(uv[static_cast<size_t>(i)]);
        b.add_vertex(p[static_cast<size_t>(i)]);
    }
}

std::shared_ptr<engine::Mesh> build(const vec3& size) {
    const vec2 half(size.x / 2.0f, size.y / 2.0f);
    const float depth = size.z / 2.0f;
    // Taking the smaller half-extent keeps the cut below half of the plate's short side, so the
    // outline cannot cross itself on thin plates such as 0.13 by 0.03.
    const float cut = CUT * std::min(half.x, half.y);
    // The corners run round the outline without a break, starting at the top right, because the
    // loop below joins each one to the next and the last to the first.
    const std::array<vec2, 8> outline{vec2(half.x - cut, half.y),  vec2(half.x, half.y - cut),
                                      vec2(half.x, cut - half.y),  vec2(half.x - cut, -half.y),
                                      vec2(cut - half.x, -half.y), vec2(-half.x, cut - half.y),
                                      vec2(-half.x, half.y - cut), vec2(cut - half.x, half.y)};
    // Maps the plate's full width and height to 0..1 with v growing downward, so the top right of
    // the bounding rectangle is (1, 0).
    const auto uv_of = [&half](const vec2& p) {
        return vec2(p.x / (2.0f * half.x) + 0.5f, 0.5f - p.y / (2.0f * half.y));
    };
    engine::SurfaceBuilder b;
    b.set_smooth_group(-1);
    for (size_t i = 0; i < outline.size(); ++i) {
        const vec2& a = outline[i];
        const vec2& c = outline[(i + 1) % outline.size()];
        // Each edge adds one triangle to the front fan and one to the back; the sign of z tells
        // triangle which way is outward.
        for (const float z : {-depth, depth}) {
            triangle(b, {vec3(0, 0, z), vec3(a, z), vec3(c, z)}, {vec2(0.5f), uv_of(a), uv_of(c)}, vec3(0, 0, z));
        }
        // The outline is centred on the origin, so the sum of an edge's two ends points away from
        // the middle. It serves only to choose the winding.
        const vec3 out(glm::normalize(vec2(a + c)), 0.0f);
        // Two triangles close the side between front and back. Both depths reuse the edge's
        // texture coordinates, so the pattern does not advance across the plate's thickness.
        triangle(b, {vec3(a, -depth), vec3(c, -depth), vec3(c, depth)}, {uv_of(a), uv_of(c), uv_of(c)}, out);
        triangle(b, {vec3(a, -depth), vec3(c, depth), vec3(a, depth)}, {uv_of(a), uv_of(c), uv_of(a)}, out);
    }
    b.generate_normals();
    return b.commit();
}

// What the row's plates are drawn with.
struct Look {
    // True for ids with the gear_v22_ or gear_v23_ prefix; adds the extra side plates on the torso
    // and the helmet.
    bool special;
    // Follows the rarity and not the id, so a row outside the neon set can have glowing strips
    // too.
    bool neon;
    bool legendary;
    Mat base;
    // Filled for every row, but the plate functions draw it only when neon is true.
    Mat glow;
};

Look look_of(const engine::Variant& entry) {
    const std::string id = engine::text_field(entry, "id");
    const std::string rarity = engine::text_field(entry, "rarity");
    const bool magma = id.rfind("gear_v23_", 0) == 0;
    const bool legendary = rarity == "Legendary";
    Look l{magma || id.rfind(PREFIX, 0) == 0, QNV17Gear::glows(rarity), legendary, nullptr, nullptr};
    // Special rows are coloured by rarity, the others by tier, where a tier of 9 is clamped to the
    // last colour. The magma colour below replaces either choice.
    std::string_view colour =
        l.special ? (legendary ? "806b39" : "334b6a")
                  : TIER_COLOURS[static_cast<size_t>(std::clamp<int64_t>(engine::int_field(entry, "tier"), 0, 4))];
    if (magma) {
        colour = "562526";
    }
    l.base = QNV19Materials::material(entry, Color::hex(colour));
    // Tested before neon, so a magma row keeps its own glow whatever its rarity.
    if (magma) {
        l.glow = QNVisual::mat(Color::hex("ff742d"), 1.35f);
    } else if (l.neon) {
        l.glow = QNV17Gear::material(rarity, engine::int_field(entry, "tier"));
    } else {
        l.glow = QNVisual::mat(Color::hex("605048"));
    }
    return l;
}

// Passes a null through, since plate returns null when there is no bone to hold it.
engine::MeshInstance3D* tilted(engine::MeshInstance3D* node, const vec3& rotation) {
    if (node != nullptr) {
        node->set_rotation(rotation);
    }
    return node;
}

// The first bone gets side 1 and the other -1, so the list must hold the positive x side first, or
// plates set off to one side would land on the inner face of the limb.
template <typename Draw> void each_side(const Bones& bones, Draw draw) {
    for (size_t i = 0; i < bones.size(); ++i) {
        draw(bones[i].get(), i == 0 ? 1.0f : -1.0f);
    }
}

void torso_plates(const AvatarModel& m, const Look& l) {
    engine::Node* torso = m.torso.get();
    // Widens the shoulder plates alone: 0.13 becomes 0.1456 for a Legendary piece.
    const float wide = l.legendary ? LEGENDARY_WIDTH : 1.0f;
    plate(torso, {0, 0.34f, -0.175f}, {0.26f, 0.26f, 0.025f}, l.base);
    for (const float s : {-1.0f, 1.0f}) {
        // The offset and the tilt both take the sign of s, which makes the two shoulders mirror
        // images.
        tilted(plate(torso, {s * 0.19f, 0.5f, -0.02f}, {0.13f * wide, 0.03f, 0.18f}, l.base), {0, 0, s * 0.18f});
        plate(torso, {s * 0.08f, 0.38f, 0.15f}, {0.04f, 0.3f, 0.02f}, l.base);
        if (l.special) {
            tilted(plate(torso, {s * 0.16f, 0.08f, -0.04f}, {0.03f, 0.16f, 0.2f}, l.base), {0, 0, s * 0.12f});
        }
        if (l.neon) {
            plate(torso, {s * 0.165f, 0.3f, -0.12f}, {0.012f, 0.2f, 0.014f}, l.glow);
        }
    }
    if (l.neon) {
        // A turn of 0.785398 radians, 45 degrees, stands the square on its corner. The chest
        // plate's front face lies at z -0.1875 and this one reaches -0.195, so it shows in front
        // instead of being buried.
        tilted(plate(torso, {0, 0.34f, -0.19f}, {0.06f, 0.06f, 0.01f}, l.glow), {0, 0, 0.785398f});
    }
}

void helmet_plates(const AvatarModel& m, const Look& l) {
    engine::Node* head = m.head.get();
    for (const float s : {-1.0f, 1.0f}) {
        plate(head, {s * 0.13f, 0.08f, -0.01f}, {0.025f, 0.1f, 0.12f}, l.base);
        if (l.special) {
            const float tall = l.legendary ? 0.16f : 0.11f;
            tilted(plate(head, {s * 0.13f, 0.22f, 0.04f}, {0.02f, tall, 0.09f}, l.base), {0, 0, s * 0.28f});
        }
        if (l.neon) {
            // The side plate ends at x 0.1425 and the strip at 0.149, so the strip stands slightly
            // proud of it.
            plate(head, {s * 0.145f, 0.08f, -0.01f}, {0.008f, 0.07f, 0.012f}, l.glow);
        }
    }
    plate(head, {0, 0.245f, 0.01f}, {0.1f, 0.02f, 0.18f}, l.base);
    if (l.neon) {
        // The top plate ends at y 0.255 and the strip starts at 0.256; lowering it or thickening
        // the plate would hide the glow.
        plate(head, {0, 0.26f, 0.01f}, {0.014f, 0.008f, 0.16f}, l.glow);
    }
}

void shield_plates(const AvatarModel& m, const Look& l) {
    engine::Node* shield = m.shield.get();
    for (const float s : {-1.0f, 1.0f}) {
        tilted(plate(shield, {s * 0.22f, 0, -0.04f}, {0.03f, 0.56f, 0.05f}, l.base), {0, s * 0.11f, 0});
        if (l.neon) {
            plate(shield, {s * 0.19f, 0, -0.08f}, {0.012f, 0.44f, 0.01f}, l.glow);
        }
    }
    if (l.neon) {
        tilted(plate(shield, {0, 0.05f, -0.095f}, {0.09f, 0.09f, 0.012f}, l.glow), {0, 0, 0.785398f});
    }
}

// The limb slots share this function, and a slot name that matches none of the branches draws
// nothing.
void limb_plates(const AvatarModel& m, std::string_view slot, const Look& l) {
    if (slot == "pants") {
        each_side(m.legs, [&l](engine::Node* leg, float s) {
            plate(leg, {s * 0.08f, -0.2f, -0.01f}, {0.02f, 0.2f, 0.11f}, l.base);
            plate(leg, {0, -0.36f, -0.075f}, {0.09f, 0.08f, 0.02f}, l.base);
            if (l.neon) {
                plate(leg, {0, -0.36f, -0.088f}, {0.06f, 0.01f, 0.008f}, l.glow);
            }
        });
    } else if (slot == "boots") {
        const float wide = l.legendary ? LEGENDARY_WIDTH : 1.0f;
        // One material for both soles, the same for every row whatever its tier or rarity.
        const Mat sole = QNVisual::mat(Color::hex("272b32"));
        each_side(m.knees, [&l, &sole, wide](engine::Node* knee, float) {
            plate(knee, {0, -0.2f, -0.09f}, {0.09f, 0.2f, 0.02f}, l.base);
            // The toe cap is the boots' only widened plate: 0.1 becomes 0.112 for a Legendary
            // piece.
            plate(knee, {0, -0.41f, -0.16f}, {0.1f * wide, 0.05f, 0.07f}, l.base);
            plate(knee, {0, -0.46f, -0.06f}, {0.11f, 0.02f, 0.24f}, sole);
            if (l.neon) {
                plate(knee, {0, -0.15f, -0.1f}, {0.07f, 0.01f, 0.008f}, l.glow);
                plate(knee, {0, -0.25f, -0.1f}, {0.07f, 0.01f, 0.008f}, l.glow);
            }
        });
    } else if (slot == "elbows") {
        each_side(m.elbows, [&l](engine::Node* elbow, float) {
            plate(elbow, {0, 0, 0.065f}, {0.08f, 0.08f, 0.02f}, l.base);
            if (l.neon) {
                plate(elbow, {0, 0, 0.077f}, {0.05f, 0.01f, 0.008f}, l.glow);
            }
        });
    } else if (slot == "gloves") {
        each_side(m.hands, [&l](engine::Node* hand, float) {
            plate(hand, {0, -0.05f, -0.045f}, {0.075f, 0.08f, 0.015f}, l.base);
            if (l.neon) {
                plate(hand, {0, -0.05f, -0.055f}, {0.05f, 0.01f, 0.008f}, l.glow);
            }
        });
    }
}

} // namespace

std::shared_ptr<engine::Mesh> beveled(const vec3& size) {
    // The lookup inserts an empty entry for a new size, and the reference lets the built mesh be
    // stored straight into it. Plates of one size share the mesh, so changing it for one would
    // change it for all.
    std::shared_ptr<engine::Mesh>& made = meshes()[size_key(size)];
    if (!made) {
        made = build(size);
    }
    return made;
}

engine::MeshInstance3D* plate(engine::Node* bone, const vec3& position, const vec3& size, const Mat& material) {
    // Checked before anything is created, so a model lacking this bone just goes without the
    // plate.
    engine::Node3D* holder = QNV15Equipment::anchor(bone);
    if (holder == nullptr) {
        return nullptr;
    }
    auto* made = holder->add_new<engine::MeshInstance3D>(std::string(PLATE));
    made->mesh = beveled(size);
    // The colour belongs to the node and not to the mesh, which plates of other rows share.
    made->material_override = material;
    made->set_position(position);
    made->cast_shadow = engine::ShadowCasting::Off;
    made->visibility_range_end = PLATE_RANGE;
    made->set_meta(std::string(PLATE_MARK), true);
    return made;
}

// Works out the row's look once and hands it to the slot's function. Nothing here removes earlier
// plates, so a second call on the same model adds another set.
void apply_slot(AvatarModel& m, std::string_view slot, const engine::Variant& entry) {
    const Look l = look_of(entry);
    if (slot == "torso") {
        torso_plates(m, l);
    } else if (slot == "helmet") {
        helmet_plates(m, l);
    } else if (slot == "shield") {
        shield_plates(m, l);
    } else {
        limb_plates(m, slot, l);
    }
}

// Counts the distinct sizes built so far, not the plates placed on models.
size_t plate_mesh_count() {
    return meshes().size();
}

} // namespace QNV22Gear
