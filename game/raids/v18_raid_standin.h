// Stand-in: V18Raid — the raid sites, as far as the interact action and the spell jobs ask: the rules panels asked
// for are only recorded; so are the online attacks sent, the action bits the server hands it, the peers' combat
// rows, the states sent and the finishes. Its site ids are the real ones; each site's era, boss home and insiders are
// whatever a test lays.
#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class V18Raid : public engine::Node {
    BEHAVIOUR_CLASS(V18Raid, engine::Node)

    std::vector<std::string> rules_shown;
    void show_rules(const std::string& raid) { standin_record(rules_shown, raid); }

    // Online attacks sent to the server's router: weapon id and aim point.
    struct Attack {
        std::string weapon;
        glm::vec3 aim{0.0f};
    };
    std::vector<Attack> attacks;
    void request_attack(const std::string& id, const glm::vec3& aim) { standin_record(attacks, {id, aim}); }

    // Server: each peer's last action bits, until the peer leaves; the first bits open the peer's combat row
    // with full stamina.
    std::map<int, int> actions;
    void accept_action(int peer, int bits) {
        actions[peer] = bits;
        combat.try_emplace(peer, engine::Variant{{"stamina", 100.0}});
    }
    void forget(int peer) {
        actions.erase(peer);
        combat.erase(peer);
    }

    // Server: each peer's raid combat row, dropped when the peer leaves.
    std::map<int, engine::Variant> combat;

    // A login: the peers sent the raid state, in order.
    std::vector<int> states_sent;
    void send_state(int peer) { standin_record(states_sent, peer); }

    // The raid site ids offered, in the fixed order every raid walk takes them.
    static constexpr std::array<std::string_view, 18> SELECTED{"karnak",
                                                               "dracula",
                                                               "bastion",
                                                               "storm",
                                                               "obby",
                                                               "sky_hades",
                                                               "sky_poseidon",
                                                               "sky_zeus",
                                                               "iron_foreman",
                                                               "steam_captain",
                                                               "tesla",
                                                               "escape",
                                                               "industrial_smuggler",
                                                               "present_infiltrator",
                                                               "school",
                                                               "v31_ancient_arena",
                                                               "v31_industrial_arena",
                                                               "v31_present_arena"};
    // Server: a site's record {"title", "era"} and its boss's home; era 0 at the origin unless a test lays one.
    std::map<std::string, engine::Variant> sites;
    std::map<std::string, glm::dvec3> homes;
    engine::Variant site(const std::string& id) const {
        const auto found = sites.find(id);
        return found != sites.end() ? found->second : engine::Variant{{"title", id}, {"era", 0}};
    }
    glm::dvec3 boss_home(const std::string& id) const {
        const auto found = homes.find(id);
        return found != homes.end() ? found->second : glm::dvec3(0.0);
    }
    // Server: how often the raid table was prepared.
    int ensured = 0;
    void ensure() { ++ensured; }
    // Server: the peers inside each raid's encounter ("peer:raid"), as a test lists them.
    std::set<std::string> insiders;
    bool inside(int peer, const std::string& id) const { return insiders.contains(std::to_string(peer) + ":" + id); }
    // Server: the defeated raids finished, in order, and whether their commit succeeds.
    std::vector<std::string> finished;
    bool finish_ok = true;
    bool finish(const std::string& id) {
        standin_record(finished, id);
        return finish_ok;
    }

    // Server: the raid contracts handed over.
    StandinHandoffs handoffs;
    std::string contract_accept(engine::Variant& /*account*/, const std::string& id) {
        return handoffs.take({{"op", "contract_accept"}, {"id", id}});
    }
};
