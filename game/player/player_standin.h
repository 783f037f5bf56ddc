// Stand-in: QNPlayer — the local player's body, as far as saving, loading and the solo rules read it.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/scene3d/node3d.h"

class QNPlayer : public engine::Node3D {
    BEHAVIOUR_CLASS(QNPlayer, engine::Node3D)

    glm::vec3 velocity{0.0f};
    // The touch stick's movement and a jump asked for but not yet made; a transfer clears both.
    glm::vec2 touch_move{0.0f};
    bool jump_requested = false;
    int cosmetics_refreshes = 0;

    // Rebuilds the model's look from the save state; the stand-in only counts the calls.
    void refresh_cosmetics() { ++cosmetics_refreshes; }
};
