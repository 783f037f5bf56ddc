// QNV34Driving — what makes the ground vehicles feel solid: climbing curbs, the bike's wheelie, pitching with the
// slope beneath, and another player's avatar posed on the vehicle it sits in.
#pragma once

#include <glm/vec3.hpp>

#include "game/online/online.h"

class QNPlayer;
class QNV33Vehicle;

namespace QNV34Driving {

inline constexpr float CAR_STEP = 0.45f;
inline constexpr float BIKE_STEP = 0.50f;
inline constexpr float WHEELIE_TIME = 0.85f;
inline constexpr float WHEELIE_COOLDOWN = 2.0f;
inline constexpr float WHEELIE_LIFT = 0.38f;
inline constexpr float WHEELIE_SPEED = 2.0f;
inline constexpr float PITCH_LIMIT = 0.32f;

// On the floor, or a surface facing up lies within 0.16 m below.
bool supported(QNV33Vehicle& v);
// Lifts the vehicle onto a curb for this step's horizontal motion; true when it moved it.
bool step(QNV33Vehicle& v, const glm::vec3& motion);
// A wheelie asked by the local player; true when the ridden bike starts one (online, the server is told).
bool request(QNPlayer& p);
// The wheelie timers and the model's pitch with the ground and the wheelie.
void visual(QNV33Vehicle& v, float dt);
// Whether the tree plays online (impacts are then the server's).
bool online(const engine::Node& n);
// The bike rider's seat and legs on v; the hands on the grips when grips is set (not aiming or attacking).
void bike_pose(AvatarModel& model, engine::Node3D& node, QNV33Vehicle& v, bool grips);
// Poses the remote player in seat seat_index of the vehicle (0 the driver).
void remote_rider(QNOnline::RemoteRecord& r, QNV33Vehicle& v, int seat_index = 0);

} // namespace QNV34Driving
