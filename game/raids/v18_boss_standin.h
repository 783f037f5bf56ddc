// Stand-in: QNV18Boss — the raid boss creature, as far as the frost spell, the player's online target choice and the
// expedition sites ask: a creature of that class that keeps the encounter it belongs to, and nothing more.
#pragma once

#include <string>

#include "game/creatures/creature.h"

class QNV18Boss : public QNCreature {
    BEHAVIOUR_CLASS(QNV18Boss, QNCreature)

    // The site key of the encounter the boss was placed for.
    std::string encounter;
};
