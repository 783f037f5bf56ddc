// QNV48Visual — civilian looks from one index, the fabric cache, detail nodes and the seated drivers.
#include "game/player/v48_visual.h"

#include <array>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/variant.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/player/v48_detail_lod.h"
#include "game/world/world.h"

namespace QNV48Visual {

namespace {

using engine::Color;

// The array sizes come from TOPS and TROUSERS, which civilian and fabric also wrap by. Changing a
// count therefore changes the outfit that existing look indexes give, and must happen alike on
// every client.
constexpr std::array<std::string_view, TOPS> TOP_COLOURS{"d1c4a3", "9a5257", "467c86", "5b648b", "728c66", "b88e50",
                                                         "ddd8d0", "675a82", "a26441", "477660", "738997", "b96b74"};
constexpr std::array<std::string_view, TROUSERS> TROUSER_COLOURS{"365e83", "526b8c", "383d49", "77796e",
                                                                 "614e47", "447470", "5d596d", "a7a6a0"};
constexpr std::array<std::string_view, 4> BOOT_COLOURS{"252a31", "796757", "a6aaad", "4e4655"};
constexpr std::array<std::string_view, 5> HAIR_COLOURS{"342a25", "79604a", "bc9a65", "5e4237", "96928b"};
constexpr std::array<std::string_view, 3> HOOD_COLOURS{"675a82", "477660", "738997"};

constexpr int HAIR_TILE = 15;
constexpr float HAIR_SCALE = 3.0f;
// Places of the feet in the model's proxies; driver checks them against the list's size before
// use.
constexpr int FOOT_LEFT = 5;
constexpr int FOOT_RIGHT = 8;

// Palette entry n of a non-negative index (a negative one counts from the end, so no index is refused).
template <size_t N> Color entry(const std::array<std::string_view, N>& palette, int64_t index) {
    // The size is made signed first, since a negative index taken modulo an unsigned size would
    // come out wrong. Index -1 of 12 gives (-1 + 12) % 12 = 11, the last entry.
    const int64_t n = static_cast<int64_t>(N);
    return Color::hex(palette[static_cast<size_t>(((index % n) + n) % n)]);
}

int64_t wrapped(int64_t index, int64_t n) {
    // The result lies in 0 to n - 1 for negative indexes too, for example -5 with n 12 gives 7. n
    // must be positive.
    return ((index % n) + n) % n;
}

std::shared_ptr<engine::Shader> cloth_shader() {
    // Loaded on the first call and kept for the process. The fallback is kept as well, so a failed
    // load is logged once and not tried again.
    static const std::shared_ptr<engine::Shader> shader = [] {
        std::string error;
        auto loaded = engine::Shader::load(CLOTH_SHADER, &error);
        if (!loaded) {
            // A missing file must not take the crowd down: the cloth then draws as a plain surface.
            engine::log_error(error);
            loaded = engine::Shader::from_source(CLOTH_SHADER, "void surface(inout SurfaceData s) {}\n");
        }
        return loaded;
    }();
    return shader;
}

std::map<std::pair<int64_t, bool>, std::shared_ptr<engine::ShaderMaterial>>& fabrics() {
    // Keyed by the wrapped number and the trousers flag, so it holds at most 12 + 8 = 20
    // materials.
    static std::map<std::pair<int64_t, bool>, std::shared_ptr<engine::ShaderMaterial>> cache;
    return cache;
}

void hide(engine::Node3D* node) {
    if (node != nullptr) {
        node->hide();
    }
}

// The look's accents go on the torso; a figure dressed again loses those of its former look.
void clear_accents(engine::Node3D* torso) {
    std::vector<engine::Node*> old;
    for (const auto& child : torso->get_children()) {
        const std::string& name = child->name;
        // Compared by prefix, so a node whose name carries a suffix is found too; the five buttons
        // are all given the same name.
        if (name.starts_with(SHIRT_BUTTON) || name.starts_with(ZIP) || name.starts_with(HOOD)) {
            old.push_back(child.get());
        }
    }
    // Taken out at once, so the new accents do not meet the old ones' names; freed with the frame.
    for (engine::Node* child : old) {
        child->name += "_old";
        child->queue_free();
    }
}

void add_accents(engine::Node3D* torso, int64_t index) {
    clear_accents(torso);
    // Half of the looks get no accent: remainders 0 and 1 add nothing, 2 adds buttons, 3 a zip and
    // a hood. Index 7 gives 3, with hood colour 7 % 3 = 1.
    const int64_t accent = wrapped(index, 4);
    if (accent == 2) {
        for (int i = 0; i < 5; ++i) {
            QNVisual::ball(torso, {0.0f, 0.17f + 0.07f * static_cast<float>(i), -0.155f}, glm::vec3(0.014f),
                           Color::hex("dcd4c4"))
                ->name = SHIRT_BUTTON;
        }
    } else if (accent == 3) {
        // The figure faces -z, so the zip lies on the chest at negative z and the hood behind the
        // neck at positive z.
        QNVisual::segment(torso, {0.0f, 0.13f, -0.164f}, {0.0f, 0.54f, -0.146f}, 0.008f, Color::hex("c3cbd2"))->name =
            ZIP;
        QNVisual::ball(torso, {0.0f, 0.58f, 0.15f}, {0.31f, 0.16f, 0.11f}, hood_colour(index))->name = HOOD;
    }
}

std::shared_ptr<engine::Material> surface_look(const std::string& surface, int64_t index, int64_t top,
                                               int64_t trousers) {
    // Surfaces are recognised by the resource name of their material. A name outside this list
    // gives null, and civilian then leaves that surface as it is.
    if (surface == "Tunic" || surface == "Leather") {
        return fabric(top);
    }
    if (surface == "Trousers") {
        return fabric(trousers, true);
    }
    if (surface == "LeatherBoots") {
        return QNVisual::mat(boot_colour(index));
    }
    if (surface == "Hair") {
        return QNMaterials::get_mat(HAIR_TILE, hair_colour(index), HAIR_SCALE, false);
    }
    return nullptr;
}

QNV48DetailLOD* driver_node(engine::Node3D* root) {
    if (root == nullptr || !root->has_meta(DRIVER_MARK)) {
        return nullptr;
    }
    const std::string path = engine::to_text(root->get_meta(DRIVER_MARK));
    // The mark holds the node's name, which works as a path because driver adds the seat directly
    // under root. A name that leads to no detail node gives null.
    return path.empty() ? nullptr : dynamic_cast<QNV48DetailLOD*>(root->get_node(path));
}

const QNWorld* world_above(const engine::Node* node) {
    for (const engine::Node* up = node; up != nullptr; up = up->get_parent()) {
        if (const auto* world = dynamic_cast<const QNWorld*>(up)) {
            return world;
        }
    }
    return nullptr;
}

} // namespace

Color top_colour(int64_t index) {
    return entry(TOP_COLOURS, index);
}
Color trouser_colour(int64_t index) {
    return entry(TROUSER_COLOURS, index);
}
Color boot_colour(int64_t index) {
    return entry(BOOT_COLOURS, index);
}
Color hair_colour(int64_t index) {
    return entry(HAIR_COLOURS, index);
}
Color hood_colour(int64_t index) {
    return entry(HOOD_COLOURS, index);
}

std::shared_ptr<engine::ShaderMaterial> fabric(int64_t index, bool trousers) {
    // Wrapped before the lookup, so tops 3 and 15 share one material. Because it is shared,
    // changing a parameter on it recolours all its wearers.
    const int64_t number = wrapped(index, trousers ? TROUSERS : TOPS);
    std::shared_ptr<engine::ShaderMaterial>& cached = fabrics()[{number, trousers}];
    if (!cached) {
        cached = std::make_shared<engine::ShaderMaterial>(cloth_shader());
        cached->resource_name = (trousers ? "V48Trousers" : "V48Top") + std::to_string(number);
        cached->set_shader_parameter("tint", trousers ? trouser_colour(number) : top_colour(number));
        // With 12 tops, 8 trousers and 4 patterns, each colour has one fixed pattern: top 7 wears
        // pattern 3.
        cached->set_shader_parameter("pattern", static_cast<int>(wrapped(number, PATTERNS)));
        cached->set_shader_parameter("denim", trousers);
    }
    return cached;
}

size_t fabric_count() {
    return fabrics().size();
}

void civilian(AvatarModel& m, int64_t index) {
    // 7 shares no factor with 12, nor 3 with 8, so neighbouring indexes differ while every colour
    // is still reached. Indexes 0, 1, 2 give tops 0, 7, 2 and trousers 1, 4, 7; the pair repeats
    // after 24 indexes.
    const int64_t top = wrapped(7 * wrapped(index, TOPS), TOPS);
    const int64_t trousers = wrapped(3 * wrapped(index, TROUSERS) + 1, TROUSERS);
    for (const auto& ref : m.body_meshes) {
        engine::MeshInstance3D* body = ref.get();
        if (body == nullptr || !body->mesh) {
            continue;
        }
        for (size_t s = 0; s < body->mesh->surface_count(); ++s) {
            const std::shared_ptr<engine::Material>& own = body->surface_material(s);
            if (!own) {
                continue;
            }
            if (auto look = surface_look(own->resource_name, index, top, trousers)) {
                // Set as an override on this figure's mesh instance, surface by surface, rather
                // than on the mesh itself.
                body->set_surface_override_material(s, std::move(look));
            }
        }
    }
    hide(m.pack.get());
    hide(m.helmet.get());
    hide(m.shield.get());
    hide(m.tech.get());
    hide(m.scarf.get());
    for (const auto& plate : m.plates) {
        hide(plate.get());
    }
    QNAvatar::weapon(m, "");
    if (engine::Node3D* torso = m.torso.get()) {
        add_accents(torso, index);
    }
}

engine::Node3D* details(engine::Node* parent, const std::string& title) {
    return parent != nullptr ? parent->add_new<QNV48DetailLOD>(title) : nullptr;
}

AvatarModel driver(engine::Node3D* root, int64_t index, const glm::vec3& pelvis, const glm::vec3& hands) {
    engine::Node3D* seat = details(root, DRIVER);
    if (seat == nullptr) {
        return {};
    }
    AvatarModel m = QNAvatar::create(seat, true, wrapped(index, 3) == 0);
    // Adding 12 keeps the top, boots and accent of the civilian of the same index, but changes
    // trousers and hair: driver 0 wears trousers 5, civilian 0 trousers 1.
    civilian(m, index + DRIVER_LOOK);
    // The seat node goes below the pelvis point by the scaled hip height, 0.59 * 0.88 = 0.519, so
    // the hips, raised to 0.59 inside the scaled rig, come out at that point. Changing scale or
    // hip height needs no other correction.
    seat->set_position(pelvis - glm::vec3(0.0f, SEATED_HIPS * SEATED_SCALE, 0.0f));
    if (engine::Node3D* rig = m.rig.get()) {
        rig->set_scale(glm::vec3(SEATED_SCALE));
        rig->set_rotation(glm::vec3(0.0f));
    }
    if (engine::Node3D* hips = m.hips.get()) {
        const glm::vec3 at = hips->position();
        hips->set_position({at.x, SEATED_HIPS, at.z});
    }
    if (engine::Node3D* torso = m.torso.get()) {
        // Positive turns about x tip the top backwards (the figure faces -z), as they swing the thighs forward.
        torso->set_rotation({SEATED_LEAN, 0.0f, 0.0f});
    }
    const engine::Transform3D& frame = root->global_transform();
    // Normalised, because a scaled vehicle root would otherwise pass an axis of another length to
    // the arm solver.
    const glm::vec3 across = glm::normalize(frame.basis[0]);
    for (const int side : {0, 1}) {
        const auto i = static_cast<size_t>(side);
        if (i < m.legs.size() && m.legs[i]) {
            m.legs[i]->set_rotation({SEATED_THIGH, 0.0f, 0.0f});
        }
        if (i < m.knees.size() && m.knees[i]) {
            m.knees[i]->set_rotation({SEATED_KNEE, 0.0f, 0.0f});
        }
        const size_t foot = side == 0 ? FOOT_LEFT : FOOT_RIGHT;
        // The size and null checks let a model with fewer limbs through; it is then posed as far
        // as its parts go.
        if (foot < m.proxies.size() && m.proxies[foot]) {
            m.proxies[foot]->set_rotation({SEATED_FOOT, 0.0f, 0.0f});
        }
        const float outward = side == 0 ? -1.0f : 1.0f;
        const glm::vec3 grip = hands + glm::vec3(outward * GRIP_SPREAD, 0.0f, 0.0f);
        // The grip is given in the root's frame and turned into a world point here. Seat, rig,
        // hips and torso must be placed before this, since they decide where the shoulders are.
        // For CAR_HANDS the grips lie at x -0.54 and -0.22.
        QNHumanoid::solve_arm(m, side, frame.xform(grip), across * outward);
    }
    // Runs after the last joint is turned, so it works from the finished pose.
    QNHumanoid::sync(m);
    // A second driver under the same root takes over the mark, and driver_visible then reaches
    // that one alone.
    root->set_meta(DRIVER_MARK, seat->name);
    return m;
}

void driver_visible(engine::Node3D* root, bool visible) {
    QNV48DetailLOD* seat = driver_node(root);
    if (seat == nullptr) {
        return;
    }
    // The mark is what keeps the figure hidden: without it the node's next periodic check would
    // show it again when near.
    seat->set_meta(QNV48DetailLOD::OCCUPIED, !visible);
    const QNWorld* world = world_above(seat);
    // Brings near up to date at once, so a driver returning within 60 m appears without waiting
    // for the next check. Leaving the near range is left to that check.
    if (world != nullptr && world->player &&
        glm::length(seat->global_position() - world->player->global_position()) <= QNV48DetailLOD::ENTER) {
        seat->near = true;
    }
    seat->set_visible(visible && seat->near);
}

} // namespace QNV48Visual
