// QNWorld — the frame work of the loaded zone (clocks, waypoint, nearest interactable, the opening story's
// triggers and NPC), where the current objective is, and the one way creatures enter the zone.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/creatures/v59_creature_brain.h"
#include "game/districts/ancient_boss_standin.h"
#include "game/districts/ancient_quest_standin.h"
#include "game/districts/present_quest_standin.h"
#include "game/districts/v26_london_standin.h"
#include "game/geometry/v151_performance.h"
#include "game/items/economy.h"
#include "game/player/player.h"
#include "game/quests/adventure.h"
#include "game/quests/expansion.h"
#include "game/quests/v102_events.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/scenery/v39_nexus.h"
#include "game/scenery/v57_population.h"
#include "game/world/grounding.h"
#include "game/world/rift.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/v47_rifts.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// The marker floats over the objective and bobs.
constexpr float MARKER_HEIGHT = 4.0f;
// The bob is added to MARKER_HEIGHT, so the marker swings between 3.7 and 4.3 above its target.
constexpr float MARKER_BOB = 0.3f;
// A creature stands this far above its grounded spawn point.
constexpr float SPAWN_LIFT = 0.3f;
// The story stage from which the waypoint needs a reason of its own to show.
constexpr int64_t STORY_END_STAGE = 9;

using game_context::game_of;

// Read from the game state on every call, so a stage written by story_triggers already counts for
// walk_story_npc in the same frame.
int64_t stage_of(const Game& game) {
    return engine::int_field(game.state, "stage");
}

bool adventure_tracked(const Game& game) {
    return engine::bool_field(engine::field(game.state, "adventure"), "tracked");
}

// References whose node is gone, nodes of another type and dead creatures are passed over, so a
// corpse still in the list does not stop spawn_creature from making a new creature with its id.
QNCreature* live_creature(const std::vector<engine::NodeRef<engine::Node>>& enemies, const std::string& id) {
    for (const auto& ref : enemies) {
        auto* creature = dynamic_cast<QNCreature*>(ref.get());
        if (creature != nullptr && creature->alive() && creature->id == id) {
            return creature;
        }
    }
    return nullptr;
}

} // namespace

// Runs in two parts. Clocks, shrinking portals and the marker advance even while the game is
// paused or not yet started; NPC ticks, map reveal, interaction search, story, building and drops
// need a running game.
void QNWorld::_process(double delta) {
    engine::SceneTree* tree = get_tree();
    // During a rift transition even the clock stands still, so the marker's bob and spin continue
    // afterwards without a jump.
    if (const auto* rifts = tree->find<V47Rifts>(); rifts != nullptr && rifts->transition_in_progress) {
        return;
    }
    clock += delta;
    build_cooldown = std::max(0.0, build_cooldown - delta);
    advance_shrinking(delta);
    Game* game = game_of(*this);
    // update_marker, story_triggers and walk_story_npc dereference the game, the marker or the
    // player without testing them, so they must stay below this check.
    if (player == nullptr || marker == nullptr || game == nullptr) {
        return;
    }
    update_marker();
    if (game->paused || !game->started) {
        return;
    }
    local_update_clock += delta;
    // The NPCs get the whole time gathered since their last tick, not one frame's delta. At an
    // npc_hz of 10 and frames of 0.04 s, the third frame passes 0.12 s, so resetting to zero loses
    // nothing.
    if (local_update_clock >= 1.0 / QNV151Performance::budget().npc_hz) {
        update_locals(local_update_clock);
        local_update_clock = 0.0;
    }
    map_clock += delta;
    if (map_clock > MAP_REVEAL_PERIOD) {
        map_clock = 0.0;
        if (auto* expansion_node = dynamic_cast<QNExpansion*>(expansion.get())) {
            expansion_node->reveal_map(player->global_position());
        }
    }
    interaction_clock -= delta;
    if (interaction_clock <= 0.0) {
        interaction_clock = INTERACTION_PERIOD;
        find_nearest();
    }
    // Comes before walk_story_npc so that a stage change made here picks the NPC's post in this
    // frame.
    story_triggers();
    walk_story_npc(delta);
    if (building) {
        update_ghost();
    }
    pick_up_drops();
}

// Scales each closing portal linearly from the size it had when it was queued: halfway through
// BREACH_CLOSE_SECONDS it stands at half that size.
void QNWorld::advance_shrinking(double delta) {
    for (Shrinking& item : shrinking) {
        engine::Node3D* node = item.node.get();
        if (node == nullptr) {
            continue;
        }
        item.elapsed += delta;
        const double left = std::max(0.0, 1.0 - item.elapsed / BREACH_CLOSE_SECONDS);
        node->set_scale(item.from * static_cast<float>(left));
        if (left <= 0.0) {
            node->queue_free();
            // Clearing the reference lets the erase below drop the entry in this frame, so the
            // node is not queued for freeing twice. Entries whose node vanished for another reason
            // go the same way.
            item.node.reset();
        }
    }
    std::erase_if(shrinking, [](const Shrinking& item) { return item.node == nullptr; });
}

void QNWorld::update_marker() {
    const Game& game = *game_of(*this);
    engine::Node3D& waypoint = *marker.get();
    // Asked without the player fallback: with no real objective the marker should hide, not hover
    // over the player. It then keeps its last position while invisible.
    const std::optional<glm::vec3> target = objective_position(false);
    if (target) {
        const float bob = MARKER_BOB * std::sin(2.0f * static_cast<float>(clock));
        waypoint.set_position(*target + glm::vec3(0.0f, MARKER_HEIGHT + bob, 0.0f));
    }
    // The angle is the clock in radians, so a full turn takes about 6.28 s, twice as long as one
    // bob.
    waypoint.set_rotation({0.0f, static_cast<float>(clock), 0.0f});
    const int64_t era = eras::current(game.state);
    const auto* events = dynamic_cast<const QNV102Events*>(v102_events.get());
    // A missing v15_tracking reads as -1, which means nothing is tracked, while 0 is a valid
    // value. From stage 9 on, one of the other conditions has to hold.
    const bool reason = engine::int_field(game.state, "v15_tracking", -1) >= 0 || era == 3 || era == 4 ||
                        stage_of(game) < STORY_END_STAGE || adventure_tracked(game) ||
                        (events != nullptr && events->active()) || QNEconomy::seal_target(game, *this).has_value();
    waypoint.set_visible(target.has_value() && !game_context::connected(game) && game.started && reason);
    QNV32QuestObjects::marker(*this);
    // Stays last so that the marker is hidden outside the main world whatever the call above did
    // with it.
    if (map_key != "world") {
        waypoint.set_visible(false);
    }
}

// Both triggers test era and stage as well as distance, so walking through the place at another
// point of the story does nothing.
void QNWorld::story_triggers() {
    Game& game = *game_of(*this);
    if (map_key != "world" || game_context::connected(game)) {
        return;
    }
    const glm::vec3 at = player->global_position();
    const int64_t era = eras::current(game.state);
    const int64_t stage = stage_of(game);
    if (era == 0 && stage == 2 && glm::distance(at, ECHO_CAVE) <= ECHO_CAVE_RADIUS) {
        // The stage is written before the reward, the message and the signal, so listeners already
        // read 3. It also stops the trigger from matching again on the next frame.
        game.state["stage"] = 3;
        game.award_xp(50);
        game.say("Peștera ecourilor • Aceeași lume, alt timp.");
        game.changed.emit();
    } else if (era == 1 && stage == 4 && glm::distance(at, BREACH_TRIGGER) <= BREACH_TRIGGER_RADIUS) {
        // No stage is written here: the call repeats on each running frame for as long as era,
        // stage and distance still match.
        game.begin_breach();
    }
}

void QNWorld::walk_story_npc(double delta) {
    engine::Node3D* body = npc.get();
    if (body == nullptr) {
        return;
    }
    const glm::vec3 post = stage_of(*game_of(*this)) == 5 ? NPC_ALARM_POST : NPC_HOME;
    // Only across the ground: the NPC keeps the height it stands at.
    const glm::vec3 at = body->position();
    const glm::vec3 offset{post.x - at.x, 0.0f, post.z - at.z};
    const float distance = glm::length(offset);
    // At the post the length is zero, and the division below would give an invalid position.
    if (distance <= 0.0f) {
        return;
    }
    // Capped at the distance left, so the NPC lands on its post instead of swinging around it:
    // with 0.05 to go and a possible step of 0.08 it moves 0.05.
    const float step = std::min(distance, static_cast<float>(NPC_SPEED * delta));
    body->set_position(at + offset / distance * step);
}

// Outside the main world a target is given only with player_fallback set. Inside it quests come
// before the story, and the fallback is used when neither has a point.
std::optional<glm::vec3> QNWorld::objective_position(bool player_fallback) const {
    const std::optional<glm::vec3> fallback =
        player_fallback && player != nullptr ? std::optional(player->global_position()) : std::nullopt;
    if (!player_fallback && map_key != "world") {
        return std::nullopt;
    }
    if (map_key == "nexus" && player != nullptr) {
        const QNV39Nexus::Division* hub =
            QNV39Nexus::division(QNV39Nexus::hub_at(glm::dvec3(player->global_position())));
        // Without a division for the player's place, control falls through to the player's own
        // position.
        if (hub != nullptr) {
            return hub->center + NEXUS_HUB_OFFSET;
        }
    }
    if (map_key != "world") {
        return fallback;
    }
    if (std::optional<glm::vec3> quest = quest_objective()) {
        return quest;
    }
    if (std::optional<glm::vec3> story = story_objective()) {
        return story;
    }
    return fallback;
}

// The order of the checks is the priority: the first source that has a point wins, and one without
// a point passes the question on.
std::optional<glm::vec3> QNWorld::quest_objective() const {
    const Game* game = game_of(*this);
    if (game == nullptr) {
        return std::nullopt;
    }
    if (std::optional<glm::vec3> city = QNV30Quests::current_target()) {
        return city;
    }
    if (std::optional<glm::vec3> inventors = QNV29Quests::current_target()) {
        return inventors;
    }
    if (eras::current(game->state) == 5) {
        if (std::optional<glm::vec3> delivery = QNV26London::target()) {
            return delivery;
        }
    }
    if (const auto* content = dynamic_cast<const QNV18Content*>(v18_content.get())) {
        if (std::optional<glm::vec3> expedition = content->target()) {
            return expedition;
        }
    }
    if (const auto* mentors = dynamic_cast<const QNV15Quests*>(v15_quests.get())) {
        if (std::optional<glm::vec3> mentor = mentors->target()) {
            return mentor;
        }
    }
    // The ancient quest is asked only when there is no present quest node. A present quest without
    // a point leads on to the seal, not to the ancient quest.
    if (const auto* now = dynamic_cast<const QNPresentQuest*>(present.get())) {
        if (std::optional<glm::vec3> point = now->point()) {
            return point;
        }
    } else if (const auto* old = dynamic_cast<const QNAncientQuest*>(ancient.get())) {
        if (std::optional<glm::vec3> point = old->point()) {
            return point;
        }
    }
    if (std::optional<glm::vec3> seal = QNEconomy::seal_target(*game, *this)) {
        return seal;
    }
    if (const auto* events = dynamic_cast<const QNV102Events*>(v102_events.get());
        events != nullptr && events->active()) {
        if (std::optional<glm::vec3> point = events->point()) {
            return point;
        }
    }
    return adventure_objective(*game);
}

std::optional<glm::vec3> QNWorld::adventure_objective(const Game& game) const {
    const auto* quest = dynamic_cast<const QNAdventure*>(adventure.get());
    if (quest == nullptr || !adventure_tracked(game)) {
        return std::nullopt;
    }
    return quest->objective();
}

std::optional<glm::vec3> QNWorld::story_objective() const {
    const Game* game = game_of(*this);
    if (game == nullptr) {
        return std::nullopt;
    }
    switch (stage_of(*game)) {
    case 0:
        return engine::bool_field(engine::field(game->state, "flags"), "wood") ? glm::vec3(-19.0f, 0.0f, 8.0f)
                                                                               : glm::vec3(-17.0f, 0.0f, 12.0f);
    case 1:
        return glm::vec3(-18.0f, 0.0f, 22.0f);
    case 2:
        return glm::vec3(22.0f, 0.0f, -8.0f);
    case 3:
    case 7:
        return glm::vec3(31.0f, 0.0f, -8.0f);
    case 4:
    case 6:
        // Uses the NPC's live position, so the marker follows it while it walks; NPC_HOME stands
        // in when the NPC is gone.
        return npc != nullptr ? npc->global_position() : NPC_HOME;
    case 5:
        // The same spot where spawn_breach places the portal.
        return glm::vec3(3.0f, 0.0f, -5.0f);
    case 8:
        return glm::vec3(9.0f, 0.0f, -9.0f);
    default:
        return std::nullopt;
    }
}

// Returns the new or already living creature. Null means no game or zone, a dead or cooling-down
// id, or an ambient spawn that was only noted in v56_spawns, so callers must expect it.
engine::Node3D* QNWorld::spawn_creature(const std::string& kind, const std::string& id, const glm::vec3& pos, int event,
                                        bool immediate) {
    Game* game = game_of(*this);
    if (game == nullptr || zone == nullptr) {
        return nullptr;
    }
    glm::vec3 at = immediate ? pos : QNV57Population::relocate(*this, id, pos, event);
    at = QNGrounding::actor_position(*this, at);
    // Recorded before the checks below, so refused and deferred spawns are registered too. A
    // repeated id overwrites its entry.
    spawn_registry[id] = Variant{{"kind", kind}, {"pos", engine::from_vec3(at)}, {"event", event}};
    if (records::holds(engine::field(game->state, "dead"), id) || QNV59CreatureBrain::cooling_down(*game, id)) {
        return nullptr;
    }
    if (!immediate && map_key == "world" && QNV57Population::ambient(id, event)) {
        v56_spawns[id] = Variant{{"kind", kind}, {"pos", engine::from_vec3(at)}};
        return nullptr;
    }
    // Makes repeated calls harmless to the creature count: a living creature with this id is
    // handed back where it stands.
    if (QNCreature* existing = live_creature(enemies, id)) {
        return existing;
    }
    // Everything the setup reads is set before the creature enters the zone.
    std::unique_ptr<QNCreature> made =
        kind == "ancient_pharaoh" ? std::make_unique<QNAncientBoss>() : std::make_unique<QNCreature>();
    made->name = "Creature_" + id;
    made->kind = kind;
    made->id = id;
    made->event_id = event;
    made->set_position(at + glm::vec3(0.0f, SPAWN_LIFT, 0.0f));
    QNCreature* creature = zone->add(std::move(made));
    // The zone owns the creature; this list holds only a reference, which is why its readers test
    // for null.
    enemies.emplace_back(creature);
    return creature;
}

engine::Node3D* QNWorld::spawn_tutorial() {
    const Game* game = game_of(*this);
    if (game == nullptr || eras::current(game->state) != 0) {
        return nullptr;
    }
    return spawn_creature("raptor", "tutorial_raptor", {-6.0f, 0.0f, 15.0f});
}

void QNWorld::spawn_breach() {
    Game* game = game_of(*this);
    if (game == nullptr || zone == nullptr) {
        return;
    }
    // An open portal is kept, so calling this again only refills the missing raptors.
    if (breach == nullptr) {
        // The colour is read as the portal enters the zone.
        auto rift = std::make_unique<QNRift>();
        rift->name = "Breach";
        rift->error_rift = true;
        rift->set_position({3.0f, 0.0f, -5.0f});
        breach = zone->add(std::move(rift));
    }
    const Variant& kills = engine::field(game->state, "event_kills");
    for (int i = 0; i < 2; ++i) {
        // Kills are looked up by the same index that is passed as the event. Index 0 stands at x
        // 1.0 and index 1 at x 3.6; one already killed is not spawned again.
        if (!records::holds_number(kills, i)) {
            spawn_creature("raptor", "event_raptor_" + std::to_string(i),
                           {1.0f + 2.6f * static_cast<float>(i), 0.0f, -3.0f}, i);
        }
    }
}

void QNWorld::close_breach() {
    engine::Node3D* rift = breach.get();
    // Cleared at once, so spawn_breach can open a new portal while the old one is still shrinking.
    // advance_shrinking frees the old one at the end.
    breach.reset();
    if (rift != nullptr) {
        shrinking.push_back({engine::NodeRef<engine::Node3D>(rift), rift->scale(), 0.0});
    }
}

void QNWorld::alert_robots() {
    for (const auto& ref : enemies) {
        if (auto* creature = dynamic_cast<QNCreature*>(ref.get());
            creature != nullptr && creature->alive() && creature->kind == "robot") {
            creature->aggro = true;
        }
    }
}
