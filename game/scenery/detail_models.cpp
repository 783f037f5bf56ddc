// QNDetail — the seeded broadleaf tree and the small build pieces (walls, the watch tower, camp props, the chest,
// beds and benches, the garden and the lamp), with their box colliders when asked for.
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "engine/image/color.h"
#include "engine/physics/static_body_3d.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/player/avatar.h"
#include "game/scenery/detail.h"

namespace QNDetail {

namespace {

constexpr float TWO_PI = glm::two_pi<float>();

engine::Color hex(const char* code) {
    return engine::Color::hex(code);
}

// ---------------------------------------------------------------------------------------------------------
// The tree

constexpr int TREE_BRANCHES = 9;
// Nine branches of 65 cards make 585 cards for each tree, whatever its seed. The shuffle behind
// foliage() is seeded by that count alone, so all trees share one drawing order.
constexpr int LEAVES_PER_TREE_BRANCH = 65;
constexpr int TREE_ROOTS = 5;

void tree_trunk(engine::Node3D* parent) {
    engine::MeshInstance3D* trunk = QNAvatar::form(
        parent,
        {{0.0f, 0.5f, 0.4f}, {0.35f, 0.32f, 0.30f}, {2.0f, 0.23f, 0.22f}, {4.6f, 0.12f, 0.10f}, {5.7f, 0.03f, 0.03f}},
        "5d4632");
    trunk->name = "Trunk";
    trunk->material_override = QNMaterials::get_mat(3, engine::Color::white(), 0.8f, true);
}

// Takes exactly one number from the generator, so the order of the calls is part of the layout.
float draw(engine::Rng& rng, double lo, double hi) {
    return static_cast<float>(rng.range_float(lo, hi));
}

// ---------------------------------------------------------------------------------------------------------
// The build pieces

struct Built {
    // Builders use this without a check, because build_piece turns a null node away first.
    engine::Node3D* node;
    // Read by solid() alone, so a piece looks the same with or without its colliders.
    bool collision;
};

// The single gate for colliders: builders call it freely and it does nothing when none were asked
// for. The pitch is in radians about the x axis, and the ramp is the one piece that passes it.
void solid(const Built& b, const glm::vec3& centre, const glm::vec3& size, float pitch = 0.0f) {
    if (!b.collision) {
        return;
    }
    engine::StaticBody3D* body = QNVisual::collider(b.node, centre, size);
    body->set_rotation({pitch, 0.0f, 0.0f});
}

// The 5 x 5 stone blocks of a wall, less those the opening keeps out.
void stone_blocks(engine::Node3D* node, const std::function<bool(int, int)>& open) {
    // Picked by (i + j) % 3, so two blocks that share a side never have the same shade.
    const engine::Color shades[3] = {hex("8d8a82"), hex("9b978d"), hex("7e7b74")};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            if (open(i, j)) {
                continue;
            }
            // The steps of 0.6 and 0.49 are 0.03 more than the block's width and height, which
            // leaves the joints. The centres run from x -1.2 to 1.2 and from y 0.25 to 2.21.
            QNVisual::box(node, {-1.2f + 0.6f * static_cast<float>(i), 0.25f + 0.49f * static_cast<float>(j), 0.0f},
                          {0.57f, 0.46f, 0.46f}, shades[(i + j) % 3]);
        }
    }
}

// One slab stands for all 25 blocks, so the joints between them do not exist for physics.
void stonewall(const Built& b) {
    stone_blocks(b.node, [](int, int) { return false; });
    solid(b, {0.0f, 1.25f, 0.0f}, {3.0f, 2.5f, 0.48f});
}

void window(const Built& b) {
    // Leaves out columns 1 to 3 of rows 2 and 3, six blocks in all. The gap runs from about y 1.0
    // to 1.95, with row 4 as the lintel above it.
    stone_blocks(b.node, [](int i, int j) { return i >= 1 && i <= 3 && (j == 2 || j == 3); });
    // Solid below the opening and beside it, up to the top: nothing closes the opening.
    solid(b, {0.0f, 0.5f, 0.0f}, {3.0f, 1.0f, 0.48f});
    // Each side collider covers y 0.95 to 2.45 and so overlaps the lower one, which ends at 1.0,
    // by 0.05. Their inner faces at x -0.9 and 0.9 match the edges of the opening.
    for (const float side : {-1.0f, 1.0f}) {
        solid(b, {1.2f * side, 1.7f, 0.0f}, {0.6f, 1.5f, 0.48f});
    }
}

// The ramp's top face runs from the ground at z 6.0 straight onto the platform's top at its +z edge, so that
// nothing is left to step up at either end.
constexpr float TOWER_PLATFORM = 3.6f;
// The platform's centre height of 3.6 plus half its thickness of 0.2. It must follow if either of
// those changes.
constexpr float PLATFORM_TOP = 3.7f;
// Half the platform's depth of 3.0.
constexpr float PLATFORM_EDGE_Z = 1.5f;
constexpr float RAMP_FOOT_Z = 6.0f;
constexpr float RAMP_THICKNESS = 0.22f;
// The slope itself is sqrt(3.7² + 4.5²), about 5.83 long. The rest reaches some 0.09 past each
// end, so the ramp runs into both the ground and the platform.
constexpr float RAMP_LENGTH = 6.0f;

void tower_ramp(const Built& b) {
    // Rising 3.7 over a run of 4.5 gives about 0.69 radians, or 39 degrees. A positive turn about
    // x lowers the +z end, which is where the foot is.
    const float pitch = std::atan2(PLATFORM_TOP, RAMP_FOOT_Z - PLATFORM_EDGE_Z);
    const glm::vec3 top_middle(0.0f, PLATFORM_TOP / 2.0f, (RAMP_FOOT_Z + PLATFORM_EDGE_Z) / 2.0f);
    // The box's own y axis after the turn, which is the normal of the ramp's top face.
    const glm::vec3 up(0.0f, std::cos(pitch), std::sin(pitch));
    // The centre goes half a thickness down the normal, from (0, 1.85, 3.75) to about (0, 1.77,
    // 3.68). The top face then lies on the line from foot to edge; without the shift the slab's
    // middle would.
    solid(b, top_middle - up * (RAMP_THICKNESS / 2.0f), {1.25f, RAMP_THICKNESS, RAMP_LENGTH}, pitch);
}

void tower(const Built& b) {
    const engine::Color wood = hex("8a6a45");
    for (const float x : {-1.2f, 1.2f}) {
        for (const float z : {-1.2f, 1.2f}) {
            QNVisual::box(b.node, {x, 2.0f, z}, {0.25f, 4.0f, 0.25f}, wood);
            solid(b, {x, 2.0f, z}, {0.25f, 4.0f, 0.25f});
        }
    }
    QNVisual::box(b.node, {0.0f, TOWER_PLATFORM, 0.0f}, {3.0f, 0.2f, 3.0f}, wood.lightened(0.08f));
    solid(b, {0.0f, TOWER_PLATFORM, 0.0f}, {3.0f, 0.2f, 3.0f});
    // The twelve steps are for the eye only and get no collider; tower_ramp carries whoever
    // climbs. They go from z 5.9 at the ground to z 1.5 at the platform, so they must keep to the
    // ramp's slope.
    for (int i = 0; i < 12; ++i) {
        const auto f = static_cast<float>(i);
        QNVisual::box(b.node, {0.0f, 0.15f + 0.30f * f, 5.9f - 0.40f * f}, {1.25f, 0.3f, 0.42f}, wood.darkened(0.1f));
    }
    for (const float side : {-1.0f, 1.0f}) {
        QNVisual::box(b.node, {1.4f * side, 4.25f, 0.0f}, {0.1f, 0.1f, 3.0f}, wood);
    }
    tower_ramp(b);
}

void campfire(const Built& b) {
    for (int i = 0; i < 9; ++i) {
        const float a = static_cast<float>(i) * TWO_PI / 9.0f;
        QNVisual::mesh(b.node, "rock", {0.7f * std::cos(a), 0.1f, 0.7f * std::sin(a)}, {0.32f, 0.22f, 0.28f},
                       hex("7a7770"));
    }
    // Two logs of length 1 cross at the centre, turned 0.6 radians either way.
    for (const float turn : {0.6f, -0.6f}) {
        QNVisual::segment(b.node, {-0.5f * std::cos(turn), 0.12f, -0.5f * std::sin(turn)},
                          {0.5f * std::cos(turn), 0.12f, 0.5f * std::sin(turn)}, 0.14f, hex("5b3d25"));
    }
    QNVisual::mesh(b.node, "cone", {0.0f, 0.45f, 0.0f}, {0.45f, 0.7f, 0.45f}, hex("ff8a2a"), 1.6f);
    QNVisual::mesh(b.node, "cone", {0.05f, 0.4f, 0.03f}, {0.25f, 0.5f, 0.25f}, hex("ffd35a"), 2.0f);
}

void chest(const Built& b) {
    QNVisual::box(b.node, {0.0f, 0.425f, 0.0f}, {1.4f, 0.85f, 0.85f}, hex("8a6238"));
    for (const float x : {-0.45f, 0.45f}) {
        // The bands are 0.02 larger than the body in height and depth, so their faces do not
        // coincide with its faces and flicker.
        QNVisual::box(b.node, {x, 0.425f, 0.0f}, {0.08f, 0.87f, 0.87f}, hex("6d6f72"));
    }
    QNVisual::box(b.node, {0.0f, 0.6f, -0.435f}, {0.2f, 0.22f, 0.03f}, hex("c9a64a"));
    solid(b, {0.0f, 0.43f, 0.0f}, {1.4f, 0.85f, 0.85f});
}

// A board at height 0.45 on two legs across its width.
void board(engine::Node3D* node, const glm::vec3& size) {
    const engine::Color wood = hex("9c7a55");
    QNVisual::box(node, {0.0f, 0.45f, 0.0f}, size, wood);
    // The legs end at 0.38, just inside a board 0.16 thick whose underside is at 0.37. Another
    // thickness needs another leg height.
    for (const float x : {-0.65f, 0.65f}) {
        QNVisual::box(node, {x, 0.19f, 0.0f}, {0.12f, 0.38f, size.z * 0.8f}, wood.darkened(0.15f));
    }
}

void bed(const Built& b) {
    board(b.node, {1.6f, 0.16f, 1.9f});
    QNVisual::box(b.node, {0.0f, 0.6f, 0.05f}, {1.45f, 0.16f, 1.75f}, hex("d8d2c2"));
    QNVisual::box(b.node, {0.0f, 0.73f, -0.7f}, {1.0f, 0.12f, 0.35f}, hex("f0ece2"));
}

void bench(const Built& b) {
    board(b.node, {1.6f, 0.16f, 0.65f});
}

void garden(const Built& b) {
    QNVisual::box(b.node, {0.0f, 0.14f, 0.0f}, {2.0f, 0.28f, 2.0f}, hex("4a3627"));
    const engine::Color wood = hex("7b5a3a");
    for (const float side : {-1.0f, 1.0f}) {
        QNVisual::box(b.node, {0.0f, 0.18f, 0.97f * side}, {2.06f, 0.36f, 0.1f}, wood);
        // These boards fit between the two long ones, whose inner faces are 1.84 apart, and run
        // 0.01 into each.
        QNVisual::box(b.node, {0.97f * side, 0.18f, 0.0f}, {0.1f, 0.36f, 1.86f}, wood);
    }
    std::vector<engine::Transform3D> cards;
    int i = 0;
    for (const float x : {-0.5f, 0.0f, 0.5f}) {
        for (const float z : {-0.6f, -0.2f, 0.2f, 0.6f}) {
            // The counter runs on through both loops, so each of the twelve cards is turned 2.1
            // radians further than the one before.
            cards.push_back(card({x, 0.28f, z}, {-0.6f, 2.1f * static_cast<float>(i), 0.0f}, glm::vec3(1.0f)));
            ++i;
        }
    }
    foliage(b.node, cards);
}

void lamp(const Built& b) {
    QNVisual::mesh(b.node, "cylinder", {0.0f, 1.25f, 0.0f}, {0.12f, 2.5f, 0.12f}, hex("3f4245"));
    QNVisual::ball(b.node, {0.0f, 2.6f, 0.0f}, glm::vec3(0.34f), hex("ffe7a6"), 1.8f);
    solid(b, {0.0f, 1.2f, 0.0f}, {0.18f, 2.4f, 0.18f});
}

// The ids build_piece accepts. A new piece needs its function and a row here.
const std::vector<std::pair<std::string_view, void (*)(const Built&)>>& pieces() {
    static const std::vector<std::pair<std::string_view, void (*)(const Built&)>> table = {
        {"stonewall", stonewall}, {"window", window}, {"tower", tower},
        {"campfire", campfire},   {"chest", chest},   {"bed", bed},
        {"bench", bench},         {"garden", garden}, {"lamp", lamp},
    };
    return table;
}

} // namespace

// The seed moves only the leaves: trunk, branches and roots draw nothing from the generator and
// are the same in every tree.
void tree(engine::Node3D* parent, uint32_t seed) {
    if (parent == nullptr) {
        return;
    }
    engine::Rng rng(seed);
    tree_trunk(parent);
    const engine::Color bark = hex("5d4632");
    std::vector<engine::Transform3D> cards;
    for (int i = 0; i < TREE_BRANCHES; ++i) {
        // Steps of 2.4 radians, about 137.5 degrees, wind the branches up the trunk without one
        // standing straight above another.
        const float a = 2.4f * static_cast<float>(i);
        const glm::vec3 start(0.0f, 2.7f + 0.31f * static_cast<float>(i), 0.0f);
        const glm::vec3 tip = start + glm::vec3(1.8f * std::cos(a), 0.8f, 1.8f * std::sin(a));
        QNVisual::segment(parent, start, tip, 2.0f * 0.18f, bark, true);
        for (int k = 0; k < LEAVES_PER_TREE_BRANCH; ++k) {
            // Each draw has its own statement because C++ leaves the order of function arguments
            // open. Drawn inside the call, the same seed could give another tree on another
            // compiler.
            const float x = draw(rng, -1.25, 1.25);
            const float y = draw(rng, -0.35, 0.8);
            const float z = draw(rng, -1.25, 1.25);
            const float tip_angle = draw(rng, -0.5, 0.5);
            const float turn = draw(rng, 0.0, TWO_PI);
            const float scale = draw(rng, 1.1, 1.7);
            cards.push_back(card(tip + glm::vec3(x, y, z), {tip_angle, turn, 0.0f}, glm::vec3(scale)));
        }
    }
    for (int i = 0; i < TREE_ROOTS; ++i) {
        const float a = static_cast<float>(i) * TWO_PI / static_cast<float>(TREE_ROOTS);
        QNVisual::segment(parent, {0.0f, 0.45f, 0.0f}, {0.95f * std::cos(a), 0.04f, 0.95f * std::sin(a)}, 2.0f * 0.24f,
                          bark, true);
    }
    foliage(parent, cards);
    QNMaterials::tree(parent);
}

// An id that is not in the table builds nothing and reports nothing. The match is exact, including
// case.
void build_piece(engine::Node3D* node, std::string_view id, bool collision) {
    if (node == nullptr) {
        return;
    }
    for (const auto& [name, build] : pieces()) {
        if (name == id) {
            build({node, collision});
            return;
        }
    }
}

} // namespace QNDetail
