// V22Magic — the supreme spells' casting service of every process: the solo cast on the player's own save, the
// server's authoritative cast with its commit, the effects it shows to the peers near the point, and the timed
// spell jobs that strike once or in pulses (the combat maps' staff jobs too), with the raid damage and the
// protection the server asks about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/creatures/v22_spell_job.h"

namespace engine {
class SceneTree;
}
class Game;
class QNPlayer;
class QNWorld;
class V7Network;
class V9World;

class V22Magic : public engine::Node {
    BEHAVIOUR_CLASS(V22Magic, engine::Node)

    static constexpr const char* SINGLETON = "V22Magic";
    static constexpr size_t MAX_JOBS = 32;
    static constexpr int64_t REQUEST_GAP_MS = 250;
    // The server takes a point up to this far beyond the spell's range; effects reach peers this near the point.
    static constexpr double RANGE_SLACK = 8.0;
    static constexpr double EFFECT_REACH = 100.0;
    // A frost sanctuary protects the players this near its point.
    static constexpr double SANCTUARY_REACH = 5.0;
    static constexpr double SHIELD_SECONDS = 4.0;
    static constexpr float CAST_SECONDS = 0.45f;
    // The largest argument blocks taken off the wire.
    static constexpr size_t CAST_MAX_BYTES = 256;
    static constexpr size_t EFFECT_MAX_BYTES = 256;
    static constexpr size_t BITE_MAX_BYTES = 64;
    // A bite reaches a boss this much beyond the form's range, in front of the biter within this dot product.
    static constexpr double BITE_SLACK = 0.5;
    static constexpr double BITE_FRONT = 0.15;
    static constexpr int EFFECT_CHANNEL = 3;

    inline static const std::string LOCKED_TEXT = "Deblochează vraja cu cristale în VRĂJI.";
    inline static const std::string MANA_TEXT = "Mana insuficientă • apasă + MANA pentru un flacon.";

    // Deadlines in ms of the process clock: "request:" id and "hud:" id on a client, "solo:" id in solo play,
    // "<peer>:<id>" on the server.
    std::map<std::string, int64_t> clocks;
    std::vector<SpellJob> jobs;
    // The mana-flask queue, emptied with the session.
    int64_t flask_queue = 0;
    int64_t next_flask_ms = 0;

    // Server: the latest EFFECTS_KEPT effects handed out, the peer each went to (tests and tools read them).
    struct SentEffect {
        int to = 0;
        int peer = 0;
        std::string id;
    };
    static constexpr size_t EFFECTS_KEPT = 64;
    std::vector<SentEffect> effects_sent;

    // The staff's cast of a supreme spell, solo or as a request online; whether one was made or requested.
    bool cast_local(const std::string& id);
    // Server: whether the peer's cast was accepted; a refusal changes nothing and sends nothing.
    bool server_cast(int peer, const std::string& id, const glm::vec3& at);
    // The `_cast` request as the transport brings it: refused unless it is exactly a known id and a finite point.
    void receive_cast(int sender, const engine::Variant& args);
    // Shows a cast here; the caster's own process starts its HUD cooldown and cast pose.
    void _effect(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at);
    // Online: the worn form's bite to the server; a host bites at once as peer 1.
    void request_bite(const std::string& id);
    // Server: the `_bite` call as the transport brings it, refused unless it is one text.
    void _bite(int sender, const engine::Variant& args);
    // Server: whether a raid boss in front and in reach was bitten and the damage committed. A refusal spends
    // nothing; a bite that reaches no boss spends the cooldown and the stamina.
    bool server_bite(int peer, const std::string& id);
    // Seconds until the spell's HUD cooldown ends, never below 0.
    double hud_cooldown(const std::string& id) const;
    void add_job(int peer, const std::string& id, const glm::vec3& at);
    // One frame of the job loop.
    void run_jobs(double delta);
    // One striking pulse.
    void apply_job(const SpellJob& job);
    // Server: damage to a raid boss, capped at its health and committed; false (nothing changed) on a failure.
    bool raid_damage(int peer, const std::string& id, double amount);
    // Server: whether damage to the peer is cut to a quarter (a shield, or a frost sanctuary it stands in).
    bool is_protected(int peer) const;
    // Server, as a peer leaves: its cooldown clocks here and on the combat maps go, so the table stays as large
    // as the players connected and a newcomer given the same id starts without them.
    void forget(int peer);

protected:
    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;

private:
    static std::string bite_clock(int peer) { return "bite:" + std::to_string(peer); }
    bool calls_registered = false;
    V7Network* session_network = nullptr;
    void register_calls();
    void end_session();

    int64_t now_ms() const;
    double wall_seconds() const;
    Game* game() const;
    QNWorld* world() const;
    QNPlayer* player() const;
    V7Network* network() const;
    V9World* ledger() const;
    bool serving() const;
    engine::Variant* account(int peer) const;
    bool still_there(const SpellJob& job) const;
    bool refused(int peer, const std::string& id, const glm::vec3& at, const engine::Variant& a,
                 const engine::Variant& row) const;
    void show_to_peers(int peer, const std::string& id, const glm::vec3& origin, const glm::vec3& at);
    void strike_creatures(const SpellJob& job, double damage, double radius);
    void strike_raids(const SpellJob& job, double damage, double radius);
    void serve_flasks();
};
