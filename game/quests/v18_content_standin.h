// Stand-in: QNV18Content — the expeditions and contracts, as far as the fresh save's keys, the terrain, the supply
// nodes, the interact action, the creatures' costumes and the raid courts' walls go: the controller only records what
// it is asked.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/scene3d/node3d.h"
#include "game/core/handoffs_standin.h"

class Game;

class QNV18Content : public engine::Node {
    BEHAVIOUR_CLASS(QNV18Content, engine::Node)

    // Adds the expedition records and the tracked one with neutral defaults.
    static void ensure(Game& game);
    // The height with the era's expedition sites (and era 1's bastion) levelled; unchanged here.
    static double level_ground(int /*era*/, double /*x*/, double /*z*/, double height) { return height; }
    // Whether the point lies in an area kept free for the era's missions and sites: nowhere, or everywhere
    // while a test sets the flag.
    static inline bool reserved_everywhere = false;
    static bool reserved(const glm::vec3& /*position*/, int64_t /*era*/) { return reserved_everywhere; }

    // A seal is asked for by index; `seals_accept` answers and `seals_active` is the count of an expedition.
    static inline std::vector<int64_t> seals_asked;
    static inline bool seals_accept = false;
    static inline int seals_active = 0;
    static bool seal(int64_t index) {
        standin_record(seals_asked, index);
        return seals_accept;
    }
    static int seals(const std::string& /*expedition*/) { return seals_active; }
    // The variants a creature asked a costume for.
    static inline std::vector<std::string> costumes;
    static void costume(engine::Node3D* /*rig*/, const std::string& variant) { standin_record(costumes, variant); }
    // The tracked expedition's step text; empty unless a caller sets one.
    static inline std::string tracked_line;
    static std::string tracked_text(const Game& /*game*/) { return tracked_line; }
    // The raids whose court walls block every line, as a test lists them.
    static inline std::set<std::string> walled;
    static bool raid_line_blocked(const std::string& raid, const glm::vec3& /*from*/, const glm::vec3& /*to*/) {
        return walled.contains(raid);
    }
    static inline int summits = 0;
    static void summit() { ++summits; }

    // What the world's controller was asked: "dialogue:<id>", "delivery:<task>", "restore".
    std::vector<std::string> calls;
    void dialogue(const std::string& id) { standin_record(calls, "dialogue:" + id); }
    void delivery(const std::string& task) { standin_record(calls, "delivery:" + task); }
    void restore() { standin_record(calls, "restore"); }

    // The tracked expedition target; none unless a caller sets one.
    std::optional<glm::vec3> tracked;
    std::optional<glm::vec3> target() const { return tracked; }
};
