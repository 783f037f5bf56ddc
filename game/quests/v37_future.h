// QNV37Future — Astra's three one-time missions of the future era (repair a relay, triangulate three signals,
// deliver a medical shipment) and the three signal terminals the signal mission needs. The rule runs on the solo
// state in solo play and on the account on the server; the menu and the terminals apply it directly in solo play
// and send a request online.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace engine {
class SceneTree;
}
class QNWorld;

namespace QNV37Future {

inline constexpr int64_t ERA = 2;
// The headquarters and the terminals 0..2, as x and z on the era's ground.
inline constexpr glm::dvec2 HQ{-22.0, 28.0};
inline constexpr std::array<glm::dvec2, 3> BEACONS{{{-58.0, 64.0}, {58.0, 62.0}, {50.0, -56.0}}};
inline constexpr double BEACON_REACH_M = 4.0;
inline constexpr double HQ_REACH_M = 5.0;
inline constexpr std::string_view BEACON_PREFIX = "beacon_";

struct Quest {
    std::string_view id;
    std::string_view name;
    std::array<std::pair<std::string_view, int64_t>, 2> cost;
    int64_t xp;
    int64_t coins;
};
inline constexpr std::array<Quest, 3> QUESTS{{
    {"relay", "Repair the Future Relay", {{{"metal", 6}, {"crystal", 3}}}, 130, 65},
    {"signal", "Triangulate Three Signals", {{{"", 0}, {"", 0}}}, 180, 90},
    {"supplies", "Emergency Medical Shipment", {{{"food", 8}, {"fiber", 5}}}, 110, 55},
}};

// The mission's cost written out ("metal 6, crystal 3"), "" for none.
std::string cost_text(const Quest& quest);
// A terminal activation ("beacon_0".."beacon_2") or a mission claim for a player at p; "" or the refusal. The
// tree gives the terrain the places stand on (none: as solo play with no era loaded).
std::string apply(engine::Variant& a, const std::string& id, const glm::dvec3& p, engine::SceneTree* tree = nullptr);
// The client's action of a terminal or a claim button.
void activate(const std::string& id);
// The missions modal.
void menu();
// Places the three terminals and Astra on the era's ground in w's zone, with their interaction entries.
void build(QNWorld& w);

} // namespace QNV37Future
