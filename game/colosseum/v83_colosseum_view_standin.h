// Stand-in: QNV83ColosseumView — the Colosseum's arena view, as far as the map build asks: an empty map node and
// view added to the zone, and a light hand-off and a portal panel that are only counted.
#pragma once

#include "engine/scene3d/node3d.h"

namespace engine {
struct Environment;
class DirectionalLight3D;
} // namespace engine

class QNV83ColosseumView : public engine::Node3D {
    BEHAVIOUR_CLASS(QNV83ColosseumView, engine::Node3D)

    // Adds an empty "ColosseumMap" and a view named "ColosseumView" under the parent.
    static void add_arena(engine::Node& parent);
    // The arena's sky and light; the stand-in changes nothing and counts the calls.
    static void light(engine::Environment& environment, engine::DirectionalLight3D& sun);
    static inline int lights = 0;
    // The portal panel of the Colosseum; only counted.
    static void open_portal() { ++portals_opened; }
    static inline int portals_opened = 0;
};
