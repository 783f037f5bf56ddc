// step_quests_client — the client half both step-quest families share: the record the menus and the HUD read,
// the quest modal, tracking and the menu buttons' action (a request online, the rule itself in solo play).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/variant.h"
#include "game/quests/v29_quests.h"

namespace engine {
class Node3D;
} // namespace engine

class Game;
class QNUI;
class QNWorld;

namespace step_quests_client {

// What the families' client sides differ in.
struct Family {
    // The flag prefix ("v29_"), the request kind and modal key ("v29_quest").
    std::string_view prefix;
    std::string_view kind;
    const std::vector<QNV29Quests::Quest>& (*table)();
    std::string (*apply)(engine::Variant& s, const std::string& id, int64_t step, const glm::dvec3& p,
                         const QNV29Quests::Where& where);
    std::string (*subtitle)(const QNV29Quests::Quest& quest);
    // The notice of a solo step that finished the quest.
    std::string (*finished_notice)(const QNV29Quests::Quest& quest);
    int step_font;
    std::string_view finished_line;
    std::string_view follow;
    // Whether a marker of another step shows the current objective above the follow button.
    bool objective_line;
};

// The online profile while connected with one ready, else the solo state; an empty record without a game.
const engine::Variant& state();
engine::Variant& changeable_state();

// The running game's interface and world root, or null.
QNUI* interface();
QNWorld* world();

// The local player's position, when there is a player in the world.
std::optional<glm::dvec3> player_position();
// Connected online with a ledger to send requests through.
bool online();

// A marker node name + id + "_" + i at the quest's point i (0: the guide) in the zone, listed as an interaction
// entry of type kind (step -1 for the guide); null without a zone. text is the guide's title or the step's text.
engine::Node3D* marker(QNWorld& w, std::string_view name, std::string_view kind, const QNV29Quests::Quest& quest,
                       size_t i, std::string& text);
// The marker's label: its text at height, that font size, seen up to range metres.
void marker_label(engine::Node3D& node, const std::string& text, float height, int font_size, float range);

void advance(const Family& family, const std::string& id, int64_t step);
void track(const Family& family, const std::string& id);
void menu(const Family& family, const std::string& id, int64_t at);

} // namespace step_quests_client
