// Stand-in: QNMagic and QNV11Magic casters — the classic staff and red staff nodes under the player; they cast
// nothing yet.
#pragma once

#include "engine/core/node.h"

namespace QNMagic {
class Caster : public engine::Node {
    BEHAVIOUR_CLASS(Caster, engine::Node)
};
} // namespace QNMagic

namespace QNV11Magic {
class Caster : public engine::Node {
    BEHAVIOUR_CLASS(Caster, engine::Node)
};
} // namespace QNV11Magic
