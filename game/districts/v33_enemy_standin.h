// Stand-in: QNV33Enemy — the server-owned shared enemy of the present era, as far as the player's online target
// choice tells it from other creatures: a creature of that class with its network id, and nothing more.
#pragma once

#include <string>

#include "game/creatures/creature.h"

class QNV33Enemy : public QNCreature {
    BEHAVIOUR_CLASS(QNV33Enemy, QNCreature)

    // The row's key in the shared enemy table.
    std::string network_id;
};
