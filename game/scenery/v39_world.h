// QNV39World — the six fenced divisions of the Nexus map as the client builds them (floors, approach paths, the
// fence with its gate opening, pavilions, courtyards, the panel and attendants, the Online House, the era lock),
// and the frame check that keeps the local player out of locked divisions and inside the fences but for the gates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/task.h"
#include "engine/core/variant.h"
#include "engine/image/color.h"
#include "engine/physics/static_body_3d.h"
#include "engine/scene3d/label_3d.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/scene3d/node3d.h"

class QNWorld;

class QNV39World : public engine::Node3D {
    BEHAVIOUR_IDENTITY(QNV39World)

public:
    QNV39World() : engine::Node3D("V39DistributedNexus") {}

    static constexpr double DENY_PERIOD = 3.0;
    static constexpr double UPDATE_PERIOD = 0.8;
    static constexpr float COURTYARD_RANGE = 165.0f;
    static constexpr float COURTYARD_RANGE_MOBILE = 130.0f;
    static constexpr float ATTENDANT_RANGE = 100.0f;
    static inline const std::string GATE_NOTICE = "Intră și ieși din diviziune prin același cerc colorat.";

    struct Lock {
        int64_t era;
        engine::NodeRef<engine::Node3D> node;
        engine::NodeRef<engine::StaticBody3D> body;
        engine::NodeRef<engine::MeshInstance3D> mesh;
        engine::NodeRef<engine::Label3D> label;
    };
    struct Board {
        int64_t era;
        engine::NodeRef<engine::Label3D> sign;
    };
    struct Division {
        int64_t era;
        engine::NodeRef<engine::Node3D> courtyard;
        std::vector<engine::NodeRef<engine::Node3D>> attendants;
    };

    engine::NodeRef<QNWorld> world;
    glm::vec3 last_free{0.0f};
    double deny_clock = 0.0;
    double clocks = 0.0;
    std::vector<Lock> locks;
    std::vector<Board> boards;
    std::vector<Division> divisions;

    // Builds the divisions when the world shows the Nexus; true at once on any other map, false when the ticket
    // was cancelled.
    static engine::Task<bool> build(QNWorld& world, int64_t ticket);
    // The shared box builder of the hub.
    static engine::MeshInstance3D* b(engine::Node* parent, const glm::vec3& position, const glm::vec3& size,
                                     const engine::Color& colour, bool collide = true);
    // Takes the player's current position as the last one that passed the checks.
    void sync_spawn();
    // A position the server set: the frame check accepts it.
    static void authority_warp(const glm::vec3& at);

    // One frame's check of the local player: map limit, access and gate crossing, the offline checkpoint.
    void check(double delta);
    // Locks and panel signs from the active player state and the player table.
    void update_locks_and_boards();

protected:
    void _enter_tree() override;
    void _process(double delta) override;

private:
    engine::Task<bool> create(int64_t ticket);
    engine::Task<bool> hub(size_t index, int64_t ticket);
    engine::Task<bool> fence(engine::Node3D& root, int64_t era, int64_t ticket);
    void pavilions(engine::Node3D& root, int64_t era);
    void courtyard(engine::Node3D& root, int64_t era, Division& row);
    void panel_and_attendants(engine::Node3D& root, int64_t era, Division& row);
    void lock(engine::Node3D& root, int64_t era);
};
