// QNV48Visual — the car cabin and the bodies of buses and trucks, with their seated drivers.
#include <cmath>
#include <string_view>

#include <glm/gtc/constants.hpp>

#include "engine/core/variant.h"
#include "game/geometry/v14_architecture.h"
#include "game/geometry/visual.h"
#include "game/player/v48_visual.h"
#include "game/vehicles/v33_vehicle.h"
#include "game/vehicles/v35_vehicle.h"

namespace QNV48Visual {

namespace {

using engine::Color;
using glm::vec3;

// These two heights reach shell as top, which places the roof slab, the upper side rails and the
// upper edges of the glass. A bus windscreen therefore runs from y 1.46 to 2.92, a truck's from
// 1.46 to 2.72.
constexpr float BUS_TOP = 3.0f;
constexpr float TRUCK_TOP = 2.8f;
// Negative x is the left side, as the front faces -z. The instrument panel, the wheel, one column
// of seats and the driver's pelvis and hands share this value, so they move together; its negation
// places the other column.
constexpr float LARGE_DRIVER_X = -0.47f;

engine::MeshInstance3D* linen(engine::Node* node, const vec3& at, const vec3& size, std::string_view colour) {
    return QNV33Vehicle::b(node, at, size, colour, "linen");
}

void rod(engine::Node* node, const vec3& a, const vec3& b, float thickness, std::string_view colour) {
    QNVisual::segment(node, a, b, thickness, Color::hex(colour));
}

// A ring of outer radius size.x, flat in the x-z plane until turned about x.
void ring(engine::Node* node, const vec3& at, const vec3& size, float turn, std::string_view colour) {
    // The turn is in radians. A quarter turn stands the ring upright to face along z, as the
    // gauges need; the 1.2 of the large steering wheel, about 69 degrees, leaves it tilted.
    QNVisual::mesh(node, "torus", at, size, Color::hex(colour))->set_rotation({turn, 0.0f, 0.0f});
}

void console_and_gauges(engine::Node3D* cabin) {
    // The parts of the dashboard are layered along z towards the seats: panel at -0.53, gauge
    // rings at -0.500, needles at -0.486. Keep these gaps when moving one, or the thin parts sink
    // into the panel or flicker against it.
    QNV33Vehicle::b(cabin, {0.0f, 0.79f, 0.14f}, {0.18f, 0.18f, 0.83f}, "454c54");
    linen(cabin, {0.0f, 0.91f, 0.43f}, {0.20f, 0.11f, 0.28f}, "81776b");
    rod(cabin, {0.0f, 0.88f, -0.13f}, {0.0f, 1.01f, -0.10f}, 0.018f, "b7c0c8");
    QNVisual::ball(cabin, {0.0f, 1.02f, -0.10f}, {0.07f, 0.055f, 0.07f}, Color::hex("343b43"));
    QNV33Vehicle::b(cabin, {-0.38f, 1.12f, -0.53f}, {0.47f, 0.18f, 0.04f}, "161f29");
    for (const float x : {-0.51f, -0.26f}) {
        ring(cabin, {x, 1.13f, -0.500f}, {0.075f, 0.009f, 0.075f}, glm::half_pi<float>(), "b9d3db");
        rod(cabin, {x, 1.13f, -0.486f}, {x + 0.04f, 1.16f, -0.486f}, 0.005f, "6feeb1");
    }
    QNV33Vehicle::b(cabin, {0.12f, 1.07f, -0.525f}, {0.28f, 0.17f, 0.03f}, "16212a");
    QNVisual::box(cabin, {0.12f, 1.08f, -0.505f}, {0.22f, 0.12f, 0.008f}, Color::hex("61b8c3"), 0.18f);
}

void vents_and_doors(engine::Node3D* cabin) {
    for (const float side : {-1.0f, 1.0f}) {
        QNV33Vehicle::b(cabin, {0.65f * side, 1.07f, -0.52f}, {0.20f, 0.07f, 0.02f}, "121c26");
        for (int j = 0; j < 3; ++j) {
            // The three slats sit at y 1.05, 1.07 and 1.09, centred on the vent at 1.07.
            QNV33Vehicle::b(cabin, {0.65f * side, 1.05f + 0.02f * static_cast<float>(j), -0.50f},
                            {0.17f, 0.007f, 0.008f}, "82919a");
        }
        linen(cabin, {0.842f * side, 0.86f, 0.35f}, {0.045f, 0.20f, 1.36f}, "514a43");
        QNV33Vehicle::b(cabin, {0.81f * side, 0.94f, 0.23f}, {0.06f, 0.045f, 0.32f}, "a3abb1");
    }
}

void car_seats(engine::Node3D* cabin) {
    // Two rows by two sides give four pads with a belt each, which runs from the outer hip up to
    // the inner shoulder. The front left pad lies at x -0.38, z 0.20, straight under CAR_PELVIS,
    // so the default driver sits on it.
    for (const float z : {0.20f, 1.01f}) {
        for (const float side : {-1.0f, 1.0f}) {
            linen(cabin, {0.38f * side, 0.815f, z}, {0.42f, 0.008f, 0.42f}, "7c746b");
            rod(cabin, {0.61f * side, 0.88f, z + 0.23f}, {0.16f * side, 1.30f, z + 0.30f}, 0.015f, "33373d");
        }
    }
}

void wheel_and_pedals(engine::Node3D* cabin) {
    // The hub is the same point that driver takes as its default hands, so a change of CAR_HANDS
    // moves spokes, column and grip together.
    const vec3 hub = CAR_HANDS;
    for (int i = 0; i < 3; ++i) {
        // Spokes stand 120 degrees apart. The first ends at hub + (0.19, 0, 0), the second at
        // about hub + (-0.095, 0.156, 0.061): the higher a tip, the nearer it leans to the driver.
        const float a = static_cast<float>(i) * glm::two_pi<float>() / 3.0f;
        rod(cabin, hub, hub + vec3(0.19f * std::cos(a), 0.18f * std::sin(a), 0.07f * std::sin(a)), 0.011f, "69727b");
    }
    QNV33Vehicle::b(cabin, {0.0f, 0.88f, -0.52f}, {1.48f, 0.23f, 0.20f}, "343d47");
    QNV33Vehicle::b(cabin, {0.38f, 0.76f, -0.48f}, {0.57f, 0.13f, 0.12f}, "4b555e");
    rod(cabin, hub, {-0.38f, 0.79f, -0.47f}, 0.045f, "596670");
    linen(cabin, {-0.38f, 0.45f, -0.29f}, {0.61f, 0.055f, 0.85f}, "242d35");
    for (const float x : {-0.51f, -0.35f, -0.20f}) {
        QNV33Vehicle::b(cabin, {x, 0.49f, -0.56f}, {0.10f, 0.05f, 0.13f}, "6b7783");
    }
}

void paint(engine::Node3D* n, const vec3& at, const vec3& size, const Color& colour) {
    QNV14Architecture::block(n, at, size, "paint", colour, false);
}

// Chassis, skirts, rails, pillars, roof, front and the glazing: drawn at every distance.
void shell(engine::Node3D* n, float w, float length, float top, const Color& colour) {
    // The body is centred on n, with the front at negative z: a length of 10 runs from -5 to 5.
    const float front = -length / 2.0f;
    const float back = length / 2.0f;
    paint(n, {0.0f, 0.55f, 0.0f}, {w, 0.45f, length}, colour);
    for (const float s : {-1.0f, 1.0f}) {
        paint(n, {0.48f * s * w, 1.0f, 0.0f}, {0.12f, 0.72f, length}, colour);
        paint(n, {0.48f * s * w, top, 0.0f}, {0.13f, 0.08f, length}, colour);
        for (int k = 0; k < 5; ++k) {
            // Five pillars spread evenly, the outer two 0.3 in from the ends. For length 10 they
            // stand at z -4.7, -2.35, 0, 2.35 and 4.7.
            const float z = front + 0.3f + static_cast<float>(k) * (length - 0.6f) / 4.0f;
            paint(n, {0.48f * s * w, 2.04f, z}, {0.10f, 1.8f, 0.10f}, colour);
        }
        const float x = 0.49f * s * w;
        // The pane lies slightly outside the pillar line (0.49 against 0.48 of the width). Its
        // corners go round the edge, bottom front, bottom back, top back, top front; the
        // windscreen keeps the same kind of loop.
        QNV35Vehicle::glass(n, SIDE_GLASS, {x, 1.4f, front + 0.12f}, {x, 1.4f, back - 0.12f},
                            {x, top - 0.10f, back - 0.12f}, {x, top - 0.10f, front + 0.12f});
    }
    paint(n, {0.0f, top, 0.0f}, {w, 0.10f, length}, colour);
    paint(n, {0.0f, 1.08f, front + 0.04f}, {w, 0.7f, 0.12f}, colour);
    const float z = front - 0.025f;
    QNV35Vehicle::glass(n, WINDSHIELD, {-0.45f * w, 1.46f, z}, {0.45f * w, 1.46f, z}, {0.45f * w, top - 0.08f, z},
                        {-0.45f * w, top - 0.08f, z});
}

void large_cabin(engine::Node3D* n, float w, float front, bool bus) {
    // Needs a non-null n, because details gives null without a parent and the result is used here
    // unchecked; large_body turns a null n away first.
    engine::Node3D* cabin = details(n, LARGE_INTERIOR);
    paint(cabin, {0.0f, 1.43f, front + 0.58f}, {w - 0.2f, 0.20f, 0.43f}, Color::hex("303b47"));
    paint(cabin, {LARGE_DRIVER_X, 1.57f, front + 0.82f}, {0.44f, 0.17f, 0.025f}, Color::hex("81adb7"));
    // The wheel's centre must equal the hands point that large_body passes to driver, or the hands
    // close beside it.
    ring(cabin, {LARGE_DRIVER_X, 1.63f, front + 1.03f}, {0.24f, 0.02f, 0.24f}, 1.2f, "323e49");
    // Distances of the seat rows behind the front, the same for any length. A bus gets four rows
    // of two seats, a truck one. The first row, 1.6, is also where large_body puts the driver's
    // pelvis.
    const std::initializer_list<float> bus_rows{1.6f, 3.0f, 4.3f, 5.6f};
    const std::initializer_list<float> truck_rows{1.6f};
    for (const float row : bus ? bus_rows : truck_rows) {
        for (const float x : {-LARGE_DRIVER_X, LARGE_DRIVER_X}) {
            const float z = front + row;
            linen(cabin, {x, 1.15f, z}, {0.64f, 0.15f, 0.67f}, "867c6c");
            // The backrest stands 0.27 behind the cushion, towards +z, as the seats face the
            // front.
            linen(cabin, {x, 1.48f, z + 0.27f}, {0.64f, 0.68f, 0.12f}, "867c6c");
        }
    }
}

} // namespace

void car_interior(engine::Node3D* root) {
    // A null root gives a null node and nothing is built. Each call with a root adds another
    // cabin, so call it once per vehicle.
    engine::Node3D* cabin = details(root, CAR_INTERIOR);
    if (cabin == nullptr) {
        return;
    }
    linen(cabin, {0.0f, 0.42f, 0.18f}, {1.62f, 0.07f, 2.55f}, "34383d");
    console_and_gauges(cabin);
    vents_and_doors(cabin);
    car_seats(cabin);
    wheel_and_pedals(cabin);
}

void large_body(engine::Node3D* n, float width, float length, float /*height*/, const Color& color,
                const std::string& kind) {
    if (n == nullptr) {
        return;
    }
    const bool bus = kind == "bus";
    const float top = bus ? BUS_TOP : TRUCK_TOP;
    const float front = -length / 2.0f;
    const float back = length / 2.0f;
    shell(n, width, length, top, color);
    if (bus) {
        paint(n, {0.0f, 1.8f, back - 0.04f}, {width - 0.1f, 2.3f, 0.12f}, color);
    } else {
        // The cargo box takes 0.59 of the length and is shifted back by 0.17 of it. For length 10
        // it spans z -1.25 to 4.65, which leaves the front free for the cab.
        paint(n, {0.0f, 1.76f, 0.17f * length}, {width - 0.10f, 2.0f, 0.59f * length}, Color::hex("a6b6ba"));
    }
    large_cabin(n, width, front, bus);
    const int64_t look = n->has_meta(VARIANT_MARK) ? engine::to_int(n->get_meta(VARIANT_MARK)) : 0;
    // The driver hangs under a detail node of its own, beside the cabin's, so driver_visible can
    // hide the figure while the seats stay.
    driver(n, look, {LARGE_DRIVER_X, 1.25f, front + 1.6f}, {LARGE_DRIVER_X, 1.63f, front + 1.03f});
}

} // namespace QNV48Visual
