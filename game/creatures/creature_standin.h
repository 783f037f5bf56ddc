// Stand-in: QNCreature — a creature of the zone, as far as the world's spawns and alerts set it up.
#pragma once

#include <algorithm>
#include <string>
#include <utility>

#include "engine/core/variant.h"
#include "engine/scene3d/node3d.h"

class QNCreature : public engine::Node3D {
    BEHAVIOUR_CLASS(QNCreature, engine::Node3D)
    // For the kinds of creature built on this one.
    explicit QNCreature(std::string name) : engine::Node3D(std::move(name)) {}

    std::string kind;
    std::string id;
    int event_id = -1;
    // Its row of the game data's creatures ("name" is its display name).
    engine::Variant defn = engine::Variant::object();
    // Hostile towards the player whatever its kind.
    bool aggro = false;
    bool dead = false;
    double hp = 65.0;

    // Damage from the player's side.
    void hit(double amount) { hp = std::max(0.0, hp - amount); }

    bool alive() const { return !dead; }
};
