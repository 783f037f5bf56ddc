// QNV59CreatureBrain — who may fight, the opponent scan, the chasing slots, the delayed blow and the cooldowns.
#include "game/creatures/v59_creature_brain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/scene_tree.h"
#include "engine/core/variant.h"
#include "engine/physics/physics_space.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/record_text.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_ground.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace {

// These kinds neither pick opponents nor get picked, as eligible is asked for both sides.
constexpr std::array<std::string_view, 4> NEVER_FIGHT{"dragon", "trex", "spider_queen", "guardian"};
// Only consulted for humanoid creatures; see faction.
constexpr std::array<std::string_view, 4> MACHINES{"robot", "drone", "elite", "medicbot"};
constexpr std::string_view EVENT_PREFIX = "v33_event";
// Turns from the player's facing, one per slot: ahead, a quarter turn to either side, behind, and
// diagonally behind. Slot 0 walks straight at the player, so its turn isn't applied.
constexpr std::array<float, QNV59CreatureBrain::SLOTS> SLOT_TURNS{0.0f, glm::half_pi<float>(), -glm::half_pi<float>(),
                                                                  glm::pi<float>(), 0.75f * glm::pi<float>()};
constexpr double SLOT_NEAR = 1.6;
constexpr double SLOT_FAR = 4.5;
constexpr double SLOT_SHARE = 0.45;
constexpr double CLOSE_ENOUGH = 2.0;
// Lifts both ends of a sight ray 1 m, so it doesn't run along the ground.
constexpr glm::vec3 EYE{0.0f, 1.0f, 0.0f};

// A time mark of the node, or the fallback when it has none.
double mark(const engine::Node& node, const std::string& key, double fallback) {
    return node.has_meta(key) ? engine::to_float(node.get_meta(key), fallback) : fallback;
}

// Seconds since the player hit the creature; a creature never hit reads as long ago.
bool player_hit_recently(const QNCreature& creature, double now) {
    // Without a mark the hit lies at minus infinity, so the time since is infinite and the test
    // fails.
    const double hit = mark(creature, "v59_player_hit", -std::numeric_limits<double>::infinity());
    return now - hit < QNV59CreatureBrain::PLAYER_HIT_HOLD;
}

// The full weight at distance 0, falling smoothly with distance. It serves the player and the
// rivals alike, so their scores can be compared.
double pull(double weight, double distance) {
    return weight / (1.0 + distance * QNV59CreatureBrain::DISTANCE_FALLOFF);
}

// Defeat cooldowns run on this saved clock, not on the real time that the fighting marks are
// compared with.
double world_time(const Game& game) {
    return engine::float_field(game.state, "world_time");
}

// The actor's current opponent while it stays chosen and near, else null.
QNCreature* held_opponent(const QNCreature& actor, double now) {
    auto* opponent = dynamic_cast<QNCreature*>(actor.hostile_target.get());
    // Eligibility is tested first, so that a missing opponent is rejected before its position is
    // read. An actor without the mark has no hold.
    if (!QNV59CreatureBrain::eligible(opponent) || now >= mark(actor, "v59_hostile_until", 0.0) ||
        glm::distance(opponent->global_position(), actor.global_position()) > QNV59CreatureBrain::OPPONENT_REACH) {
        return nullptr;
    }
    return opponent;
}

// The best visible candidate of one scan of SCAN_LIMIT entries from the cursor on, above the threshold.
QNCreature* scan(QNCreature& actor, const std::vector<engine::NodeRef<engine::Node>>& enemies, size_t cursor,
                 double threshold, double now) {
    const glm::vec3 at = actor.global_position();
    const std::string side = QNV59CreatureBrain::faction(actor);
    const bool fresh_attack = now - mark(actor, "v59_last_hostile_at", -std::numeric_limits<double>::infinity()) <
                              QNV59CreatureBrain::FRESH_ATTACK_SECONDS;
    // Limited to the list's size, so that a short list isn't walked twice in one scan.
    const size_t count = std::min<size_t>(QNV59CreatureBrain::SCAN_LIMIT, enemies.size());
    // Starting from the player's score means a rival must be strictly more attractive than the
    // player to be chosen at all.
    double best = threshold;
    QNCreature* chosen = nullptr;
    for (size_t i = 0; i < count; ++i) {
        // Wraps past the end: with 10 entries and the cursor at 8, the scan reads 8, 9, 0, 1 and
        // so on.
        engine::Node* entry = enemies[(cursor + i) % enemies.size()].get();
        auto* candidate = dynamic_cast<QNCreature*>(entry);
        if (candidate == nullptr || candidate == &actor || !QNV59CreatureBrain::eligible(candidate) ||
            QNV59CreatureBrain::faction(*candidate) == side) {
            continue;
        }
        const glm::vec3 there = candidate->global_position();
        const double distance = glm::distance(there, at);
        if (distance > QNV59CreatureBrain::CANDIDATE_REACH) {
            continue;
        }
        double score = pull(QNV59CreatureBrain::CANDIDATE_PULL, distance);
        // The creature that struck last gets a bonus, so a fresh attack tends to be answered even
        // if another rival is nearer.
        if (fresh_attack && actor.last_hostile.get() == candidate) {
            score += QNV59CreatureBrain::FRESH_ATTACKER;
        }
        // The same amount for every candidate: it doesn't change their order, but helps them beat
        // the player's score.
        if (!actor.clear_sight) {
            score += QNV59CreatureBrain::PLAYER_LOST;
        }
        // The ray is cast last, only for a candidate that would win.
        if (score > best && QNV59CreatureBrain::visible(actor, there)) {
            best = score;
            chosen = candidate;
        }
    }
    return chosen;
}

} // namespace

void V59DefeatTable::store(const std::string& key, Row row) {
    // Makes room by dropping the keys that were added first. The test for an empty queue keeps
    // front() from being called on nothing.
    while (rows_.size() >= MAX_DEFEATED && !order_.empty()) {
        rows_.erase(order_.front());
        order_.pop_front();
    }
    // A key still held only gets a new row and keeps its place, so the queue names it once.
    if (!rows_.contains(key)) {
        order_.push_back(key);
    }
    rows_[key] = row;
}

bool V59DefeatTable::cooling(const std::string& key, double now) {
    const auto found = rows_.find(key);
    if (found == rows_.end()) {
        return false;
    }
    // A row of {100, 160} cools from 100 up to but not including 160. At 90 the clock has gone
    // back, as after loading an older save, and the row is dropped too.
    if (found->second.at > now || found->second.until <= now) {
        drop(key);
        return false;
    }
    return true;
}

// Erases from both containers, which must hold the same keys for the eviction in store to work.
void V59DefeatTable::drop(const std::string& key) {
    rows_.erase(key);
    order_.erase(std::remove(order_.begin(), order_.end(), key), order_.end());
}

void V59DefeatTable::clear() {
    rows_.clear();
    order_.clear();
}

// The gate for attackers and victims alike: a live, streamed, hostile creature that can move and
// belongs to no event. A missing "streamed" mark counts as false.
bool QNV59CreatureBrain::eligible(engine::Node* actor) {
    const QNCreature* creature = QNCreature::live(actor);
    if (creature == nullptr || !creature->has_meta("streamed") || !engine::to_bool(creature->get_meta("streamed"))) {
        return false;
    }
    const bool boss_kind = std::find(NEVER_FIGHT.begin(), NEVER_FIGHT.end(), creature->kind) != NEVER_FIGHT.end();
    return creature->event_id < 0 && !creature->id.starts_with(EVENT_PREFIX) && !boss_kind &&
           engine::text_field(creature->defn, "disposition") == "hostile" && !creature->stationary();
}

std::string QNV59CreatureBrain::faction(const QNCreature& actor) {
    // Each animal kind is its own side: two wolves leave each other alone, while a wolf and a boar
    // may fight. Humanoids form just two sides.
    if (!actor.humanoid) {
        return "wild_" + actor.kind;
    }
    const bool machine = std::find(MACHINES.begin(), MACHINES.end(), actor.kind) != MACHINES.end();
    return machine ? "machines" : "raiders";
}

bool QNV59CreatureBrain::visible(const QNCreature& actor, const glm::vec3& point) {
    engine::PhysicsSpace* space = actor.get_space();
    // Without a physics space nothing can block the view, so the point counts as visible.
    if (space == nullptr) {
        return true;
    }
    // Only the world layer is tested, so other creatures standing between don't hide the point.
    return !space->intersect_ray(actor.global_position() + EYE, point + EYE, QNCreature::WORLD_LAYER, {&actor}).hit;
}

// Returns the rival to fight, or null when there is none to go for. The checks run from cheap to
// costly: a recent player hit, the opponent already held, the waiting times, and last a scan.
QNCreature* QNV59CreatureBrain::target(QNCreature& actor, const QNPlayer& player, double now) {
    if (!eligible(&actor) || player_hit_recently(actor, now)) {
        return nullptr;
    }
    const glm::vec3 player_at = player.global_position();
    const double player_distance = glm::distance(player_at, actor.global_position());
    // When the player draws the actor away, hostile_target stays set, so the same opponent can be
    // taken up again if the hold still runs.
    if (QNCreature* opponent = held_opponent(actor, now)) {
        // A player close by and in sight takes the actor's attention from its opponent.
        return player_distance <= PLAYER_CLOSE && visible(actor, player_at) ? nullptr : opponent;
    }
    // Two separate waits: one spaces the scans, the other holds off a new search after an opponent
    // was chosen.
    if (now < mark(actor, "v59_scan_after", 0.0) || now < mark(actor, "v59_secondary_after", 0.0)) {
        return nullptr;
    }
    // Set before the world is looked up, so a call that finds no enemies also waits for the next
    // period.
    actor.set_meta("v59_scan_after", now + SCAN_PERIOD);
    Game* game = game_context::game_of(actor);
    QNWorld* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    if (world == nullptr || world->enemies.empty()) {
        return nullptr;
    }
    const size_t size = world->enemies.size();
    // The list may have shrunk since the cursor was stored, hence the modulo. A first scan starts
    // at a place derived from the id, which spreads the actors over the list.
    const size_t cursor =
        actor.has_meta("v59_scan_cursor")
            ? static_cast<size_t>(std::max<int64_t>(0, engine::to_int(actor.get_meta("v59_scan_cursor")))) % size
            : QNCreature::spread(actor.id, static_cast<uint32_t>(size));
    // A player in sight raises the bar by PLAYER_SEEN; one behind a wall counts by distance alone.
    const double threshold = pull(PLAYER_PULL, player_distance) + (visible(actor, player_at) ? PLAYER_SEEN : 0.0);
    QNCreature* chosen = scan(actor, world->enemies, cursor, threshold, now);
    // Moves on even when nobody was chosen, so later scans reach the rest of a long list. If
    // SCAN_LIMIT were 4, a cursor of 8 in a list of 10 would become 2.
    actor.set_meta("v59_scan_cursor", static_cast<int64_t>((cursor + SCAN_LIMIT) % size));
    if (chosen == nullptr) {
        return nullptr;
    }
    actor.hostile_target.reset(chosen);
    actor.set_meta("v59_hostile_until", now + OPPONENT_HOLD);
    actor.set_meta("v59_secondary_after", now + SEARCH_PAUSE);
    return chosen;
}

// Gives chasers different points around the player, so they don't all crowd onto one spot.
glm::vec3 QNV59CreatureBrain::approach(const QNCreature& actor, const QNPlayer& player) {
    const glm::vec3 player_at = player.global_position();
    const double distance = glm::distance(actor.global_position(), player_at);
    // Derived from the id, so a creature keeps its slot from call to call without storing it.
    const uint32_t slot = QNCreature::spread(actor.id, SLOTS);
    // Once within its range, or within 2 m, a creature goes for the player itself; circling to a
    // slot would lead it away from its blow.
    if (distance <= std::max(CLOSE_ENOUGH, actor.row("range")) || slot == 0) {
        return player_at;
    }
    // A yaw of 0 faces along negative z.
    const glm::vec3 facing(-std::sin(player.yaw), 0.0f, -std::cos(player.yaw));
    // At 6 m the spacing is 2.7; at 3 m the share of 1.35 is raised to 1.6, and at 20 m the share
    // of 9 is cut to 4.5.
    const double spacing = std::min(SLOT_FAR, std::max(SLOT_NEAR, distance * SLOT_SHARE));
    return player_at + creature_ground::turned(facing, SLOT_TURNS[slot]) * static_cast<float>(spacing);
}

// Takes references because the blow lands later than it was begun: either side may be gone by
// then, so all conditions are tested again.
void QNV59CreatureBrain::resolve_hit(const engine::NodeRef<QNCreature>& attacker,
                                     const engine::NodeRef<engine::Node>& victim, double damage, double reach) {
    QNCreature* striker = attacker.get();
    auto* struck = dynamic_cast<QNCreature*>(victim.get());
    if (!eligible(striker) || !eligible(struck)) {
        return;
    }
    const Game* game = game_context::game_of(*striker);
    const engine::SceneTree* tree = striker->get_tree();
    // A blow that falls due while the game is paused or online is dropped, not postponed. The same
    // goes if the player has just hit the striker.
    if (game == nullptr || tree == nullptr || game->paused || game_context::online(*striker) ||
        player_hit_recently(*striker, tree->clock().unix_time())) {
        return;
    }
    const glm::vec3 there = struck->global_position();
    // Measured when the blow lands, so a victim that stepped out of reach or behind a wall escapes
    // it.
    if (glm::distance(there, striker->global_position()) <= reach && visible(*striker, there)) {
        struck->hostile_damage(damage, striker);
    }
}

// For example "solo:2:j_wolf_1" for a save without a player id in era 2. The same creature id in
// another era or for another player cools down separately.
std::string QNV59CreatureBrain::defeat_key(const Game& game, const std::string& id) {
    const std::string player_id = record_text::of(engine::field(game.state, "player_id"));
    return (player_id.empty() ? std::string("solo") : player_id) + ":" + std::to_string(eras::current(game.state)) +
           ":" + id;
}

// Stores the start as well as the end, which lets cooling notice a clock that was set back.
void QNV59CreatureBrain::mark_defeated(const Game& game, const std::string& id) {
    const double now = world_time(game);
    runtime_defeated().store(defeat_key(game, id), {now, now + COOLDOWN_SECONDS});
}

// Asked by the ambient population before it brings a creature back. The question itself removes a
// row that has run out.
bool QNV59CreatureBrain::cooling_down(const Game& game, const std::string& id) {
    return runtime_defeated().cooling(defeat_key(game, id), world_time(game));
}

V59DefeatTable& QNV59CreatureBrain::runtime_defeated() {
    // Created on first use and kept until the program ends, so it outlives a single world and
    // isn't part of the save.
    static V59DefeatTable table;
    return table;
}
