// QNV62SpellCombat — the staffs' spells on the combat maps: which maps the server resolves them on, each spell's
// combat row, the server's checked and committed cast, the timed jobs it queues in V22Magic's list, the red beam's
// ray per pulse, the shield rule, and the server's answer to an academy cast request from a client.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/creatures/v22_spell_job.h"

namespace engine {
class SceneTree;
}

class QNV62SpellCombat : public engine::Node {
    BEHAVIOUR_CLASS(QNV62SpellCombat, engine::Node)

    static constexpr std::array<std::string_view, 14> MAPS{
        "colosseum", "castle_siege",  "prison",           "flood",         "lava",   "sky",    "escape", "school",
        "storm",     "ancient_arena", "industrial_arena", "present_arena", "battle", "mission"};
    static constexpr double BEAM_PREPAID = 42.0;
    static constexpr double SHIELD_SECONDS = 5.0;
    static constexpr double PROTECTED = 0.25;
    static constexpr double MAX_REACH = 45.0;
    static constexpr double HEAL_AMOUNT = 40.0;
    static constexpr double CHEST = 1.4;
    static constexpr double STAFF_TIP = 1.35;

    // Deadlines (wall-clock seconds) of the casts this server resolved from academy requests: lives with it.
    std::map<std::string, double> clocks;

    static bool handles(const std::string& map_key);
    // The spell's combat row (a copy): the classic row with damage, radius and range, the red-staff row, or empty.
    static engine::Variant config(const std::string& id);
    // Server: whether the peer's cast was accepted; a refusal changes nothing and sends nothing.
    bool server_cast(int peer, const std::string& id, const glm::vec3& at, std::map<std::string, double>& cooldowns);
    // Server: the peer left; its academy cast clocks go with it.
    void forget(int peer);
    // Appends the spell's one-strike jobs to the job list.
    void queue(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at);
    // Every striking pulse asks it first: a red beam job draws its ray.
    void tick_visual(const SpellJob& job);
    // 0.25 while the record's shield deadline lies ahead of now, else 1.
    static double protection(const engine::Variant& a, double now_seconds);

    // Server: a client's academy cast (its lesson position and target). On a combat map it is cast here; elsewhere
    // it is checked, paid, committed and shown to the clients, and the caster's client applies it.
    bool serve_request(int peer, int64_t index, const glm::dvec3& target);
    // The latest REQUESTS_KEPT academy requests handed to this server and whether each passed (tests and tools
    // read them).
    struct Request {
        int peer = 0;
        int64_t index = 0;
        bool accepted = false;
    };
    static constexpr size_t REQUESTS_KEPT = 64;
    std::vector<Request> requests;

private:
    struct Caster;
    // The server's side of a peer's cast: false off a running server; then its account and row, false when the
    // peer has none.
    bool start(int peer, Caster& c);
    static bool bind(Caster& c);
    bool answer(int peer, int64_t index, const glm::dvec3& target);
    bool refused(const Caster& c, const std::string& id, const glm::vec3& at, std::map<std::string, double>& cooldowns,
                 bool on_combat_map) const;
    bool pay_and_commit(Caster& c, const std::string& id, double cost);
    void announce(const Caster& c, const std::string& id, const glm::vec3& at);
    void red_effect(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at,
                    const std::string& stage);
    double now() const;
};
