// QNV24Wardrobe — piece colours, tier-0 cloth details and the body's leather split.
#include "game/items/v24_wardrobe.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/geometry/visual.h"
#include "game/items/v15_equipment_look.h"

using engine::Color;
using engine::Mesh;
using engine::MeshArrays;
using engine::Variant;
using glm::vec3;

namespace QNV24Wardrobe {

namespace {

// Picks a hex colour for a catalogue row, hangs small cloth meshes on the avatar's bones, and
// sorts the triangles of the body's leather surface into three groups by bone weight. For the
// body, split_leather hands its mesh to split, which copies other surfaces across and sends each
// leather one through add_split, where label_of picks a group per triangle. The results live in
// one static map keyed by the source mesh's id, so bodies that share a mesh also share its split.
// The colour and cloth functions keep no state of their own.
constexpr float RARE_LIGHTER = 0.07f;

std::string_view tier0_colour(std::string_view slot) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> BY_SLOT{{{"helmet", "554135"},
                                                                                           {"torso", "70404a"},
                                                                                           {"pants", "796044"},
                                                                                           {"boots", "392e29"},
                                                                                           {"gloves", "252b30"},
                                                                                           {"elbows", "465448"},
                                                                                           {"shield", "685544"}}};
    for (const auto& [name, colour] : BY_SLOT) {
        if (name == slot) {
            return colour;
        }
    }
    // A slot missing from the table gets the same colour as the pants.
    return "796044";
}

std::string_view base_colour(const Variant& entry) {
    const std::string id = engine::text_field(entry, "id");
    // rfind with position 0 can match only at the start, so this is a prefix test. The set is
    // checked before the tier, but a v22 row that is neither Epic nor Legendary falls through: at
    // tier 2 it takes "a3adb4".
    if (id.rfind("gear_v22_", 0) == 0) {
        const std::string rarity = engine::text_field(entry, "rarity");
        if (rarity == "Epic") {
            return "334b6a";
        }
        if (rarity == "Legendary") {
            return "b69b59";
        }
    }
    if (id.rfind("gear_v23_", 0) == 0) {
        return "562526";
    }
    static constexpr std::array<std::string_view, 4> BY_TIER{"be9758", "a3adb4", "485b5d", "6f9eb4"};
    const int64_t tier = engine::int_field(entry, "tier");
    // Tiers 1 to 4 map to indices 0 to 3. Tier 0, a negative tier or one above 4 is coloured by
    // slot instead.
    if (tier >= 1 && tier <= 4) {
        return BY_TIER[static_cast<size_t>(tier - 1)];
    }
    return tier0_colour(engine::text_field(entry, "slot"));
}

engine::MeshInstance3D* named(engine::MeshInstance3D* node, std::string_view name) {
    if (node != nullptr) {
        node->name = std::string(name);
    }
    return node;
}

// The stitches down a line, from top to bottom, under the holder.
void stitches(engine::Node* holder, vec3 top, int count, float step, std::string_view colour) {
    // Stitch i sits step * i below top. The torso's 8 stitches at 0.045 run from y 0.5 down to
    // 0.185.
    for (int i = 0; i < count; ++i) {
        named(QNVisual::box(holder, top - vec3(0, step * static_cast<float>(i), 0), {0.018f, 0.008f, 0.006f},
                            Color::hex(colour)),
              QNV15Equipment::STITCH);
    }
}

template <typename Draw> void each(const std::vector<engine::NodeRef<engine::Node3D>>& bones, Draw draw) {
    for (const auto& bone : bones) {
        draw(QNV15Equipment::anchor(bone.get()));
    }
}

// Labels of a split leather triangle.
enum Label { LEATHER, BOOTS, GLOVES };
// Indexed by Label, as are the scores and the triangle groups, so the order here must follow the
// enum.
constexpr std::array<std::string_view, 3> SURFACE_NAMES{"Leather", "LeatherBoots", "LeatherGloves"};

Label label_of(const MeshArrays& a, const uint32_t* corners) {
    // Adds up the weights of all three corners, four joints each, per label. The largest single
    // sum wins, not a majority: leather 1.2, boots 1.0 and gloves 0.8 stays leather.
    std::array<float, 3> score{};
    for (int c = 0; c < 3; ++c) {
        const glm::uvec4& joints = a.joints[corners[c]];
        const glm::vec4& weights = a.weights[corners[c]];
        for (int k = 0; k < 4; ++k) {
            const uint32_t j = joints[k];
            const bool glove = std::find(GLOVE_JOINTS.begin(), GLOVE_JOINTS.end(), j) != GLOVE_JOINTS.end();
            const bool boot = std::find(BOOT_JOINTS.begin(), BOOT_JOINTS.end(), j) != BOOT_JOINTS.end();
            // A joint in neither list counts for the leather; an unused joint slot with weight 0
            // changes nothing.
            score[glove ? GLOVES : boot ? BOOTS : LEATHER] += weights[k];
        }
    }
    // A tie keeps the leather; between boots and gloves the boots win.
    if (score[LEATHER] >= score[BOOTS] && score[LEATHER] >= score[GLOVES]) {
        return LEATHER;
    }
    return score[BOOTS] >= score[GLOVES] ? BOOTS : GLOVES;
}

bool splittable(const Mesh::Surface& s) {
    const MeshArrays& a = s.arrays;
    // label_of reads joints and weights by vertex index without checks, so both must be present,
    // with one weight entry per vertex. The name must match exactly, which keeps an already split
    // "LeatherBoots" surface from being split again.
    return s.material && s.material->resource_name == SURFACE_NAMES[LEATHER] && a.indexed() && a.skinned() &&
           a.weights.size() == a.vertex_count();
}

void add_split(Mesh& out, const Mesh::Surface& s) {
    std::array<std::vector<uint32_t>, 3> groups;
    const MeshArrays& a = s.arrays;
    // Steps by whole triangles; one or two leftover indices are dropped, so 7 indices give two
    // triangles.
    for (size_t t = 0; t + 2 < a.indices.size(); t += 3) {
        std::vector<uint32_t>& group = groups[label_of(a, &a.indices[t])];
        group.insert(group.end(), a.indices.begin() + static_cast<std::ptrdiff_t>(t),
                     a.indices.begin() + static_cast<std::ptrdiff_t>(t + 3));
    }
    for (size_t g = 0; g < groups.size(); ++g) {
        if (groups[g].empty()) {
            continue;
        }
        // Each part keeps the full vertex arrays and differs only in its indices, so no index
        // needs renumbering.
        MeshArrays part = a;
        part.indices = std::move(groups[g]);
        // The material is duplicated before renaming, so the source keeps its name and each part
        // can be recoloured apart from the others.
        std::shared_ptr<engine::Material> copy = s.material->duplicate();
        copy->resource_name = std::string(SURFACE_NAMES[g]);
        out.add_surface(std::move(part), std::move(copy));
    }
}

std::map<uint64_t, std::shared_ptr<Mesh>>& splits() {
    // Built on first use. The map owns the split meshes, so they stay alive even when no body uses
    // them.
    static std::map<uint64_t, std::shared_ptr<Mesh>> meshes;
    return meshes;
}

} // namespace

Color color(const Variant& entry) {
    const Color base = Color::hex(base_colour(entry));
    // The rarity is tested apart from the set, so a Rare "gear_v23_" row is lightened too.
    return engine::text_field(entry, "rarity") == "Rare" ? base.lightened(RARE_LIGHTER) : base;
}

void cloth_detail(AvatarModel& m, std::string_view slot, const Variant& /*entry*/,
                  const std::shared_ptr<engine::Material>& material) {
    using QNV15Equipment::anchor;
    using QNV15Equipment::piece;
    // The tier is not checked here; that is up to the caller. Slots without a branch, such as
    // helmet and shield, add nothing.
    if (slot == "torso") {
        engine::Node3D* h = anchor(m.torso.get());
        stitches(h, {0, 0.5f, -0.16f}, 8, 0.045f, STITCH_TORSO);
        named(piece(h, {0, 0.57f, -0.06f}, {0.24f, 0.06f, 0.2f}, material), "V24Collar");
    } else if (slot == "pants") {
        each(m.legs, [](engine::Node3D* h) { stitches(h, {0, -0.08f, -0.085f}, 6, 0.05f, STITCH_PANTS); });
    } else if (slot == "gloves") {
        each(m.hands, [&material](engine::Node3D* h) {
            named(piece(h, {0, 0.01f, 0}, {0.1f, 0.035f, 0.085f}, material), "V24Cuff");
        });
    } else if (slot == "boots") {
        each(m.knees, [&material](engine::Node3D* h) {
            named(piece(h, {0, -0.3f, -0.01f}, {0.12f, 0.04f, 0.12f}, material), "V24Cuff");
        });
    } else if (slot == "elbows") {
        each(m.elbows, [&material](engine::Node3D* h) {
            named(piece(h, {0, 0, 0.04f}, {0.08f, 0.08f, 0.03f}, material), "V24Patch");
        });
    }
}

std::shared_ptr<Mesh> split(const std::shared_ptr<Mesh>& source) {
    if (!source || source->primitive() != engine::PrimitiveKind::None) {
        return source;
    }
    // operator[] inserts an empty pointer for a new id, and the reference lets the assignment
    // below fill that entry without a second lookup.
    std::shared_ptr<Mesh>& made = splits()[source->id()];
    if (made) {
        return made;
    }
    made = std::make_shared<Mesh>();
    made->resource_name = source->resource_name;
    // Surfaces keep their order, but a leather one can become up to three, which shifts those
    // after it: with all three groups present, a surface at index 1 behind the leather moves to 3.
    // Don't carry surface indices over from the source mesh.
    for (const Mesh::Surface& s : source->surfaces()) {
        if (splittable(s)) {
            add_split(*made, s);
        } else {
            made->add_surface(s.arrays, s.material);
        }
    }
    return made;
}

void split_leather(engine::MeshInstance3D* body) {
    if (body != nullptr && body->mesh) {
        // Only this instance's pointer changes; the source mesh is left as it was for its other
        // users.
        body->mesh = split(body->mesh);
    }
}

size_t split_cache_size() {
    return splits().size();
}

} // namespace QNV24Wardrobe
