// QNTempleMagic — the cast: its refusals, the price and each spell's effect.
#include "game/creatures/temple_magic.h"

#include <memory>

#include <glm/geometric.hpp>

#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/bronze_guardian.h"
#include "game/creatures/creature.h"
#include "game/creatures/creature_ground.h"
#include "game/creatures/magic.h"
#include "game/districts/temples_standin.h"
#include "game/items/v19_progress.h"
#include "game/player/player.h"
#include "game/world/world.h"

namespace QNTempleMagic {

namespace {

constexpr int ANCIENT_ERA = 3;
constexpr float BODY_HEIGHT = 1.0f;
constexpr int CAST_BURST = 10;
constexpr int SEAL_BURST = 12;
constexpr glm::vec3 GUARDIAN_LIFT{0.0f, 0.2f, 0.8f};

// Without an arena node there is no match to be in.
bool in_arena_match(const QNMagic& magic) {
    const auto* arena = engine::find<V10Arena>(magic);
    return arena != nullptr && arena->local_active;
}

bool at_altar(const Game& game, const QNPlayer& p) {
    if (eras::current(game.state) != ANCIENT_ERA) {
        return false;
    }
    // The altar is measured from the last entry of SITES, so the order of that table matters and
    // it must not be empty.
    const glm::vec3 temple = QNTemples::SITES.back();
    const glm::vec3 altar(temple.x, 0.0f, temple.z - ALTAR_NORTH);
    // Height is left out of the distance. For a temple at z = 10 the altar lies at z = 6.7, and a
    // player straight north of it at z = 2 is 4.7 m away, just within reach.
    return glm::length(creature_ground::flat(p.global_position() - altar)) < ALTAR_REACH;
}

// The refusals that come before any cost: a notice for the solo-only and the unlearned spell, silence for the
// running cast, the cooldown and too little mana.
bool refused(const QNMagic& magic, Game& game, const QNPlayer& p, const std::string& id, double cost) {
    // The order decides which notice is shown: online or in a match the solo notice wins, even for
    // a spell not yet learned.
    if (game_context::connected(game) || in_arena_match(magic)) {
        game.say(SOLO_TEXT);
        return true;
    }
    if (!records::holds(engine::field(game.state, "temple_spells"), id)) {
        game.say(LEARN_TEXT);
        return true;
    }
    // A spell that was never cast has no entry here and counts as ready. Mana exactly equal to the
    // cost is enough.
    const auto cooling = magic.cooldowns.find(id);
    return p.attack_timer > 0.0f || (cooling != magic.cooldowns.end() && cooling->second > 0.0) ||
           engine::float_field(game.state, "mana") < cost;
}

void summon_guardians(QNMagic& magic, QNWorld& world, QNPlayer& p) {
    // The old pair is dismissed before the new one is made, which keeps the limit of two
    // guardians. A ref whose guardian is already gone is skipped.
    for (const auto& old : magic.guardians) {
        if (engine::Node* node = old.get()) {
            node->queue_free();
        }
    }
    magic.guardians.clear();
    engine::Node3D* zone = world.zone.get();
    if (zone == nullptr) {
        return;
    }
    for (const int side : {-1, 1}) {
        auto made = std::make_unique<QNBronzeGuardian>();
        // The player and the side are set before the guardian joins the zone, so they are in place
        // when it enters the tree.
        made->player.reset(&p);
        made->side = side;
        // The pair stands along the world's x axis whichever way the player faces: at x = 10 they
        // appear at 8.4 and 11.6, both 0.8 further along +z. Subtracting the zone's position turns
        // the world point into a local one, which holds while the zone is neither turned nor
        // scaled.
        made->set_position(p.global_position() + GUARDIAN_LIFT +
                           glm::vec3(GUARDIAN_SIDE * static_cast<float>(side), 0.0f, 0.0f) - zone->global_position());
        magic.guardians.emplace_back(zone->add_child(std::move(made)));
    }
}

void seal(QNCreature& target, QNWorld& world, const engine::Color& color) {
    // Sealing a target again overwrites both values, so the seal restarts instead of stacking.
    target.set_meta("ra_time", RA_SECONDS);
    target.set_meta("ra_power", RA_POWER);
    world.burst(target.global_position() + glm::vec3(0.0f, BODY_HEIGHT, 0.0f), color, SEAL_BURST);
}

} // namespace

bool cast(QNMagic& magic, const std::string& id) {
    Game* game = game_context::game_of(magic);
    QNPlayer* p = magic.player.get();
    QNWorld* world = game != nullptr ? QNWorld::of(*game) : nullptr;
    if (game == nullptr || p == nullptr || world == nullptr || !SPELLS.contains(id) || game->paused || !game->started ||
        p->dead || world->building) {
        return false;
    }
    const engine::Variant& row = SPELLS[id];
    // The cost is worked out once, so the amount tested in refused() is the amount taken below.
    const double cost = QNV19Progress::mana_cost(*game, engine::float_field(row, "cost"));
    if (refused(magic, *game, *p, id, cost)) {
        return false;
    }
    const bool altar = id == "ra" && at_altar(*game, *p);
    // At the altar no target is sought, so the reveal takes precedence over an enemy in range.
    QNCreature* target = id == "ra" && !altar ? p->acquire_target(RA_RANGE) : nullptr;
    if (id == "ra" && !altar && target == nullptr) {
        game->say(AIM_TEXT);
        return false;
    }
    // Every refusal lies above this line, so a cast that returns false costs no mana and starts no
    // cooldown.
    game->state["mana"] = engine::float_field(game->state, "mana") - cost;
    magic.cooldowns[id] = engine::float_field(row, "cooldown");
    // refused() reads this timer too, so no other temple spell can start until it has run out.
    p->attack_timer = QNMagic::CAST_SECONDS;

    const engine::Color color = engine::Color::hex(engine::text_field(row, "color"));
    if (id == "aegis") {
        // A new cast sets the full time again and does not add to what is left.
        magic.aegis_time = AEGIS_SECONDS;
        if (engine::MeshInstance3D* bubble = magic.shield_mesh.get()) {
            bubble->show();
        }
    } else if (id == "bronze") {
        summon_guardians(magic, *world, *p);
    } else if (target != nullptr) {
        seal(*target, *world, color);
    } else {
        // Only the seal of Ra cast at the altar gets here, since without a target elsewhere it was
        // refused above. A spell added to SPELLS needs its own branch, or it would end up here.
        QNTemples::reveal_ra(*p);
    }
    world->burst(p->global_position() + glm::vec3(0.0f, BODY_HEIGHT, 0.0f), color, CAST_BURST);
    // Emitted last, so listeners read the mana already paid.
    game->changed.emit();
    return true;
}

} // namespace QNTempleMagic
