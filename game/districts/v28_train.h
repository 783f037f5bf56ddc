// QNV28Train — the Industrial town's steam train: its loop round the town, the pose for a clock time (the
// same on every client given the same server time) and the body players ride on.
#pragma once

#include <vector>

#include <glm/vec3.hpp>

namespace engine {
class Node;
class Node3D;
} // namespace engine

namespace QNV28Train {

inline constexpr double SPEED = 4.2;
inline constexpr double STOP_SECONDS = 14.0;
// The loop's polyline points (the last equals the first).
inline constexpr int ROUTE_SEGMENTS = 128;

// The route, sampled once per program: points, their cumulative arc lengths and the loop's length.
struct Route {
    std::vector<glm::dvec3> points;
    std::vector<double> distances;
    double length = 0.0;
};
const Route& route();
// The position at arc distance `distance` along the loop, taken modulo its length.
glm::dvec3 point(double distance);

// Where the train is at clock `time`: its position, its heading about the vertical (its front, local -z,
// leading), how far it has run this cycle and whether it is under way.
struct Pose {
    glm::dvec3 at{0.0};
    double heading = 0.0;
    double distance = 0.0;
    bool running = false;
};
Pose pose(double time);
// The seconds of one cycle: the stand at the station and one lap.
double cycle();

// The train body "SteamTrain" under parent: a static body whose only solid part is its bed, with the engine,
// cab, carriages, wheels and moving steam drawn, marked as dynamic geometry.
engine::Node3D* body(engine::Node* parent);
// Places and animates the train body for clock `time`.
void tick(engine::Node3D& train, double time);

} // namespace QNV28Train
