// QNV28Horse — the saddled horse built from merged sphere volumes with a coat shader, and the gait that poses any
// mount model (horse or camel) by its speed.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/scene3d/material.h"
#include "game/geometry/mount_model.h"

namespace QNV28Horse {

// Every horse mesh stops drawing this far away.
constexpr float DRAW_RANGE = 85.0f;
constexpr const char* DEFAULT_COAT = "61331c";

enum class Gait { Idle, Walk, Trot, Gallop };

// The gait of a speed in m/s: a gallop above 7.3, a trot above 4.2, a walk above 0.1, else idling.
Gait gait_of(double speed);
// Phase per second of a gait, and the leg phase offsets in leg order.
double phase_rate(Gait gait);
std::array<double, 4> leg_offsets(Gait gait);

// The coat material of a hexadecimal colour, made once per colour text.
std::shared_ptr<engine::ShaderMaterial> material(const std::string& color);
// How many coat materials are made (the benches and the tests read it), and a fresh start.
size_t material_count();
void clear_materials();

// A saddled horse of that coat under parent (root "V28AnatomicalHorse" at ground level, facing -z); an empty
// record without a parent.
MountModel model(engine::Node* parent, const std::string& coat = DEFAULT_COAT);

// Advances the gait clock by dt and poses the legs, knees, rig and tail of any mount model for speed (m/s).
void animate(MountModel& m, double dt, double speed);

} // namespace QNV28Horse
