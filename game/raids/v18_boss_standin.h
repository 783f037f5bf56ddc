// Stand-in: QNV18Boss — the raid boss creature, as far as the frost spell and the player's online target choice
// tell bosses from other creatures: a creature of that class and nothing more.
#pragma once

#include "game/creatures/creature.h"

class QNV18Boss : public QNCreature {
    BEHAVIOUR_CLASS(QNV18Boss, QNCreature)
};
