// QNV34Progress — Dax's board of repeatable co-op contracts (the port mercenaries, a modern supply run, a temporal
// invasion), its three modern crafting recipes and the modern medkit. The rules run on the solo state in solo
// play and on the account on the server; the board's menu applies them directly in solo play and sends requests
// online.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"

namespace engine {
class Node3D;
class SceneTree;
} // namespace engine
class QNWorld;

namespace QNV34Progress {

struct Contract {
    std::string_view id;
    std::string_view name;
    int64_t goal;
    int64_t xp;
    int64_t coins;
    std::string_view description;
};
inline constexpr std::array<Contract, 3> CONTRACTS{{
    {"port", "PORT UNDER SIEGE", 2, 100, 70, "Elimină 2 mercenari din port. Progres comun pentru Party apropiat."},
    {"supply", "MODERN SUPPLY RUN", 3, 80, 60,
     "Colectați Electronics și Mechanical Parts; livrează câte 3 din fiecare."},
    {"rift", "CONTAIN THE RIFT", 1, 150, 90, "Participă la o Temporal Invasion și învinge mini-boss-ul."},
}};

struct Recipe {
    std::string_view id;
    std::string_view name;
    std::array<std::pair<std::string_view, int64_t>, 3> cost;
    // An item result, or a weapon when weapon is set.
    std::string_view result;
    int64_t amount;
    bool weapon;
};
inline constexpr std::array<Recipe, 3> RECIPES{{
    {"ammo", "20 × Modern Ammo", {{{"scrap_metal", 2}, {"copper_wire", 1}, {"", 0}}}, "ammo", 20, false},
    {"medkit",
     "Modern Medkit • +45 HP",
     {{{"medical_supplies", 2}, {"plastic", 1}, {"", 0}}},
     "modern_medkit",
     1,
     false},
    {"viper",
     "Viper • automat compact Rare",
     {{{"electronics", 2}, {"circuit_board", 2}, {"mechanical_parts", 2}}},
     "v25_compact_auto",
     1,
     true},
}};

inline constexpr glm::dvec3 PRESENT_BOARD{-82.0, 2.18, 69.0};
inline constexpr glm::dvec3 NEXUS_BOARD{16.0, 0.18, 24.0};
inline constexpr int64_t PRESENT_ERA = 4;
inline constexpr double BOARD_REACH_M = 6.0;
inline constexpr double PARTY_REACH_M = 35.0;
inline constexpr double INVASION_REACH_M = 65.0;
// The supply contract counts up to this many of each part, and takes as many back at the claim.
inline constexpr int64_t SUPPLY_PARTS = 3;
inline constexpr int64_t COOLDOWN_S = 600;
inline constexpr int64_t MEDKIT_HP = 45;
inline constexpr double FULL_HP = 100.0;

// Adds `v34_contracts` and the medkit stack to a state or account when missing.
void ensure(engine::Variant& a);
// "v34_medkit", "v34_craft" {id}, "v34_contract_accept" {id}, "v34_contract_claim" {id} at Unix time now; "" or
// the refusal.
std::string apply(engine::Variant& a, const std::string& kind, const engine::Variant& data, int64_t now);
// Counts amount of kind for every active contract that counts it.
void progress(engine::Variant& a, const std::string& kind, int64_t amount = 1);
// Server: counts a present-era pickup for the picking peer and every member of its party in the player table on
// the same map, era and instance within PARTY_REACH_M of it; the peers whose accounts were counted, the picker
// first. The caller persists the ledger and sends the profiles.
std::vector<int> pickup(engine::SceneTree& tree, int peer, const std::string& item, int64_t amount);
// Server: the end of a present-era temporal invasion at point, counted once for each participant in the player
// table within INVASION_REACH_M of it whose account stands in the present era; the peers counted.
std::vector<int> invasion_end(engine::SceneTree& tree, const glm::dvec3& point, const std::vector<int>& participants);
// The player of this record stands within reach of the board of its map (the present era's on the world map in
// era 4, else the Nexus one on the Nexus map).
bool near_board(const engine::Variant& a, const glm::dvec3& position);
// Places the board (the Nexus one, else the present era's) in w's zone, with its interaction entry; null without
// a zone.
engine::Node3D* build(QNWorld& w, bool nexus = false);
// The board's modal and the action of its buttons.
void menu();
void act(const std::string& kind, const engine::Variant& data = engine::Variant::object());

} // namespace QNV34Progress
