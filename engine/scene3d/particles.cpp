// The CPU particle emitter.
#include "engine/scene3d/particles.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "engine/core/random.h"

namespace engine {

namespace {

// Two axes at right angles to d (unit length), for turning the direction within the spread.
void perpendiculars(const glm::vec3& d, glm::vec3& a, glm::vec3& b) {
    // The cross product of d with a nearly parallel axis is close to zero and cannot be normalised
    // reliably, so a d with |y| of 0.99 or more is crossed with X instead of Y.
    const glm::vec3 helper = std::abs(d.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    a = glm::normalize(glm::cross(d, helper));
    b = glm::cross(d, a);
}

} // namespace

Particles3D::Particles3D() : Particles3D(std::string(CLASS_NAME)) {}

Particles3D::Particles3D(std::string name) : MultiMeshInstance3D(std::move(name)) {
    multimesh = std::make_shared<MultiMesh>();
    multimesh->visible_instance_count = 0;
    cast_shadow = ShadowCasting::Off;
}

void Particles3D::set_draw_mesh(std::shared_ptr<Mesh> mesh) {
    multimesh->mesh = std::move(mesh);
}

const std::shared_ptr<Mesh>& Particles3D::draw_mesh() const {
    return multimesh->mesh;
}

void Particles3D::_ready() {
    set_process(true);
}

void Particles3D::_process(double delta) {
    advance(delta);
}

int Particles3D::alive_count() const {
    return static_cast<int>(
        std::count_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.alive; }));
}

// A changed amount resets every slot, so particles in flight vanish; a negative amount counts as
// zero.
void Particles3D::ensure_slots() {
    const auto n = static_cast<size_t>(std::max(amount, 0));
    if (slots_.size() != n) {
        slots_.assign(n, Slot{});
        particles_.assign(n, Particle{});
    }
}

void Particles3D::set_emitting(bool on) {
    if (on == emitting_) {
        return;
    }
    if (!on) {
        emitting_ = false;
        stopped_at_ = time_;
        return;
    }
    // A new round: the particles still in flight from the last one are dropped with it.
    ensure_slots();
    std::fill(slots_.begin(), slots_.end(), Slot{});
    emitting_ = true;
    // Cleared before run_to, which would otherwise hold new starts back to the old stop time.
    stopped_at_ = -1.0;
    time_ = 0.0;
    run_to(std::max(preprocess, 0.0));
    write_instances();
}

void Particles3D::restart() {
    // set_emitting(true) returns at once while emitting is on, so the flag is dropped first.
    emitting_ = false;
    set_emitting(true);
}

// The random draws come in a fixed order from a generator keyed by seed, round and slot, so adding
// or reordering one changes the particles a seed gives. t is the time of birth, which may lie
// before the time run_to is working towards.
void Particles3D::spawn(size_t i, int64_t round, double t) {
    Slot& s = slots_[i];
    Rng rng(seed + static_cast<uint64_t>(round) * 0x9E3779B97F4A7C15ULL, static_cast<uint64_t>(i));
    const glm::vec3 e = emission_box_extents;
    const glm::vec3 local(static_cast<float>(rng.range_float(-e.x, e.x)),
                          static_cast<float>(rng.range_float(-e.y, e.y)),
                          static_cast<float>(rng.range_float(-e.z, e.z)));
    // A direction within the cone: uniform in the angle from the axis and round it.
    const glm::vec3 axis = glm::length(direction) > 0.0f ? glm::normalize(direction) : glm::vec3(1, 0, 0);
    const float spread = glm::radians(std::clamp(spread_degrees, 0.0f, 180.0f));
    const auto tilt = static_cast<float>(rng.range_float(0.0, spread));
    const auto turn = static_cast<float>(rng.range_float(0.0, glm::two_pi<double>()));
    glm::vec3 a;
    glm::vec3 b;
    perpendiculars(axis, a, b);
    const glm::vec3 dir = axis * std::cos(tilt) + (a * std::cos(turn) + b * std::sin(turn)) * std::sin(tilt);
    const auto speed = static_cast<float>(rng.range_float(initial_velocity_min, initial_velocity_max));
    if (local_coords) {
        s.start = local;
        s.start_velocity = dir * speed;
    } else {
        const Transform3D& g = global_transform();
        s.start = g.xform(local);
        // Normalising after the basis takes out the emitter's scale, so the speed stays as drawn.
        s.start_velocity = glm::normalize(g.basis * dir) * speed;
    }
    s.born = t;
    s.round = round;
    s.alive = true;
}

// Brings every slot to emitter time t. Starts are staggered by life / n and repeat every life:
// with 4 slots and a lifetime of 2, slot 1 has offset 0.5, so at t = 3 its round is floor(2.5 / 2)
// = 1, born at 2.5 and aged 0.5. Rounds that a long step passes over are not spawned.
void Particles3D::run_to(double t) {
    ensure_slots();
    const double life = std::max(lifetime, 1e-6);
    const size_t n = slots_.size();
    // Gravity is set in world space, so flight in local coordinates needs it converted to the
    // emitter's space.
    const glm::vec3 g = local_coords ? glm::inverse(global_transform().basis) * gravity : gravity;
    for (size_t i = 0; i < n; ++i) {
        Slot& s = slots_[i];
        // The slot's latest round that has started by t (and before emitting stopped).
        const double offset = one_shot ? 0.0 : life * static_cast<double>(i) / static_cast<double>(n);
        // The small margin keeps out a round due exactly at the moment of stopping.
        const double until = stopped_at_ >= 0.0 ? std::min(t, stopped_at_ - 1e-9) : t;
        if (until >= offset) {
            auto round = static_cast<int64_t>(std::floor((until - offset) / life));
            if (one_shot) {
                round = 0;
            }
            // Each round spawns at most once per slot; a one-shot stays at round 0, so its slots
            // start again only after a reset.
            if (round > s.round) {
                spawn(i, round, offset + static_cast<double>(round) * life);
            }
        }
        Particle& p = particles_[i];
        const double age = t - s.born;
        p.alive = s.alive && age >= 0.0 && age < life;
        s.alive = p.alive;
        if (p.alive) {
            const auto a = static_cast<float>(age);
            p.age = age;
            p.velocity = s.start_velocity + g * a;
            p.position = s.start + s.start_velocity * a + 0.5f * g * a * a;
        }
    }
}

void Particles3D::advance(double seconds) {
    // An emitter that stopped and whose last particle died has nothing to write (a rain between storms).
    if (!emitting_ && multimesh->visible_instance_count == 0 && alive_count() == 0) {
        return;
    }
    // Read before run_to, which may end the last particle: finished depends on the change from
    // some alive to none.
    const bool had_alive = alive_count() > 0;
    time_ += std::max(seconds, 0.0);
    run_to(time_);
    write_instances();
    if (one_shot && emitting_ && time_ >= std::max(lifetime, 1e-6)) {
        emitting_ = false;
        stopped_at_ = time_;
    }
    if (one_shot && had_alive && alive_count() == 0) {
        // Emitted last, so a handler that calls restart does not have its new round overwritten by
        // the rest of this method.
        finished.emit();
    }
}

void Particles3D::write_instances() {
    MultiMesh& mm = *multimesh;
    if (mm.instance_count() != static_cast<int>(particles_.size())) {
        mm.set_instance_count(static_cast<int>(particles_.size()));
    }
    // World positions go through the emitter's inverse transform, and the basis goes with them so
    // that the node's own rotation and scale cancel out. Local particles need no such correction.
    const Transform3D to_local = local_coords ? Transform3D() : global_transform().affine_inverse();
    int drawn = 0;
    for (const Particle& p : particles_) {
        if (!p.alive) {
            continue;
        }
        // Live particles are packed to the front: if slots 0, 2 and 5 are alive they fill
        // instances 0, 1 and 2 and the visible count is 3, so an instance index is not a slot
        // index.
        mm.set_instance_transform(drawn, Transform3D(to_local.basis, to_local.xform(p.position)));
        ++drawn;
    }
    mm.visible_instance_count = drawn;
}

} // namespace engine
