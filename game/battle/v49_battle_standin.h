// Stand-in: V49Battle — the battle arena's request sender, which only records the requests and the menus opened,
// whether a peer is in a match, its spawn points, the battle map's pose rule, which takes every pose, the
// deferred-profile set and the detaches it is asked for; a fighter's active weapon, its combat saves and profiles
// and the spell pulses handed over are recorded. V60Arena: whether a peer's battle match is active.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"
#include "game/creatures/v22_spell_job.h"

class V49Battle : public engine::Node {
    BEHAVIOUR_CLASS(V49Battle, engine::Node)
    // Peers fighting in a battle-arena match, as a test lists them.
    std::set<int> fighting;
    bool playing(int peer) const { return fighting.contains(peer); }

    // Server: peers whose profile waits for their account's durable commit.
    std::set<int> combat_profiles;
    // Client: the battle view shows a match, and the detaches asked for (true: the pending transfer dropped too).
    bool view_active = false;
    // Client: the battle-arena view as a test sets it ({} until then); its "arena" entry holds a match's board.
    engine::Variant view = engine::Variant::object();
    std::vector<bool> detaches;
    void client_detached(bool drop_transfer) { standin_record(detaches, drop_transfer); }

    std::vector<std::string> sent;
    bool request(const std::string& kind, const engine::Variant& = engine::Variant::object()) {
        standin_record(sent, kind);
        return true;
    }
    // The eras whose portal menu was opened.
    std::vector<int64_t> menus;
    void menu(int64_t era) { standin_record(menus, era); }

    // Server: whether a pose a peer on the battle map pushed is acceptable: all are, but those of the peers a
    // test lists.
    std::set<int> refused_poses;
    bool valid_pose(int peer, const glm::dvec3& /*position*/) const { return !refused_poses.contains(peer); }

    // The arena spawn point of a slot (slot modulo 10, never negative), from the arena layout's ten points.
    static glm::vec3 spawn(int64_t slot) {
        static constexpr std::array<glm::vec3, 10> SPAWNS{{{-24, 0.32f, -24},
                                                           {24, 0.32f, -24},
                                                           {-24, 0.32f, 2},
                                                           {24, 0.32f, 2},
                                                           {-6, 0.32f, -25},
                                                           {6, 0.32f, -25},
                                                           {-8, 0.32f, 7},
                                                           {8, 0.32f, 7},
                                                           {-24, 0.32f, -11},
                                                           {24, 0.32f, -11}}};
        return SPAWNS[static_cast<size_t>(((slot % 10) + 10) % 10)];
    }

    // The peers resumed and detached, in order.
    // A match counts as finished once its state says so; a detach empties the state.
    bool finished(const engine::Variant& account) const {
        return engine::bool_field(engine::field(account, "v49_battle"), "finished");
    }
    void detach_account(engine::Variant& account, int /*peer*/) { account["v49_battle"] = engine::Variant::object(); }
    // Server: the live matches by id, as a test sets them; an account's match exists while it is listed.
    engine::Variant matches = engine::Variant::object();
    bool match_exists(const engine::Variant& account) const {
        return engine::has_field(matches, engine::text_field(engine::field(account, "v49_battle"), "match"));
    }
    std::vector<int> resumed;
    std::vector<int> detached;
    void resume(int peer) { standin_record(resumed, peer); }
    void detach_members(int peer) { standin_record(detached, peer); }

    // Server: a fighter's active weapon as a test lays it ("" when none).
    std::map<int, std::string> weapons;
    std::string active_weapon(int peer) const {
        const auto found = weapons.find(peer);
        return found != weapons.end() ? found->second : "";
    }
    // Server: the combat saves asked for (each succeeds unless a test says not) and the combat profiles sent.
    std::vector<int> combat_saves;
    bool combat_save_ok = true;
    bool combat_save(int peer) {
        standin_record(combat_saves, peer);
        return combat_save_ok;
    }
    std::vector<int> combat_profiles_sent;
    void combat_profile(int peer) { standin_record(combat_profiles_sent, peer); }
    StandinHandoffs spells;
    bool spell(int peer, const SpellJob& job, double damage, double radius) {
        return spells.take({{"peer", peer}, {"id", job.id}, {"damage", damage}, {"radius", radius}}).empty();
    }

    // Server: an account holds a battle-arena state while `v49_battle` is not empty.
    static bool has_state(const engine::Variant& a) {
        const engine::Variant& state = engine::field(a, "v49_battle");
        return !state.is_null() && !state.empty();
    }
};

class V60Arena : public engine::Node {
    BEHAVIOUR_CLASS(V60Arena, engine::Node)
    // Peers whose battle match is in its fighting phase, as a test lists them.
    std::set<int> active_peers;
    bool active(int peer) const { return active_peers.contains(peer); }
};
