// QNV29Quests — the castle, air and museum step quests: their table, progress and the step rule that solo play
// and the server's "v29_quest" kind both apply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/quests/v32_quest_objects.h"

class QNWorld;

namespace QNV29Quests {

struct Step {
    std::string text;
    glm::dvec3 point;
};
// What a quest pays at its closing step; the castle's piece goes into the owned gear.
struct Reward {
    int64_t coins = 0;
    int64_t ammo = 0;
    int64_t crystal = 0;
    std::string weapon{};
    std::string gear{};
};
// A step quest: the guide accepts and pays; its last step is done back at the guide.
struct Quest {
    std::string id;
    int64_t era = 0;
    std::string title;
    glm::dvec3 guide;
    std::vector<Step> steps;
    Reward reward;
};

inline constexpr glm::dvec3 AIR{-224.0, 1.52, -208.0};
inline constexpr std::string_view AUTOMATIC = "v29_aeronaut_legendary";
inline constexpr int64_t VERSION = 29;
// How far from a step's point the player may stand.
inline constexpr double REACH_M = 4.5;

const std::vector<Quest>& quests();
const Quest* find(const std::vector<Quest>& table, std::string_view id);

// Where the step is checked and whose gear keys the record uses.
struct Where {
    QNV32QuestObjects::Check check;
    bool solo = false;
};

// Progress in `flags`: 0 not accepted, 1..n the next step, n + 1 paid. Read within 0..n + 1.
int64_t progress(const engine::Variant& s, const Quest& quest, std::string_view prefix);
// The guide for step <= 0, else the step's point, the last one for a step beyond it.
glm::dvec3 point(const Quest& quest, int64_t step);

// What differs between the step-quest families: key version, flag prefix, reach and refusal texts.
struct Family {
    int64_t version;
    std::string_view prefix;
    double reach_m;
    std::string_view unknown;
    std::string_view out_of_order;
    std::string_view too_far;
};
// The step rule both families share; the closing reward is paid by pay.
std::string apply_step(engine::Variant& s, const Family& family, const std::vector<Quest>& table, const std::string& id,
                       int64_t step, const glm::dvec3& p, const Where& where);

// The tracked quest of a family in a record (`flags`[prefix + "tracking"]): the point of its next step, none
// for an unknown id, another era or a finished quest; and its objective line, "" without a target.
std::optional<glm::dvec3> family_target(const engine::Variant& s, std::string_view prefix,
                                        const std::vector<Quest>& table);
std::string family_line(const engine::Variant& s, std::string_view prefix, const std::vector<Quest>& table);
std::optional<glm::dvec3> target(const engine::Variant& s);
std::string line(const engine::Variant& s);

// Applies step of quest id for a player at p to the solo state or an account: "" or the refusal, which
// leaves s as it was.
std::string apply(engine::Variant& s, const std::string& id, int64_t step, const glm::dvec3& p,
                  const Where& where = {});

// ---- The client (v29_quests_client.cpp) ----
// The record the menus, the HUD and tracking read: the online profile while connected with one ready, else the
// solo state.
const engine::Variant& state();
// The tracked quest's next point and HUD line in that record.
std::optional<glm::vec3> current_target();
std::string description();
// A menu button's action: online the "v29_quest" request; solo the rule on the solo state, then a notice.
void advance(const std::string& id, int64_t step);
// Makes quest id the tracked one (online only in the local profile copy: the server tracks at every step).
void track(const std::string& id);
// The quest modal from a marker of step at (-1: the guide).
void menu(const std::string& id, int64_t at = -1);
// The guide post and the objective posts of quest id, each with its interaction entry.
void markers(QNWorld& w, const std::string& id);

} // namespace QNV29Quests
