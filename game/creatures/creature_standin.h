// Stand-in: QNCreature — a creature of the zone, as far as the world's spawns and alerts set it up, and its body
// (an upright capsule of its kind's scale) that shots and rays meet.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/variant.h"
#include "engine/physics/character_body_3d.h"
#include "engine/physics/shapes.h"
#include "game/core/game_context.h"

class QNCreature : public engine::CharacterBody3D {
    BEHAVIOUR_CLASS(QNCreature, engine::CharacterBody3D)
    // For the kinds of creature built on this one.
    explicit QNCreature(std::string name) : engine::CharacterBody3D(std::move(name)) {}

    // The creatures' layer (value 4); they meet the world, the player and each other.
    static constexpr uint32_t BODY_LAYER = 4;
    static constexpr uint32_t BODY_MASK = 1 | 2 | 4;
    static constexpr float BODY_RADIUS = 0.4f;
    static constexpr float BODY_HEIGHT = 1.5f;

    std::string kind;
    std::string id;
    int event_id = -1;
    // Its row of the game data's creatures ("name" is its display name).
    engine::Variant defn = engine::Variant::object();
    // Hostile towards the player whatever its kind.
    bool aggro = false;
    bool dead = false;
    double hp = 65.0;

    // Damage from the player's side.
    void hit(double amount) { hp = std::max(0.0, hp - amount); }

    bool alive() const { return !dead; }

protected:
    void _enter_tree() override {
        CharacterBody3D::_enter_tree();
        set_collision_layer(BODY_LAYER);
        set_collision_mask(BODY_MASK);
        set_physics_process(true);
        shape_body();
    }
    // The spawn names the kind after the body entered: the capsule follows it at the next step.
    void _physics_process(double /*delta*/) override {
        if (shaped_kind_ != kind) {
            shape_body();
        }
    }

private:
    std::string shaped_kind_;

    void shape_body() {
        shaped_kind_ = kind;
        float size = 1.0f;
        if (const Game* game = game_context::game_of(*this)) {
            const engine::Variant& row = engine::field(engine::field(game->data, "creatures"), kind);
            size = static_cast<float>(std::clamp(engine::float_field(row, "scale", 1.0), 0.1, 10.0));
        }
        clear_shapes();
        // Standing on its origin: the capsule is lifted by half its height.
        add_shape(std::make_shared<engine::CapsuleShape3D>(BODY_RADIUS * size, BODY_HEIGHT * size),
                  engine::Transform3D::translated({0.0f, 0.5f * BODY_HEIGHT * size, 0.0f}));
    }
};
