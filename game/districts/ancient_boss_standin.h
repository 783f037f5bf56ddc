// Stand-in: QNAncientBoss — the pharaoh boss of the ancient era; a creature like any other here.
#pragma once

#include "game/creatures/creature.h"

class QNAncientBoss : public QNCreature {
    BEHAVIOUR_CLASS(QNAncientBoss, QNCreature)
};
