// QNV11Caves — shape rules, tile lists and the reward claim of the deep caves.
#include "game/scenery/v11_caves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/items/progression.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

namespace QNV11Caves {

namespace {

using QNTerrain::L;
using QNTerrain::S;

// The old rift chamber of eras 0 and 1: mound, doorway strip, interior box and reserved ellipse.
constexpr glm::dvec2 RIFT{29.0, -8.0};
constexpr glm::dvec2 RIFT_MOUND{24.0, 17.0};
constexpr double RIFT_HEIGHT = 18.0;
// Two metres wider on each semi-axis than the mound, so placement also stays off its foot.
constexpr glm::dvec2 RIFT_RESERVE{26.0, 19.0};

// The mountain reaches back to the old terrain over d in [1, OUTER].
constexpr double OUTER = 1.28;
// Eras whose terrain has the rift chamber, and eras whose terrain has no cave interiors.
bool rift_era(int era) {
    return era == 0 || era == 1;
}
bool caveless_era(int era) {
    return era == 3 || era == 4;
}

// Gives 1 at the centre, about 0.78 at d = 0.5 and 0 from the rim outward. The max matters because
// a negative base with a fractional exponent would yield NaN.
double dome(double d) {
    return std::pow(std::max(0.0, 1.0 - d * d), 0.85);
}

// There is no lower bound on y, so a point that has fallen under the chamber still counts as in it
// and restore_at can lift it back.
bool in_rift_box(const glm::vec3& p) {
    return p.x > 6.0f && p.x < 35.0f && std::abs(p.z + 8.0f) < 3.3f && p.y < 4.6f;
}

glm::dvec2 offset(int i, double x, double z) {
    return glm::dvec2{x, z} - SITES[i];
}

double site_height(int i, const glm::dvec2& delta, double d, double old) {
    const double base = BASE[i];
    const double rz = RADII[i].y;
    double ground = L(base, old, S(1.0, OUTER, d));
    double top = base + PEAK[i] * dome(d);
    const double ax = std::abs(delta.x);
    const double az = std::abs(delta.y);
    // The dome thins out towards the ends of the cave, so this holds the hill up to 6.8 above the
    // floor, over the 4.6 rooms. For cave 0 (rz = 59) the support starts to fade at az = 52.
    if (ax < 21.0 && az < rz - 1.5) {
        top = std::max(top, base + 6.8 * (1.0 - S(rz - 7.0, rz + 2.0, az)));
    }
    // This runs on the already blended ground, so the level path hands over to the ordinary slope
    // further out. For cave 0 the path keeps the floor level up to az = 62 and has merged with the
    // slope by 72.
    if (ax < 4.5 && az > rz - 7.0) {
        ground = L(base, ground, S(rz + 3.0, rz + 13.0, az));
    }
    return std::max(ground, top);
}

// A repeated tile keeps its first position. Order matters beyond building, because stalactites()
// picks its tiles by their index in the list.
void add_unique(std::vector<Tile>& list, Tile t) {
    if (std::find(list.begin(), list.end(), t) == list.end()) {
        list.push_back(t);
    }
}

std::vector<Tile> mountain_cave() {
    std::vector<Tile> list{{0, 3},   {0, 2},  {0, 1},  {0, 0},  {-1, 0}, {-2, 0}, {-3, 0},  {-2, -1},
                           {-3, -1}, {1, 0},  {2, 0},  {3, 0},  {2, -1}, {3, -1}, {-2, -2}, {-1, -2},
                           {0, -2},  {1, -2}, {2, -2}, {0, -3}, {0, -4}, {0, -5}, {0, -6}};
    for (int j = -END_ROW[0]; j <= END_ROW[0]; ++j) {
        add_unique(list, {0, j});
    }
    // The alcove for the reward chest: with 3.5 m cells this tile is centred at (3.5, -17.5), the
    // x and z of REWARD_AT[0].
    add_unique(list, {1, -5});
    return list;
}

std::vector<Tile> gallery_cave() {
    std::vector<Tile> list;
    for (int j = -END_ROW[1]; j <= END_ROW[1]; ++j) {
        add_unique(list, {0, j});
    }
    for (int x = -2; x <= 2; ++x) {
        for (int j = -2; j <= 2; ++j) {
            add_unique(list, {x, j});
        }
    }
    for (int x : {-3, -4, 3, 4}) {
        for (int j : {-1, 0, 1}) {
            add_unique(list, {x, j});
        }
    }
    // Together with the 3 by 2 block below, this gives floor under the ramp's upper end and the
    // raised deck that gallery() builds.
    add_unique(list, {3, -2});
    for (int x : {1, 2, 3}) {
        for (int j : {-3, -4}) {
            add_unique(list, {x, j});
        }
    }
    // Centred at (4, -24) with 4 m cells, where REWARD_AT[1] puts the chest; moving one means
    // moving the other.
    add_unique(list, {1, -6});
    return list;
}

std::string numbered(const char* pattern, int a) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a);
    return text;
}

std::string numbered(const char* pattern, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// A guard that is absent from the enemy list counts as beaten, just like one that is present but
// dead.
bool guard_alive(const QNWorld& w, const std::string& guard) {
    return std::any_of(w.enemies.begin(), w.enemies.end(), [&](const auto& ref) {
        const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
        return creature != nullptr && creature->alive() && creature->id == guard;
    });
}

} // namespace

double mountain_height(int era, double x, double z, double old) {
    if (rift_era(era)) {
        const double d = glm::length((glm::dvec2{x, z} - RIFT) / RIFT_MOUND);
        if (d < 1.0) {
            return std::max(old, RIFT_HEIGHT * dome(d));
        }
    }
    // The two ellipses stay disjoint even when widened by OUTER (x reaches of 44.8 and 39.7
    // against centres 120 apart), so the order of the sites does not affect the result. The era is
    // not consulted for them.
    for (int i = 0; i < 2; ++i) {
        const glm::dvec2 delta = offset(i, x, z);
        const double d = glm::length(delta / RADII[i]);
        if (d < OUTER) {
            return site_height(i, delta, d, old);
        }
    }
    return old;
}

double cut_floor(int era, glm::dvec2 at) {
    if (rift_era(era) && at.x > 1.0 && at.x < 14.0 && std::abs(at.y + 8.0) < 3.7) {
        return 0.0;
    }
    for (int i = 0; i < 2; ++i) {
        const glm::dvec2 d = at - SITES[i];
        const double az = std::abs(d.y);
        // Taking the absolute z offset covers both mouths with one test. For cave 0 the strip runs
        // from 49 to 65 m off the centre, straddling the mountain's edge at 59.
        if (std::abs(d.x) < 3.8 && az > RADII[i].y - 10.0 && az < RADII[i].y + 6.0) {
            return BASE[i];
        }
    }
    return NO_CUT;
}

bool reserve_position(int era, const glm::vec3& p) {
    const glm::dvec2 at{p.x, p.z};
    if (rift_era(era) && glm::length((at - RIFT) / RIFT_RESERVE) < 1.0) {
        return true;
    }
    for (int i = 0; i < 2; ++i) {
        // Only x and z count, so the whole column above and below the widened ellipse is barred.
        if (glm::length((at - SITES[i]) / (RADII[i] + glm::dvec2{4.0, 7.0})) < 1.0) {
            return true;
        }
    }
    return false;
}

double inside(int era, const glm::vec3& p) {
    if (caveless_era(era)) {
        return 0.0;
    }
    if (rift_era(era) && in_rift_box(p)) {
        return S(6.0, 20.0, p.x);
    }
    for (int i = 0; i < 2; ++i) {
        const glm::dvec2 d = offset(i, p.x, p.z);
        const double az = std::abs(d.y);
        // The height window keeps someone walking on the mountain above from being treated as
        // inside the cave.
        if (std::abs(d.x) < 20.0 && az < RADII[i].y + 2.0 && p.y >= BASE[i] - 1.0 && p.y < BASE[i] + 8.0) {
            // For cave 0 this is 0 at az = 57, 0.5 at 50.5 and 1 from 44 inward.
            return std::clamp((RADII[i].y - az - 2.0) / 13.0, 0.0, 1.0);
        }
    }
    return 0.0;
}

glm::vec3 restore_at(int era, const glm::vec3& p, double surface) {
    if (caveless_era(era)) {
        return p;
    }
    // The cave checks must come before the surface rule: there the walkable surface is the hill
    // overhead, and the last line would lift the actor out onto it.
    if (rift_era(era) && in_rift_box(p)) {
        return {p.x, std::max(0.3f, p.y), p.z};
    }
    for (int i = 0; i < 2; ++i) {
        const glm::dvec2 d = offset(i, p.x, p.z);
        if (std::abs(d.x) < 18.0 && std::abs(d.y) < RADII[i].y + 3.0 && p.y >= BASE[i] - 0.7 && p.y < BASE[i] + 7.0) {
            // Only raises, never lowers: in cave 0 a y of 6.5 becomes 7.2, while 9 stays 9.
            return {p.x, std::max(p.y, static_cast<float>(BASE[i] + 0.20)), p.z};
        }
    }
    return {p.x, std::max(p.y, static_cast<float>(std::max(0.7, surface + 0.35))), p.z};
}

glm::vec3 restore_position(QNTerrainState& terrain, const glm::vec3& p) {
    return restore_at(terrain.water_era, p, QNTerrain::surface_height(terrain, p.x, p.z));
}

glm::vec3 restore_position(const engine::Node& node, const glm::vec3& p) {
    if (engine::SceneTree* tree = node.get_tree(); tree != nullptr) {
        return restore_position(tree->service<QNTerrainState>(), p);
    }
    QNTerrainState bare(0, false);
    return restore_position(bare, p);
}

std::vector<Tile> tiles(int index) {
    if (index == 0) {
        return mountain_cave();
    }
    return index == 1 ? gallery_cave() : std::vector<Tile>{};
}

std::string guard_id(int index, int era) {
    return numbered(index == 0 ? "v101_cave_guard_%d" : "v11_deep_guard_%d", era);
}

std::string reward_id(int index, int era) {
    // claim() stores this id as the key of the collected flag, and nominal_weapon() reads its
    // prefix. Renaming it would make collected chests claimable again and could change the weapon
    // they give.
    return numbered(index == 0 ? "v101_cave_%d" : "v11_deep_reward_%d", era);
}

std::string side_chest_id(int index, int era) {
    if (index == 0 && era == 0) {
        return "v102_fork_loot";
    }
    return numbered("v11_cave_side_%d_%d", index, era);
}

std::string nominal_weapon(std::string_view reward) {
    return reward.starts_with("v11_deep") ? "red_staff" : "dragon_sword";
}

engine::Variant reward_entry(int index, int era) {
    return engine::Variant{{"type", "v11_cave_reward"},
                           {"id", reward_id(index, era)},
                           {"guard", guard_id(index, era)},
                           {"text", CHEST_TEXT}};
}

void claim(QNWorld& w, const engine::Variant& entry) {
    Game* game = game_context::game_of(w);
    if (game == nullptr) {
        return;
    }
    const std::string id = engine::text_field(entry, "id");
    // The collected flag is tested before the guard, so a chest already emptied says so even if
    // its guard is alive again.
    if (engine::bool_field(engine::field(game->state, "flags"), id)) {
        game->say(ALREADY_CLAIMED);
        return;
    }
    if (guard_alive(w, engine::text_field(entry, "guard"))) {
        game->say(GUARD_ALIVE);
        return;
    }
    // The flag and all the payments are written before save_game, so one save holds both the
    // reward and the fact that it was taken.
    records::object_at(game->state, "flags")[id] = true;
    const std::string weapon = nominal_weapon(id);
    // A player who already has the weapon gets 180 coins instead, with the total capped at
    // MAX_COINS.
    if (records::holds(engine::field(game->state, "weapons"), weapon)) {
        engine::add_clamped(game->state, "coins", OWNED_WEAPON_COINS, 0, records::MAX_COINS);
    } else {
        QNProgression::grant_weapon(*game, weapon);
    }
    game->add_item("crystal", REWARD_CRYSTAL);
    game->award_xp(REWARD_XP);
    game->sound("Reward");
    game->save_game(false);
    game->changed.emit();
    const std::string name =
        engine::text_field(engine::field(engine::field(game->data, "weapons"), weapon), "name", weapon);
    game->say(REWARD_PREFIX + name, REWARD_COLOR);
}

} // namespace QNV11Caves
