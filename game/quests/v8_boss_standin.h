// Stand-in: QNV8Boss — the portal guardian, only as the kind of creature it is.
#pragma once

#include "game/creatures/creature.h"

class QNV8Boss : public QNCreature {
    BEHAVIOUR_CLASS(QNV8Boss, QNCreature)
};
