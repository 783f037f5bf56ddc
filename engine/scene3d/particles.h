// A particle emitter worked out on the CPU and drawn as instances of one mesh (a multi-mesh of its own).
// Particles start in a box around the emitter, fly off along a direction within a spread, fall with gravity
// and die at the end of their lifetime. Each particle's start is drawn from a generator seeded with the
// emitter's seed, its slot and its round, and its flight is worked out in closed form, so the same seed gives
// the same particles however the frames cut the time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/signal.h"
#include "engine/scene3d/mesh.h"
#include "engine/scene3d/multimesh_instance_3d.h"

namespace engine {

class Particles3D : public MultiMeshInstance3D {
public:
    Particles3D();
    explicit Particles3D(std::string name);
    NODE_CLASS(Particles3D)

    // The settings; change them before emitting starts (a running emitter reads them at each new particle).
    int amount = 8;
    double lifetime = 1.0;
    // Seconds of flight worked out at once whenever emitting starts, so a rain starts as a full rain.
    double preprocess = 0.0;
    // A single round: all the particles leave at once, and emitting ends with them.
    bool one_shot = false;
    // Half extents of the box the particles start in, in the emitter's space.
    glm::vec3 emission_box_extents{0.0f};
    // The direction of flight in the emitter's space and the largest angle from it, in degrees.
    glm::vec3 direction{1.0f, 0.0f, 0.0f};
    float spread_degrees = 45.0f;
    // In world space, metres per second squared.
    glm::vec3 gravity{0.0f, -9.8f, 0.0f};
    // Metres per second, drawn uniformly between the two.
    float initial_velocity_min = 0.0f;
    float initial_velocity_max = 0.0f;
    // False: particles fly in the world, left behind as the emitter moves; true: they move with it.
    bool local_coords = false;
    uint64_t seed = 1;

    // The drawn particle: a mesh, with its own material or material_override.
    void set_draw_mesh(std::shared_ptr<Mesh> mesh);
    const std::shared_ptr<Mesh>& draw_mesh() const;

    // Starting begins a new round (with the run-ahead); stopping lets the particles in flight finish.
    void set_emitting(bool on);
    bool is_emitting() const { return emitting_; }
    // Starts again from nothing: every particle gone, emitting on (a one-shot burst once more).
    void restart();

    struct Particle {
        glm::vec3 position{0.0f}; // world space (emitter space with local_coords)
        glm::vec3 velocity{0.0f};
        double age = 0.0;
        bool alive = false;
    };
    // One per slot, amount of them.
    const std::vector<Particle>& particles() const { return particles_; }
    int alive_count() const;

    // Runs the emitter on by seconds and writes the instances (the frame does this with its delta).
    void advance(double seconds);

    // A one-shot round ended: its last particle died.
    Signal<> finished;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    struct Slot {
        glm::vec3 start{0.0f};
        glm::vec3 start_velocity{0.0f};
        double born = 0.0; // emitter time of its start
        int64_t round = -1;
        bool alive = false;
    };
    void ensure_slots();
    // The start of slot i in its round, at emitter time t.
    void spawn(size_t i, int64_t round, double t);
    void run_to(double t);
    void write_instances();

    std::vector<Slot> slots_;
    std::vector<Particle> particles_;
    double time_ = 0.0;        // seconds since emitting last started
    double stopped_at_ = -1.0; // emitter time emitting stopped, or -1 while on
    bool emitting_ = false;
};

} // namespace engine
