// QNV17Nature — the landscape materials, the northern ridge, the species of the population's slots and the sky
// life.
#include "game/world/v17_nature.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <glm/gtc/constants.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/collision_shape_3d.h"
#include "engine/physics/shapes.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/surface_builder.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/creatures/v16_wildlife.h"
#include "game/districts/ancient_standin.h"
#include "game/geometry/materials.h"
#include "game/geometry/v151_performance.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/world/terrain.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

namespace {

using game_context::game_of;

// ---------------------------------------------------------------------------------------------------------
// Landscape

std::shared_ptr<engine::Shader> landscape_shader() {
    // The static is filled once, by the first call, so every landscape material shares one shader.
    // A failed load is kept as well: the file is not tried again while the process runs.
    static std::shared_ptr<engine::Shader> shader = [] {
        std::string error;
        auto loaded = engine::Shader::load(QNV17Nature::LANDSCAPE_SHADER, &error);
        // A missing shader must not take the scene down: the surface keeps the engine's defaults.
        if (!loaded) {
            engine::log_error(error);
            loaded =
                engine::Shader::from_source(QNV17Nature::LANDSCAPE_SHADER, "void surface(inout SurfaceData s) {}\n");
        }
        return loaded;
    }();
    return shader;
}

// The map lives inside the function so that it is built on first use, whatever the order of static
// initialisation. Nothing here erases from it, and landscape() is what fills it.
std::map<std::string, std::shared_ptr<engine::ShaderMaterial>>& cache() {
    static std::map<std::string, std::shared_ptr<engine::ShaderMaterial>> materials;
    return materials;
}

// ---------------------------------------------------------------------------------------------------------
// Ridge

void add_corner(engine::SurfaceBuilder& st, const glm::vec3& p) {
    // The UV depends on the position alone, one unit for every 5 m, so corners shared by
    // neighbouring cells come out identical and carry the texture on without a seam.
    st.set_uv(glm::vec2(p.x, p.z) * QNV17Nature::RIDGE_UV);
    st.add_vertex(p);
}

// The eight rows of one column, two triangles a cell, front faces up.
void add_column(engine::SurfaceBuilder& st, const QNTerrainState& state, double x) {
    using N = QNV17Nature;
    // Heights are worked out in double and narrowed only here. The steps of 6 and 5.75 m are exact
    // in binary, so two cells that reach the same corner from different sides get the same vertex
    // and leave no crack.
    auto point = [&](double px, double pz) {
        return glm::vec3(static_cast<float>(px), static_cast<float>(N::ridge_height(state, px, pz)),
                         static_cast<float>(pz));
    };
    for (int row = 0; row < N::ROWS; ++row) {
        // Row 0 starts at z = -292 and row 7 ends at -292 - 8 × 5.75 = -338, exactly RIDGE_DEPTH
        // further north. ROWS, ROW_DEPTH and RIDGE_DEPTH have to change together, or the mesh ends
        // before or beyond the northern foot.
        const double z = N::RIDGE_SOUTH - N::ROW_DEPTH * row;
        const glm::vec3 a = point(x, z);
        const glm::vec3 b = point(x + N::COLUMN_WIDTH, z);
        const glm::vec3 c = point(x, z - N::ROW_DEPTH);
        const glm::vec3 d = point(x + N::COLUMN_WIDTH, z - N::ROW_DEPTH);
        // Both triangles share the diagonal b to c. The order of corners gives each a normal
        // towards +y; swapping two of them would turn that face downwards.
        for (const glm::vec3& p : {a, b, c, b, d, c}) {
            add_corner(st, p);
        }
    }
}

// Takes its triangles from the finished mesh, so ridge.mesh must be set before the call. The body
// is a child of the ridge and goes when the ridge goes.
void add_collision(engine::MeshInstance3D& ridge) {
    auto* body = ridge.add_new<engine::StaticBody3D>("RidgeCollision");
    body->set_collision_layer(WORLD_LAYER);
    body->add_new<engine::CollisionShape3D>(
        "Shape", std::make_shared<engine::ConcavePolygonShape3D>(ridge.mesh->surface(0).arrays.corners()));
}

// The centres run from x = -324 to -324 + 36 × 18 = 324. Boxes 19 m wide at a spacing of 18 m
// overlap by 1 m, so no gap opens between them, and together they reach past both ends of the
// ridge at -330 and 330.
void block_ridge(QNWorld& w) {
    for (int i = 0; i < QNV17Nature::BLOCKS; ++i) {
        glm::vec3 pos = QNV17Nature::BLOCK_CENTRE;
        pos.x = QNV17Nature::BLOCK_WEST + QNV17Nature::BLOCK_STEP * static_cast<float>(i);
        w.mark_nav(pos, QNV17Nature::BLOCK_SIZE);
        // The obstacle has no body of its own; the ridge's collision comes from the mesh in
        // add_collision.
        w.obstacles.push_back({.pos = pos, .size = QNV17Nature::BLOCK_SIZE, .body = {}});
    }
}

// ---------------------------------------------------------------------------------------------------------
// Sky life

// The remainder of a by b taken between 0 and b, also for negative a.
double wrap(double a, double b) {
    const double r = std::fmod(a, b);
    return r < 0.0 ? r + b : r;
}

// One row of the model table. The body is the size of the trunk box, from which add_winged also
// derives the head, the tail and the wing roots; the scale is set on the root and so enlarges all
// parts together.
struct FlyerLook {
    std::string_view kind;
    glm::vec3 body;
    const char* colour;
    float span; // 0: rotors
    float scale;
};

// The bird has to stay first, since look_of falls back to the first row. The vulture is the bird's
// body at 1.65 times the size, and the dragon the pterodactyl's at 1.7.
constexpr FlyerLook LOOKS[] = {
    {"bird", {0.19f, 0.17f, 0.52f}, "#514f48", 1.0f, 1.0f},
    {"vulture", {0.19f, 0.17f, 0.52f}, "#796b53", 1.0f, 1.65f},
    {"pterodactyl", {0.38f, 0.4f, 1.55f}, "#736556", 2.3f, 1.0f},
    {"dragon", {0.38f, 0.4f, 1.55f}, "#536b57", 2.3f, 1.7f},
    {"plane", {0.43f, 0.43f, 3.8f}, "#d2d9d8", 3.2f, 1.0f},
    {"drone", {0.65f, 0.19f, 0.75f}, "#6c8791", 0.0f, 1.0f},
};

const FlyerLook& look_of(const std::string& kind) {
    for (const FlyerLook& look : LOOKS) {
        if (look.kind == kind) {
            return look;
        }
    }
    return LOOKS[0];
}

// The plain colour material seen from both sides, for the flat wings and the fin.
std::shared_ptr<engine::StandardMaterial> two_sided(const std::shared_ptr<engine::StandardMaterial>& plain) {
    // The material is copied before culling is switched off, because the caller goes on using the
    // plain one for the body, head and tail.
    auto copy = plain->copy();
    copy->cull_mode = engine::CullMode::Disabled;
    return copy;
}

void no_shadow(engine::MeshInstance3D* mesh) {
    if (mesh != nullptr) {
        mesh->cast_shadow = engine::ShadowCasting::Off;
    }
}

// A flat wing under its pivot: a fan of three triangles out to side × span.
void add_wing(engine::Node3D* pivot, float side, float span, const std::shared_ptr<engine::Material>& material) {
    // The signed span mirrors the wing in x: with side -1 and span 2.3 the tip lies at x = -2.3.
    // Mirroring also reverses the winding of the triangles, so the material must be visible from
    // both sides.
    const float s = side * span;
    const std::vector<glm::vec3> points = {{0.0f, 0.0f, 0.0f},
                                           {0.55f * s, 0.04f, -0.06f},
                                           {s, 0.015f, 0.34f},
                                           {0.65f * s, -0.025f, 0.38f},
                                           {side * 0.12f, 0.0f, 0.26f}};
    no_shadow(QNV16Wildlife::surface(pivot, points, {0, 1, 2, 0, 2, 3, 0, 3, 4}, material));
}

// Each corner gets an arm from the centre and a pivot with two crossed blades. Only the pivots are
// recorded in the flyer's wings, where move_wings finds them to spin.
void add_rotors(engine::Node3D& root, const std::shared_ptr<engine::Material>& material, QNV17Nature::Flyer& flyer) {
    for (const glm::vec2 corner :
         {glm::vec2(-0.47f, -0.47f), glm::vec2(0.47f, -0.47f), glm::vec2(-0.47f, 0.47f), glm::vec2(0.47f, 0.47f)}) {
        const glm::vec3 end{corner.x, 0.0f, corner.y};
        QNV16Wildlife::tube(&root, {glm::vec3(0.0f), end}, {0.025f, 0.025f}, material, 6);
        engine::Node3D* rotor = QNV16Wildlife::pivot(&root, end);
        QNV16Wildlife::part(rotor, glm::vec3(0.0f), {0.56f, 0.018f, 0.055f}, material);
        QNV16Wildlife::part(rotor, glm::vec3(0.0f), {0.055f, 0.018f, 0.56f}, material);
        flyer.wings.emplace_back(rotor);
    }
}

void add_winged(engine::Node3D& root, const FlyerLook& look, const std::shared_ptr<engine::StandardMaterial>& plain,
                QNV17Nature::Flyer& flyer) {
    const glm::vec3 body = look.body;
    const auto both_sides = two_sided(plain);
    // The left side (-1) must come first: move_wings takes entry 0 for the left wing and turns the
    // other the opposite way.
    for (const float side : {-1.0f, 1.0f}) {
        engine::Node3D* pivot = QNV16Wildlife::pivot(&root, {side * 0.36f * body.x, 0.0f, 0.0f});
        add_wing(pivot, side, look.span, both_sides);
        flyer.wings.emplace_back(pivot);
    }
    // Only the kind "bird" has the fixed head size. The vulture shares its body but takes the
    // scaled form, 0.152 × 0.136 × 0.146 before the root's scale.
    const glm::vec3 head = look.kind == "bird" ? glm::vec3(0.14f, 0.14f, 0.23f) : body * glm::vec3(0.8f, 0.8f, 0.28f);
    // The models face -z: the head sits at the front end of the body, and the tail tapers off
    // towards +z, starting inside the body so that no gap shows.
    QNV16Wildlife::part(&root, {0.0f, 0.08f, -0.48f * body.z}, head, plain);
    QNV16Wildlife::tube(&root, {{0.0f, 0.0f, 0.35f * body.z}, {0.0f, 0.0f, 0.95f * body.z}}, {0.32f * body.x, 0.02f},
                        plain, 6);
    if (look.kind == "plane") {
        QNV16Wildlife::part(&root, {0.0f, 0.15f, -0.95f}, {0.33f, 0.25f, 0.9f},
                            QNVisual::mat(engine::Color::hex("#315868")));
        QNV16Wildlife::surface(&root, {{0.0f, 0.0f, 1.0f}, {0.0f, 0.7f, 1.8f}, {0.0f, 0.0f, 1.8f}}, {0, 1, 2},
                               both_sides);
    } else if (look.kind == "dragon") {
        for (const float side : {-1.0f, 1.0f}) {
            QNV16Wildlife::tube(&root, {{side * 0.11f, 0.15f, -0.76f}, {side * 0.19f, 0.45f, -0.62f}}, {0.08f, 0.005f},
                                plain, 6);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Landscape

std::shared_ptr<engine::ShaderMaterial> QNV17Nature::landscape(int era, bool rock) {
    // Era and variant together make the key, such as "3true" for the rock of era 3, because both
    // are parameters stored on the material itself and one material cannot serve two combinations.
    const std::string key = std::to_string(era) + (rock ? "true" : "false");
    auto& materials = cache();
    if (const auto it = materials.find(key); it != materials.end()) {
        return it->second;
    }
    auto material = std::make_shared<engine::ShaderMaterial>(landscape_shader());
    // Clamped, so that the atlas tiles never wrap into each other.
    material->set_shader_parameter(
        "atlas",
        engine::TextureParam{QNMaterials::atlas(), engine::Sampler{.linear = true, .mipmaps = true, .repeat = false}});
    material->set_shader_parameter("era", era);
    material->set_shader_parameter("rock_only", rock);
    materials.emplace(key, material);
    return material;
}

// The map is read-only for callers, but the materials it points to are not, so a parameter set
// through it reaches every mesh that uses that material.
const std::map<std::string, std::shared_ptr<engine::ShaderMaterial>>& QNV17Nature::landscape_materials() {
    return cache();
}

// ---------------------------------------------------------------------------------------------------------
// Ridge

double QNV17Nature::ridge_height(const QNTerrainState& state, double x, double z) {
    // Runs from 0 at the southern foot to 1 at the northern one, for example 0.5 at z = -315, and
    // is clamped, so beyond the feet only the lowered terrain height remains.
    const double t = std::clamp((-z + RIDGE_SOUTH) / RIDGE_DEPTH, 0.0, 1.0);
    // The crest varies along x between 22 - 12 = 10 and 22 + 12 = 34 m above the terrain.
    const double peak = 22.0 + 8.0 * std::sin(0.041 * x + 0.8) + 4.0 * std::sin(0.117 * x);
    const double shoulder = std::sin(glm::pi<double>() * t);
    // Multiplying by the shoulder lets the crags, at most 1.1 m either way, fade out at both feet.
    const double crags = std::sin(0.31 * x + 0.15 * z) * std::sin(0.12 * x - 0.19 * z) * shoulder * 1.1;
    // The feet are sunk 0.7 m so that the ridge's edge stays hidden in the terrain. A negative
    // base with the exponent 1.3 would give NaN, hence the max with 0. The exponent makes the
    // flanks rise more gently: at a quarter of the depth about 0.64 of the peak is reached.
    return QNTerrain::height_at(state, x, z) - 0.7 + std::pow(std::max(0.0, shoulder), 1.3) * peak + crags;
}

// The world is held by reference across every wait, so it must outlive the task while the ticket
// is good. Geometry is only gathered in the builder during the loop; the node, collision and
// blocks follow together afterwards, so a cancelled build leaves nothing behind.
engine::Task<bool> QNV17Nature::build_ridge(QNWorld& w, int era, int64_t ticket) {
    engine::SceneTree* tree = w.get_tree();
    engine::SurfaceBuilder st;
    st.set_smooth_group(0);
    for (int column = 0; column < COLUMNS; ++column) {
        if (!co_await V47Rifts::slice(tree, ticket, QNWorld::ENVIRONMENT_STEP)) {
            co_return false;
        }
        add_column(st, tree->service<QNTerrainState>(), RIDGE_WEST + COLUMN_WIDTH * column);
    }
    // The zone can disappear while the loop waits, so it is checked after the last wait. No
    // further suspension follows, and it stays valid for the rest.
    if (!w.zone) {
        co_return false;
    }
    // The 110 × 8 cells add 5280 corners for only 111 × 9 = 999 distinct points, which indexing
    // brings together.
    st.index();
    st.generate_normals();
    auto* ridge = w.zone->add_new<engine::MeshInstance3D>(RIDGE_NODE);
    // The mesh has to be committed before add_collision reads it.
    ridge->mesh = st.commit();
    ridge->material_override = landscape(era, true);
    add_collision(*ridge);
    block_ridge(w);
    co_return true;
}

// ---------------------------------------------------------------------------------------------------------
// Species

std::string QNV17Nature::species(int era, glm::vec3 p, int64_t seed_value, bool peaceful) {
    // In C++ the remainder keeps the sign of the seed, so it is shifted to 0 to 11 before the
    // cast: -5 gives 7. Twelve divides evenly by 2, 3 and 4, so the picks below stay evenly
    // spread.
    const auto roll = static_cast<size_t>(((seed_value % 12) + 12) % 12);
    switch (era) {
    case eras::PREHISTORIC:
        // The roll alone decides here, even or odd; peaceful is not consulted.
        return roll % 2 == 0 ? "triceratops" : "raptor";
    case eras::MEDIEVAL: {
        static const std::array<const char*, 4> calm = {"deer", "fox", "boar", "bison"};
        // The wolf stands twice, so two rolls in three give a wolf. Roll 7 gives a wolf here (7 %
        // 3 = 1) and a bison among the calm ones (7 % 4 = 3).
        static const std::array<const char*, 3> wild = {"bear", "wolf", "wolf"};
        return peaceful ? calm.at(roll % calm.size()) : wild.at(roll % wild.size());
    }
    case eras::FUTURE:
        return peaceful ? "deer" : "drone";
    case eras::ANCIENT:
        return QNAncient::wildlife_at(p, seed_value);
    case eras::PRESENT: {
        // The city is an open rectangle around the origin, and height plays no part. Outside it
        // the roll picks the animal whether or not the slot is peaceful.
        const bool near_city = p.x > -180.0f && p.x < 180.0f && p.z > -170.0f && p.z < 170.0f;
        if (near_city) {
            return peaceful ? "cat" : "dog";
        }
        static const std::array<const char*, 3> countryside = {"fox", "deer", "boar"};
        return countryside.at(roll % countryside.size());
    }
    default:
        return "deer";
    }
}

// ---------------------------------------------------------------------------------------------------------
// Sky life

std::string QNV17Nature::rare_kind_of(int era) {
    // The position in the list is the era's number. The range is tested before the cast, so that a
    // negative era cannot become a huge index.
    static const std::array<const char*, 5> kinds = {"pterodactyl", "dragon", "drone", "vulture", "plane"};
    return era >= 0 && static_cast<size_t>(era) < kinds.size() ? kinds.at(static_cast<size_t>(era)) : "vulture";
}

glm::vec3 QNV17Nature::circle_position(const glm::vec3& anchor, int index, const std::string& kind, double clock,
                                       double phase) {
    const bool rare = index == RARE;
    const bool plane = rare && kind == "plane";
    // The angle in radians: a bird needs about 33 s for a lap, the rare flyer about 74 s.
    // circle_rotation repeats this formula, and the two must stay equal or the flyers drift
    // sideways.
    const double a = clock * (rare ? 0.085 : 0.19) + phase;
    const double radius = plane ? 86.0 : (rare ? 47.0 : 25.0 + 2.8 * index);
    const double height = plane ? 52.0 : (rare ? 31.0 : 17.0 + 1.1 * index);
    // The path is an ellipse, its z axis 0.65 of its x axis. Bird 0 circles at radius 25 and
    // height 17, bird 6 at 41.8 and 23.6, which keeps their tracks apart.
    const glm::dvec3 offset{std::cos(a) * radius, height + 2.1 * std::sin(1.7 * a), 0.65 * std::sin(a) * radius};
    return anchor + glm::vec3(offset);
}

glm::vec3 QNV17Nature::circle_rotation(int index, double clock, double phase) {
    const double a = clock * (index == RARE ? 0.085 : 0.19) + phase;
    // The yaw points -z along the path's direction of travel. At a = 0 the flyer moves towards +z,
    // and atan2(0, -0.65) gives half a turn. The pitch follows the rate of the 1.7 a bobbing, so
    // the nose lifts while climbing.
    return glm::vec3(
        glm::dvec3(0.06 * std::cos(1.7 * a), std::atan2(std::sin(a), -0.65 * std::cos(a)), -0.13 * std::sin(a)));
}

QNV17Nature::QNV17Nature() : engine::Node3D("V17SkyLife") {}

void QNV17Nature::setup(QNWorld& w) {
    world = &w;
    const Game* game = game_of(w);
    const int era = game != nullptr ? eras::current(game->state) : 0;
    rare_kind = rare_kind_of(era);
    // Starts at 12 s in era 0 and 36.4 s in era 4, both short of RARE_AFTER, so the rare flyer
    // first appears only after 65 or about 41 s of play.
    clock = 12.0 + 6.1 * era;
    animation_tick = 0.0;
    anchor_point = w.player ? w.player->global_position() : glm::vec3(0.0f);
    for (int i = 0; i < FLYERS; ++i) {
        Flyer& flyer = flyers.at(static_cast<size_t>(i));
        // A repeated setup frees the models of the previous one; the whole record, wing references
        // included, is then replaced.
        if (engine::Node3D* old = flyer.node.get()) {
            old->queue_free();
        }
        const std::string kind = i == RARE ? rare_kind : "bird";
        flyer = make_flyer(kind);
        flyer.kind = kind;
        flyer.phase = 1.71 * i;
        flyer.node->hide();
    }
}

QNV17Nature::Flyer QNV17Nature::make_flyer(const std::string& kind) {
    const FlyerLook& look = look_of(kind);
    Flyer flyer;
    auto* root = add_new<engine::Node3D>("Sky_" + kind);
    root->set_scale(glm::vec3(look.scale));
    flyer.node = root;
    const auto plain = QNVisual::mat(engine::Color::hex(look.colour));
    no_shadow(QNV16Wildlife::part(root, glm::vec3(0.0f), look.body, plain));
    // The span, not the name, decides between rotors and wings.
    if (look.span <= 0.0f) {
        add_rotors(*root, plain, flyer);
    } else {
        add_winged(*root, look, plain, flyer);
    }
    return flyer;
}

void QNV17Nature::_process(double delta) {
    advance(delta);
}

void QNV17Nature::advance(double delta) {
    QNWorld* w = world.get();
    const Game* game = game_of(*this);
    if (w == nullptr || game == nullptr || !game->started || game->paused || w->player.get() == nullptr) {
        return;
    }
    // The clock advances on every running frame, even when no pose is updated, and every pose is
    // computed from it directly. Skipped updates therefore cost smoothness but no distance.
    clock += delta;
    animation_tick += delta;
    // Clamped because the value indexes BUDGETS below.
    const int q = std::clamp(QNV151Performance::current(*get_tree()), 0, 3);
    const double period = 1.0 / (q <= 1 ? LOW_RATE : HIGH_RATE);
    // Frame times summed in floating point fall a hair short of the period they add up to.
    if (animation_tick < period - 1e-9) {
        return;
    }
    // The whole time since the last update is used and nothing is carried over, so the drift
    // covers exactly the time that passed.
    const double elapsed = animation_tick;
    animation_tick = 0.0;
    const glm::vec3 player = w->player->global_position();
    // The exponential form makes the drift independent of the update rate: whatever the step,
    // about half of the gap to a standing player closes in 10 s.
    anchor_point += (player - anchor_point) * static_cast<float>(1.0 - std::exp(-DRIFT * elapsed));
    // Profile 0 leaves the rare flyer out altogether, whatever the clock says.
    const bool rare_window = q > 0 && wrap(clock, RARE_CYCLE) > RARE_AFTER;
    const int birds = BUDGETS.at(static_cast<size_t>(q)) - 1;
    for (int i = 0; i < FLYERS; ++i) {
        Flyer& flyer = flyers.at(static_cast<size_t>(i));
        engine::Node3D* node = flyer.node.get();
        // A slot is empty until setup has run, or once its model has been freed.
        if (node == nullptr) {
            continue;
        }
        const bool rare = i == RARE;
        const bool shown = rare ? rare_window : i < birds;
        // Hidden flyers are not placed. One that reappears is placed in the same update, so it
        // never shows at an old position.
        node->set_visible(shown);
        if (shown) {
            place(flyer, i, rare);
        }
    }
}

// The flyer's node must be alive; advance checks that before calling.
void QNV17Nature::place(Flyer& flyer, int index, bool rare) {
    glm::vec3 p = circle_position(anchor_point, index, flyer.kind, clock, flyer.phase);
    const double ground = QNTerrain::surface_height(get_tree()->service<QNTerrainState>(), p.x, p.z);
    // The clearance can only lift a flyer: a bird due at height 17 over ground at 20 goes to 29,
    // while over ground at 0 it stays at 17.
    p.y = std::max(p.y, static_cast<float>(ground + (rare ? RARE_CLEARANCE : BIRD_CLEARANCE)));
    engine::Node3D& node = *flyer.node.get();
    node.set_global_position(p);
    node.set_rotation(circle_rotation(index, clock, flyer.phase));
    move_wings(flyer, rare);
}

void QNV17Nature::move_wings(Flyer& flyer, bool rare) {
    if (flyer.kind == "plane") {
        return;
    }
    if (flyer.kind == "drone") {
        for (const auto& rotor : flyer.wings) {
            if (engine::Node3D* node = rotor.get()) {
                // The angle is taken from the clock rather than added up, so all four rotors turn
                // in step at 34 radians per second.
                node->set_rotation({0.0f, static_cast<float>(34.0 * clock), 0.0f});
            }
        }
        return;
    }
    const double f = rare ? 3.5 : 8.5;
    const double glide = QNTerrain::S(-0.25, 0.45, std::sin(0.29 * clock + flyer.phase));
    // With glide at 0 the wings rest at 0.10 radians; with glide at 1 they beat between -0.36 and
    // 0.56. The phase keeps the birds from beating in unison.
    const double flap = 0.10 + 0.46 * std::sin(clock * f + flyer.phase) * glide;
    for (size_t i = 0; i < flyer.wings.size(); ++i) {
        if (engine::Node3D* node = flyer.wings[i].get()) {
            // Opposite signs about z move both wing tips up or down together.
            const double side = i == 0 ? 1.0 : -1.0;
            node->set_rotation({0.0f, 0.0f, static_cast<float>(side * flap)});
        }
    }
}
