// Stand-in: V49Battle — the battle arena's request sender, which only records the requests and the menus opened,
// its spawn points, the battle map's pose rule, which takes every pose, the deferred-profile set and the
// detaches it is asked for.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"

class V49Battle : public engine::Node {
    BEHAVIOUR_CLASS(V49Battle, engine::Node)
    // Server: accounts a test marks as playing in the battle arena.
    std::set<std::string> playing_accounts;
    bool playing(const std::string& account_id) const { return playing_accounts.contains(account_id); }

    // Server: peers whose profile waits for their account's durable commit.
    std::set<int> combat_profiles;
    // Client: the battle view shows a match, and the detaches asked for (true: the pending transfer dropped too).
    bool view_active = false;
    std::vector<bool> detaches;
    void client_detached(bool drop_transfer) { detaches.push_back(drop_transfer); }

    std::vector<std::string> sent;
    bool request(const std::string& kind, const engine::Variant& = engine::Variant::object()) {
        sent.push_back(kind);
        return true;
    }
    // The eras whose portal menu was opened.
    std::vector<int64_t> menus;
    void menu(int64_t era) { menus.push_back(era); }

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

    // A login: a finished match is never reported yet; the peers resumed and detached, in order.
    bool finished(const engine::Variant& /*account*/) const { return false; }
    void detach_account(engine::Variant& /*account*/, int /*peer*/) {}
    std::vector<int> resumed;
    std::vector<int> detached;
    void resume(int peer) { resumed.push_back(peer); }
    void detach_members(int peer) { detached.push_back(peer); }
};
