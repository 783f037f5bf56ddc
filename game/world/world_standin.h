// Stand-in: QNWorld — the world root: registers as the world of Game, builds nothing and counts the story's calls.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "game/player/player_standin.h"

class QNWorld : public engine::Node {
    BEHAVIOUR_CLASS(QNWorld, engine::Node)

    engine::NodeRef<QNPlayer> player;
    // The map key of what the world shows ("world" for the open world).
    std::string map = "world";
    int tutorial_spawns = 0;
    int breach_spawns = 0;
    int breach_closes = 0;
    int robot_alerts = 0;

    void spawn_tutorial() { ++tutorial_spawns; }
    void spawn_breach() { ++breach_spawns; }
    void close_breach() { ++breach_closes; }
    void alert_robots() { ++robot_alerts; }

protected:
    void _enter_tree() override;
};
