// QNV30Quests — the city step quests and the liner's surprise chests: their tables and the rules that solo
// play and the server's "v30_quest" and "v30_surprise" kinds both apply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/quests/v29_quests.h"

class QNUI;
class QNWorld;

namespace QNV30Quests {

inline constexpr std::string_view OCEANIC = "v30_ocean_legendary";
inline constexpr int64_t VERSION = 30;
inline constexpr double REACH_M = 4.3;
// The chests are opened from within this distance, in this era only.
inline constexpr double CHEST_REACH_M = 3.3;
inline constexpr int64_t SURPRISE_ERA = 5;

const std::vector<QNV29Quests::Quest>& quests();

struct Surprise {
    std::string id;
    glm::dvec3 chest;
    std::string title;
    int64_t coins = 0;
    int64_t ammo = 0;
    int64_t metal = 0;
    int64_t crystal = 0;
};
const std::vector<Surprise>& surprises();
const Surprise* find_surprise(std::string_view id);
// Whether the record lists surprise id as opened.
bool opened(const engine::Variant& s, std::string_view id);

// The tracked city quest's next point and objective line (the HUD and the waypoint take them before the castle
// family's).
std::optional<glm::dvec3> target(const engine::Variant& s);
std::string line(const engine::Variant& s);

std::string apply(engine::Variant& s, const std::string& id, int64_t step, const glm::dvec3& p,
                  const QNV29Quests::Where& where = {});
// Opens surprise id for a player at p, once per record: "" or the refusal, which leaves s as it was.
std::string surprise_apply(engine::Variant& s, const std::string& id, const glm::dvec3& p);

// ---- The client (v30_quests_client.cpp), reading QNV29Quests::state() ----
std::optional<glm::vec3> current_target();
std::string description();
void advance(const std::string& id, int64_t step);
void track(const std::string& id);
void menu(const std::string& id, int64_t at = -1);
// The guide figure and the objective rings of quest id, each with its interaction entry.
void markers(QNWorld& w, const std::string& id);
// The modal of the city quests of the solo state's era.
void directory(QNUI& u);
// The chest modal: opened once, online through the "v30_surprise" request.
void surprise_menu(const std::string& id);

} // namespace QNV30Quests
