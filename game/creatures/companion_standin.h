// Stand-in: QNCompanion — the world's companion, as far as a creature strikes it: it is down while `recovering`
// is above 0, and only keeps the damage it takes.
#pragma once

#include <string>
#include <utility>

#include "engine/scene3d/node3d.h"

class QNCompanion : public engine::Node3D {
    BEHAVIOUR_CLASS(QNCompanion, engine::Node3D)

    double recovering = 0.0;
    double damage_taken = 0.0;
    int hits_taken = 0;
    void take_damage(double amount) {
        damage_taken += amount;
        ++hits_taken;
    }
};
