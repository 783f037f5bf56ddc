// QNTerrainState — the terrain's state in one scene tree: the era its height queries answer, the solo
// player's preserved structures, and the lattice heights computed so far.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"

namespace engine {
class SceneTree;
}

class QNTerrainState : public engine::Node {
    BEHAVIOUR_CLASS(QNTerrainState, engine::Node)

    // A state outside any tree, for the ground of an era other than the loaded one: no preserved structures,
    // an empty cache, and the online flag of the session it answers for.
    QNTerrainState(int era, bool online);

    // The era whose terrain every query answers; the world root sets it at each world-map era load.
    int water_era = 0;
    // The solo player's structures of the era being loaded, set together with water_era.
    std::vector<glm::vec3> preserved_buildings;
    // Lattice heights by integer lattice point; emptied at the start of every terrain build.
    std::unordered_map<int64_t, double> lattice_cache;

    // Whether an online session is active for this state's tree (the dedicated server counts as online).
    bool online() const;
    // The structures the height function spares. Online there are none, on the client as on the server, so
    // that both compute the same ground; solo play keeps the save's rows.
    std::span<const glm::vec3> preserved() const;

private:
    std::optional<bool> fixed_online_;
};
