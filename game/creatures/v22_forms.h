// QNV22Forms — the animal forms a player wears: their models in place of the human figure (the local player's
// and other players'), their animation, and the bite the attack button becomes. The form table is FORMS of
// QNV22Progress; the server's bite is V22Magic's.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"
#include "game/creatures/v16_wildlife.h"
#include "game/geometry/avatar_model.h"

class QNPlayer;

// The form model a node wears, kept on it as its child "v22_animal"; no model while the human shape shows.
class QNV22FormModel : public engine::Node {
    BEHAVIOUR_CLASS(QNV22FormModel, engine::Node)

    AnimalModel model;
};

namespace QNV22Forms {
inline constexpr const char* HOLDER = "v22_animal";
inline constexpr const char* RIG = "V22Animal";
inline constexpr double BITE_STAMINA = 8.0;
// The least dot product of the facing and the direction to a creature a solo bite reaches.
inline constexpr float FRONT = 0.2f;

// The body of a form under parent, its rig named and scaled, with form_id set; the bear wears its saddle.
AnimalModel create(engine::Node* parent, const std::string& id);
// Shows form id (none when unknown or empty) in place of the human figure on parent and poses it: motion 0..1,
// yaw of the rig, attack the bite's phase 0..1 or -1.
void sync(engine::Node3D& parent, AvatarModel& human, const std::string& id, double dt, double motion, double yaw,
          double attack = -1.0);
// The model parent shows, or null.
AnimalModel* worn_model(engine::Node& parent);
// The local player's step: its worn form shown, the weapon and shield hidden under it and back after it, and
// the bite clock run down.
void local(QNPlayer& player, double dt);
// The bite of the worn form; false when refused (nothing spent then).
bool attack(QNPlayer& player);
} // namespace QNV22Forms
