// Stand-in: V44Rooms — the room service: records the connect actions it is asked for, and
// keeps the rooms table the world ledger stores and restores; the attacks and spells of room runs are recorded.
#pragma once

#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/variant.h"
#include "game/core/handoffs_standin.h"

class V44Rooms : public engine::Node {
    BEHAVIOUR_CLASS(V44Rooms, engine::Node)
    // Server: the rooms rebound after a restore, and the accounts committed after a room request, counted/kept.
    int rebinds = 0;
    void rebind() { ++rebinds; }
    // Server: the account ids that left their room, in order; each leaves the members of the room it names.
    std::vector<std::string> left;
    void leave(engine::Variant& account, const std::string& account_id) {
        standin_record(left, account_id);
        engine::Variant& room = rooms[engine::text_field(account, "v44_room_code")];
        if (room.is_object() && room["members"].is_array()) {
            engine::Variant kept = engine::Variant::array();
            for (const engine::Variant& member : room["members"]) {
                if (!(member.is_string() && member.get<std::string>() == account_id)) {
                    kept.push_back(member);
                }
            }
            room["members"] = kept;
        }
    }
    std::vector<std::string> commits;
    void commit(const std::string& account_id) { standin_record(commits, account_id); }
    // The member account ids of every room of a rooms table that holds the account ({code: {members: [...]}}).
    static std::vector<std::string> room_members(const engine::Variant& table, const std::string& account_id) {
        std::vector<std::string> out;
        if (!table.is_object()) {
            return out;
        }
        for (const auto& [code, room] : table.items()) {
            const engine::Variant& members = engine::field(room, "members");
            bool holds = false;
            for (size_t i = 0; members.is_array() && i < members.size(); ++i) {
                holds = holds || (members[i].is_string() && members[i].get<std::string>() == account_id);
            }
            for (size_t i = 0; holds && i < members.size(); ++i) {
                if (members[i].is_string()) {
                    out.push_back(members[i].get<std::string>());
                }
            }
        }
        return out;
    }

    // The public view of an account's room: none yet. Client: the room view a profile brought.
    engine::Variant public_room(const std::string& /*account_id*/) const { return engine::Variant::object(); }
    engine::Variant view = engine::Variant::object();

    struct Action {
        std::string action;
        engine::Variant data;
        int era = 0;
    };
    std::vector<Action> actions;
    engine::Variant rooms = engine::Variant::object();
    void connect_action(const std::string& action, const engine::Variant& data, int era) {
        standin_record(actions, {action, data, era});
    }

    // A login: the account ids the room service was told of, in order.
    std::vector<std::string> authenticated;
    void authenticate(engine::Variant& /*account*/, const std::string& account_id, const engine::Variant& /*solo*/) {
        standin_record(authenticated, account_id);
    }

    // Server: the request kinds handed over.
    StandinHandoffs handoffs;
    std::string mutate(int peer, engine::Variant& /*account*/, const std::string& kind, const engine::Variant& data) {
        return handoffs.take({{"op", "mutate"}, {"peer", peer}, {"kind", kind}, {"data", data}});
    }
    // Server: the attacks and spell pulses of the runs that belong to a room, handed over; a spell counts as a hit.
    void attack(int peer, const std::string& weapon, const glm::vec3& aim) {
        handoffs.take({{"op", "attack"},
                       {"peer", peer},
                       {"weapon", weapon},
                       {"aim", engine::Variant::array({aim.x, aim.y, aim.z})}});
    }
    bool spell(int peer, const std::string& id, double damage, double radius) {
        handoffs.take({{"op", "spell"}, {"peer", peer}, {"id", id}, {"damage", damage}, {"radius", radius}});
        return true;
    }
};
