// QNV38World — the economy's props in the Nexus ("V38EconomyWorld"): the chrono merchant, who opens the Nexus
// merchant, and the activity board "MultiplayerActivityBoard", whose sign shows the activity feed and which opens
// the activity finder.
#pragma once

#include <string>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "engine/scene3d/label_3d.h"

class QNWorld;

class QNV38World : public engine::Node {
    BEHAVIOUR_CLASS(QNV38World, engine::Node)

    static constexpr double SIGN_PERIOD_S = 2.0;
    static constexpr const char* SIGN_HEAD = "ACTIVE NOW";
    static constexpr const char* SIGN_OFFLINE = "Connect Multiplayer";
    inline static const glm::vec3 BOARD{-17.0f, 0.17f, 15.0f};

    engine::NodeRef<engine::Label3D> sign;
    // Seconds until the sign is written again.
    double timer = 0.0;

    // Places the props when the world's map is the Nexus; null elsewhere.
    static QNV38World* build(QNWorld& world);
    // The sign's text for an economy view.
    static std::string sign_text(const engine::Variant& view);
    void refresh_sign();

protected:
    void _process(double delta) override;
};
