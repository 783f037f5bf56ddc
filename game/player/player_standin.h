// Stand-in: QNPlayer — the local player's body, as far as saving and the solo rules read it.
#pragma once

#include <glm/vec3.hpp>

#include "engine/core/node.h"

class QNPlayer : public engine::Node {
    BEHAVIOUR_CLASS(QNPlayer, engine::Node)

    glm::vec3 position{0.0f};
    int cosmetics_refreshes = 0;

    // Rebuilds the model's look from the save state; the stand-in only counts the calls.
    void refresh_cosmetics() { ++cosmetics_refreshes; }
};
