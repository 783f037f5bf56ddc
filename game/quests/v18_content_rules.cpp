// QNV18Content — the rules the expedition sites impose on the whole world: the levelled courts, the areas kept free,
// the raid courts' lines of sight, the court height and the "v18_" costumes.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <variant>

#include "engine/core/scene_tree.h"
#include "engine/scene3d/material.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/core/eras.h"
#include "game/courses/v23_content_standin.h"
#include "game/courses/v25_sky_content_standin.h"
#include "game/courses/v30_escape_content_standin.h"
#include "game/courses/v31_arenas_standin.h"
#include "game/courses/v31_school_content_standin.h"
#include "game/districts/ancient_standin.h"
#include "game/districts/v25_industrial.h"
#include "game/districts/v28_industrial_standin.h"
#include "game/districts/v29_content.h"
#include "game/districts/v29_tesla_standin.h"
#include "game/districts/v30_city_standin.h"
#include "game/districts/v50_world_standin.h"
#include "game/geometry/v14_materials.h"
#include "game/geometry/visual.h"
#include "game/items/v25_weapons.h"
#include "game/player/avatar.h"
#include "game/quests/v18_content.h"
#include "game/raids/v20_bastion_standin.h"
#include "game/raids/v22_arena_standin.h"
#include "game/scenery/v56_world.h"
#include "game/world/v18_catalog.h"

namespace {

// The court box's half extents, the blend's outer edge and the kept-free box around it.
constexpr double COURT_HALF_X = 20.0;
// Larger than the 20 m half depth of the built court, so that the foot of its stairs, 30 m from
// the centre, also lies on flat ground.
constexpr double COURT_HALF_Z = 33.0;
// A ratio of the half extents, not metres: around a court the blend is 4 m wide along x and 6.6 m
// along z.
constexpr double BLEND_EDGE = 1.2;
// One metre beyond the flat box on each axis, so the kept-free area ends within the blend.
constexpr double KEPT_HALF_X = 21.0;
constexpr double KEPT_HALF_Z = 34.0;

// A levelled box of the Present era: centre, half extents, flat height, and the kept-free half extents.
struct Building {
    double x, z, half_x, half_z, flat, kept_x, kept_z;
};
// Centred where build_modern() places the factory; the 28 m by 18 m pavilion fits inside the 36 m
// by 28 m flat box.
constexpr Building FACTORY{92.0, 160.0, 18.0, 14.0, 3.0, 19.0, 15.0};
constexpr Building STADIUM{-103.0, -157.0, 34.0, 33.0, 3.5, 35.0, 34.0};

// Needs a < b. Its slope is zero at both ends, so the ground meets the flat court and the open
// land without a crease. Between 1.0 and 1.2, t = 1.05 gives s = 0.25 and a result of about 0.16.
double smoothstep(double a, double b, double t) {
    if (t <= a) {
        return 0.0;
    }
    if (t >= b) {
        return 1.0;
    }
    const double s = (t - a) / (b - a);
    return s * s * (3.0 - 2.0 * s);
}

double lerp(double u, double v, double w) {
    return u + (v - u) * w;
}

// The box measure: below 1 inside the flat box, 1..1.2 over the blend.
double box_measure(double x, double z, double cx, double cz, double hx, double hz) {
    // The larger of the two axis ratios decides, which makes the contours rectangles. In a court's
    // box, a point 10 m off in x and 33 m in z gives max(0.5, 1.0) = 1, exactly on the edge.
    return std::max(std::abs(x - cx) / hx, std::abs(z - cz) / hz);
}

// Height is ignored and the edge itself counts as outside.
bool inside(const glm::vec3& p, double cx, double cz, double hx, double hz) {
    return std::abs(p.x - cx) < hx && std::abs(p.z - cz) < hz;
}

// The Karnak columns' centres in the court's frame.
constexpr std::array<double, 4> COLUMN_Z{-12.0, -4.0, 4.0, 12.0};
constexpr double COLUMN_X = 10.0;
// A little under the 1.1 m half width of a built column, so a line that just grazes a face still
// passes.
constexpr double COLUMN_CLEARANCE_M = 0.9;

// Distance on the ground plane from a point to the segment, not to the endless line: the clamp
// holds t at the ends. From (0, 0) to (10, 0), the point (12, 0) gives t = 1.2, clamped to 1, and
// a distance of 2. When a and b coincide, t = 0 avoids a division by zero.
double segment_distance(double px, double pz, const glm::vec3& a, const glm::vec3& b) {
    const double dx = b.x - a.x;
    const double dz = b.z - a.z;
    const double length = dx * dx + dz * dz;
    const double t = length > 0.0 ? std::clamp(((px - a.x) * dx + (pz - a.z) * dz) / length, 0.0, 1.0) : 0.0;
    return std::hypot(a.x + t * dx - px, a.z + t * dz - pz);
}

bool past_columns(const glm::vec3& a, const glm::vec3& b) {
    for (double side : {-COLUMN_X, COLUMN_X}) {
        for (double z : COLUMN_Z) {
            if (segment_distance(side, z, a, b) < COLUMN_CLEARANCE_M) {
                return true;
            }
        }
    }
    return false;
}

bool one_of(std::string_view id, std::initializer_list<std::string_view> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The costumes the subsystems that define "v18_" bosses give them; true when a row matched.
bool dressed_elsewhere(AvatarModel& model, const std::string& id) {
    // The id comes without its "v18_" prefix and must match in full, so "storm_guardian" is never
    // taken for "guardian" and the order of the rows does not matter.
    if (one_of(id, {"industrial_smuggler", "present_infiltrator"})) {
        QNV30City::costume(model, id);
    } else if (id == "school_warden") {
        QNV31SchoolContent::costume(model);
    } else if (one_of(id, {"v31_ancient_arena", "v31_industrial_arena", "v31_present_arena"})) {
        QNV31Arenas::costume(model, id);
    } else if (id == "carnival_keeper") {
        QNV30EscapeContent::costume(model);
    } else if (id == "tesla") {
        QNV29Tesla::costume(model);
    } else if (one_of(id, {"iron_foreman", "steam_captain"})) {
        QNV28Industrial::costume(model, id);
    } else if (one_of(id, {"sky_hades", "sky_poseidon", "sky_zeus"})) {
        QNV25SkyContent::costume(model, id);
    } else if (id == "ivan") {
        QNV25Weapons::tsar(model);
    } else if (id == "lava_god") {
        QNV23Content::costume(model);
    } else if (id == "storm_guardian") {
        QNV22Arena::costume(model);
    } else if (id == "bastion_guardian") {
        QNV20Bastion::costume(model);
    } else if (id == "guardian") {
        QNAncient::costume(model.rig.get(), "egypt", true);
    } else {
        // Dracula's cape comes with his boss class.
        return id == "dracula";
    }
    return true;
}

// The fallback look for an id no other subsystem dresses. Helmet and pack are hidden first, so a
// model without a torso still loses them but gets no tunic, hat or club.
void tunic(AvatarModel& model, std::string_view id) {
    if (engine::MeshInstance3D* helmet = model.helmet.get()) {
        helmet->hide();
    }
    if (engine::Node3D* pack = model.pack.get()) {
        pack->hide();
    }
    engine::Node3D* torso = model.torso.get();
    if (torso == nullptr) {
        return;
    }
    // Matches the word anywhere in the id, unlike the exact tests for the crusader and the
    // hooligan, so variants of the musketeer share coat and hat.
    const bool musketeer = id.find("musketeer") != std::string_view::npos;
    const char* linen = id == "crusader" ? "ddd3b9" : musketeer ? "344f83" : "62556e";
    QNVisual::box(torso, {0.0f, 0.30f, -0.08f}, {0.53f, 0.64f, 0.22f}, engine::Color::hex(linen));
    if (id == "crusader") {
        // The tunic's front lies at z = -0.19 and this box reaches -0.205, so the cross stands out
        // 0.015 m instead of sinking into the cloth.
        QNVisual::box(torso, {0.0f, 0.34f, -0.195f}, {0.08f, 0.36f, 0.02f}, engine::Color::hex("9d3840"));
        QNVisual::box(torso, {0.0f, 0.40f, -0.195f}, {0.30f, 0.08f, 0.02f}, engine::Color::hex("9d3840"));
    }
    if (musketeer && model.head.get() != nullptr) {
        engine::Node3D* head = model.head.get();
        QNVisual::mesh(head, "cylinder", {0.0f, 0.22f, 0.0f}, {0.46f, 0.03f, 0.46f}, engine::Color::hex("393b46"))
            ->name = "MusketeerHatBrim";
        QNVisual::mesh(head, "cylinder", {0.0f, 0.31f, 0.0f}, {0.26f, 0.16f, 0.26f}, engine::Color::hex("393b46"))
            ->name = "MusketeerHatCrown";
        QNVisual::box(head, {0.12f, 0.38f, 0.02f}, {0.03f, 0.18f, 0.05f}, engine::Color::hex("efe9dc"));
    }
    if (id == "hooligan") {
        QNAvatar::weapon(model, "");
        // The weapon socket is preferred, then the second hand; the size test keeps a model with
        // fewer hands from being indexed out of range. With neither, there is no club.
        engine::Node3D* hand = model.socket.get() != nullptr                    ? model.socket.get()
                               : model.hands.size() > 1 && model.hands[1].get() ? model.hands[1].get()
                                                                                : nullptr;
        if (hand != nullptr) {
            QNVisual::box(hand, {0.0f, 0.0f, -0.3f}, {0.07f, 0.07f, 0.75f}, engine::Color::hex("79593b"))->name =
                "HooliganClub";
        }
    }
}

} // namespace

// Returns the height h with the era's courts and buildings levelled into it. The bastion is
// applied first, and the blends start from its result. The first box that reaches the point wins,
// so overlapping boxes do not mix.
double QNV18Content::level_ground(int era, double x, double z, double h) {
    h = QNV20Bastion::ground(era, x, z, h);
    for (const Site& s : sites()) {
        if (s.era != era) {
            continue;
        }
        const double e = box_measure(x, z, s.p.x, s.p.y, COURT_HALF_X, COURT_HALF_Z);
        if (e < BLEND_EDGE) {
            // Up to a measure of 1 the weight is 0 and the height is exactly the flat one; at 1.2
            // it is h again, so there is no step.
            return lerp(s.flat, h, smoothstep(1.0, BLEND_EDGE, e));
        }
    }
    if (era == eras::PRESENT) {
        for (const Building& b : {FACTORY, STADIUM}) {
            const double f = box_measure(x, z, b.x, b.z, b.half_x, b.half_z);
            if (f < BLEND_EDGE) {
                // At x = 111.8, z = 160 the factory's measure is 19.8 / 18 = 1.1 and the weight
                // 0.5: open ground at 5 m comes out at 4 m, halfway to the flat 3 m.
                return lerp(b.flat, h, smoothstep(1.0, BLEND_EDGE, f));
            }
        }
    }
    return h;
}

bool QNV18Content::reserved(const glm::vec3& p, int64_t era) {
    // Clamped before narrowing, so a huge era cannot wrap round to a valid one; it becomes -1 or
    // one past the last, which match no site.
    const int e = static_cast<int>(std::clamp<int64_t>(era, -1, eras::LAST + 1));
    if ((e == eras::FUTURE && QNV50World::reserved(e, p.x, p.z)) || QNV56World::reserved(e, p.x, p.z)) {
        return true;
    }
    if (QNV29Content::reserved(e, p)) {
        return true;
    }
    if (e == eras::INDUSTRIAL) {
        // Final for the industrial era: neither the bastion nor the boxes below are consulted.
        return QNV25Industrial::reserved(p);
    }
    if (QNV20Bastion::reserved(p, era)) {
        return true;
    }
    for (const Site& s : sites()) {
        if (s.era == e && inside(p, s.p.x, s.p.y, KEPT_HALF_X, KEPT_HALF_Z)) {
            return true;
        }
    }
    return e == eras::PRESENT && (inside(p, FACTORY.x, FACTORY.z, FACTORY.kept_x, FACTORY.kept_z) ||
                                  inside(p, STADIUM.x, STADIUM.z, STADIUM.kept_x, STADIUM.kept_z));
}

// Tells whether a raid court's scenery stops the line between two world points. Storm and bastion
// have their own tests; any other id that is not a site blocks nothing.
bool QNV18Content::raid_line_blocked(const std::string& id, const glm::vec3& from, const glm::vec3& to) {
    if (id == "storm") {
        return QNV22Arena::line_blocked(from, to);
    }
    if (id == "bastion") {
        return QNV20Bastion::line_blocked(from, to);
    }
    const Site* s = site(id);
    if (s == nullptr) {
        return false;
    }
    const glm::vec3 court(static_cast<float>(s->p.x), 0.0f, static_cast<float>(s->p.y));
    // Moved into the court's frame, where the builders' coordinates apply. Only x and z are used
    // from here on.
    const glm::vec3 a = from - court;
    const glm::vec3 b = to - court;
    const bool karnak = id == "karnak";
    const double barrier = karnak ? -6.0 : -2.0;
    const double dz = static_cast<double>(b.z) - a.z;
    // The product is negative only when the ends lie on opposite sides of the barrier; an end
    // exactly on it does not count. The second test keeps the division below away from a tiny dz.
    if ((a.z - barrier) * (b.z - barrier) < 0.0 && std::abs(dz) > 0.001) {
        // Where the line meets the barrier, as a distance from the middle. For a keep, from z = 10
        // to z = -10 the fraction is (-2 - 10) / -20 = 0.6. At x = 0 the line passes through the
        // doorway, at x = 3 the wall stops it.
        const double x = std::abs(lerp(a.x, b.x, (barrier - a.z) / dz));
        // Karnak's front is closed across its whole width, gate included, whereas a keep leaves
        // 1.5 m either side of the middle open.
        if (karnak ? x < 6.3 : x > 1.5 && x < 7.3) {
            return true;
        }
    }
    return karnak && past_columns(a, b);
}

glm::vec3 QNV18Content::court_position(engine::SceneTree* tree, const std::string& id) {
    const Site* s = site(id);
    if (s == nullptr) {
        return glm::vec3(0.0f);
    }
    // Starts from the centre sample, then takes the highest of the grid, so no sampled ground
    // rises through the floor. A highest sample of 3.1 m puts the court at 3.32 m.
    float top = QNV18Catalog::ground(tree, s->era, s->p.x, s->p.y).y;
    for (double dx : {-17.0, 0.0, 17.0}) {
        for (double dz : {-20.0, 0.0, 20.0}) {
            top = std::max(top, QNV18Catalog::ground(tree, s->era, s->p.x + dx, s->p.y + dz).y);
        }
    }
    return {static_cast<float>(s->p.x), top + 0.22f, static_cast<float>(s->p.y)};
}

void QNV18Content::themed_walls(engine::Node* node, const engine::Color& colour) {
    if (node == nullptr) {
        return;
    }
    if (auto* mesh = dynamic_cast<engine::MeshInstance3D*>(node)) {
        const auto* material = dynamic_cast<const engine::ShaderMaterial*>(mesh->material_override.get());
        // Null unless the override is one of the QNV14Materials shaders with an integer "style",
        // so other materials are left as they are.
        const int* style = material != nullptr && QNV14Materials::uses_shader(material)
                               ? std::get_if<int>(&material->get_shader_parameter("style"))
                               : nullptr;
        if (style != nullptr && *style == QNV14Materials::style_of("glass")) {
            // Swaps this mesh's own override and does not edit the old material, so other meshes
            // that share the glass keep it.
            mesh->material_override = QNV14Materials::get_mat("white_stone", colour);
        }
    }
    // Walks the tree as it stands now; glass added under the node later stays glass.
    for (const std::unique_ptr<engine::Node>& child : node->get_children()) {
        themed_walls(child.get(), colour);
    }
}

void QNV18Content::costume(AvatarModel& model, const std::string& variant) {
    // Drops the prefix only at the very start: "v18_crusader" becomes "crusader", while an id
    // without it is used whole.
    const std::string id = variant.substr(variant.rfind("v18_", 0) == 0 ? 4 : 0);
    if (!dressed_elsewhere(model, id)) {
        tunic(model, id);
    }
}
