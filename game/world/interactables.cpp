// QNWorld — the interactables: the resource, station and rift builders, the nearest search, the guards of the
// interact action and the dispatch table.
#include "game/world/interactables.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include <glm/geometric.hpp>

#include "engine/core/hash.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/arena/v11_arena_standin.h"
#include "game/battle/v49_battle_standin.h"
#include "game/colosseum/v83_colosseum_view_standin.h"
#include "game/colosseum/v83_siege_standin.h"
#include "game/colosseum/v83_siege_ui_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/courses/v51_activities_standin.h"
#include "game/creatures/magic_world.h"
#include "game/creatures/v35_population.h"
#include "game/creatures/v50_companions.h"
#include "game/districts/ancient_quest_standin.h"
#include "game/districts/present_quest_standin.h"
#include "game/districts/temples_standin.h"
#include "game/districts/v16_modern_standin.h"
#include "game/districts/v25_industrial.h"
#include "game/districts/v26_london_standin.h"
#include "game/districts/v28_industrial_standin.h"
#include "game/districts/v29_content.h"
#include "game/districts/v29_tesla_standin.h"
#include "game/districts/v30_city_standin.h"
#include "game/districts/v33_content_standin.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/items/economy.h"
#include "game/items/v151_progress.h"
#include "game/items/v38_hud.h"
#include "game/online/v18_online_ui_standin.h"
#include "game/online/v35_ui_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v37_hud_standin.h"
#include "game/online/v44_online_ui_standin.h"
#include "game/online/v44_solo_standin.h"
#include "game/player/player.h"
#include "game/player/v16_ladders.h"
#include "game/quests/adventure.h"
#include "game/quests/expansion.h"
#include "game/quests/v15_quests.h"
#include "game/quests/v18_content.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects.h"
#include "game/quests/v34_progress.h"
#include "game/quests/v37_future.h"
#include "game/quests/v43_mission.h"
#include "game/quests/v8_ui.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v24_return_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/scenery/detail.h"
#include "game/scenery/v101_world.h"
#include "game/scenery/v11_caves.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_hud.h"
#include "game/ui/ui.h"
#include "game/vehicles/v26_mounts.h"
#include "game/vehicles/v33_lift.h"
#include "game/vehicles/v33_present.h"
#include "game/world/furnishing.h"
#include "game/world/population_visual.h"
#include "game/world/rift.h"

using engine::Color;
using engine::Variant;

namespace {

// Charges and amounts a builder or a save may give, whatever they hold.
constexpr int64_t MAX_CHARGES = 1000;
constexpr float DEPLETED_SCALE = 0.2f;
constexpr int LABEL_SIZE = 25;

using game_context::game_of;
using game_context::online;
// Null when there is no game or its interface is not a QNUI, so each caller has to test the result
// before opening a screen.
QNUI* ui_of(const QNWorld& world) {
    const Game* game = game_of(world);
    return game != nullptr ? dynamic_cast<QNUI*>(game->ui.get()) : nullptr;
}
template <typename T> T* controller(const engine::NodeRef<engine::Node>& node) {
    // The cast yields null both for an empty reference and for a node of another type, so one test
    // at the caller covers both cases.
    return dynamic_cast<T*>(node.get());
}

void say(const QNWorld& world, const std::string& text, const std::string& color = "83e4d8") {
    if (Game* game = game_of(world)) {
        game->say(text, color);
    }
}

uint32_t seed_of(const std::string& id) {
    // The seed depends on the id alone, so a resource gets the same tree shape each time its zone
    // is built.
    return engine::djb2(id);
}

engine::Label3D* resource_label(engine::Node3D* node) {
    return node != nullptr ? dynamic_cast<engine::Label3D*>(node->find_child(interactables::RESOURCE_LABEL, false))
                           : nullptr;
}

// A gathered-out resource shrinks and hides its label.
void show_depleted(engine::Node3D* node) {
    // The node is shrunk, not removed: its entry stays in the interactables and find_nearest
    // passes over it while "left" is 0.
    node->set_scale(glm::vec3(DEPLETED_SCALE));
    if (auto* label = resource_label(node)) {
        label->hide();
    }
}

void rocks(engine::Node3D* node, const std::string& item) {
    // Metal has no case of its own and takes the last colour. The tint and tile below split
    // differently: only stone uses tile 2, only gold ore is tinted.
    const Color color = Color::hex(item == "gold_ore" ? "e5b945" : item == "stone" ? "84918f" : "75c0c5");
    const Color tint = item == "gold_ore" ? Color::hex("edb947") : Color::white();
    const int tile = item == "stone" ? 2 : 7;
    for (int i = 0; i < 3; ++i) {
        // The three rocks stand at x -0.5, 0 and 0.5 and rise from 0.65 to 0.89; i % 2 pushes only
        // the middle one 0.15 along z, so they do not form a straight row.
        const glm::vec3 at{static_cast<float>(i - 1) * 0.5f, 0.65f + 0.12f * static_cast<float>(i),
                           0.15f * static_cast<float>(i % 2)};
        auto* rock = QNVisual::mesh(node, "rock", at, {1.2f, 1.4f, 1.3f}, color);
        // Turns of 0, 1.5 and 3 radians show different sides of the same mesh, so the three copies
        // look less alike.
        rock->set_rotation({0.0f, 1.5f * static_cast<float>(i), 0.0f});
        QNMaterials::apply(rock, tile, tint, 0.9f);
    }
}

void crystals(engine::Node3D* node) {
    for (int i = 0; i < 5; ++i) {
        const float fi = static_cast<float>(i);
        // A step of 2.4 radians, about 137 degrees, spreads the cones around the centre without
        // two of them lining up. Their heights grow from 1.0 to 1.48.
        auto* cone = QNVisual::mesh(node, "cone", {0.45f * std::sin(2.4f * fi), 0.55f, 0.4f * std::cos(2.4f * fi)},
                                    {0.42f, 1.0f + 0.12f * fi, 0.4f}, Color::hex("5edbe9"), 0.25f);
        // The sine keeps the lean within 0.25 radians, about 14 degrees, to either side.
        cone->set_rotation({0.0f, 0.0f, 0.25f * std::sin(fi)});
    }
}

void plant(engine::Node3D* node, const std::string& item) {
    std::vector<engine::Transform3D> leaves;
    for (int i = 0; i < 8; ++i) {
        const float fi = static_cast<float>(i);
        // i % 3 cycles the tip height through 0.38, 0.54 and 0.70, so neighbouring stems end at
        // different levels.
        const glm::vec3 tip{0.36f * std::sin(2.4f * fi), 0.38f + 0.16f * static_cast<float>(i % 3),
                            0.36f * std::cos(2.4f * fi)};
        QNVisual::segment(node, {0.0f, 0.04f, 0.0f}, tip, 0.035f, Color::hex("6b7841"));
        for (const float side : {-0.6f, 0.6f}) {
            // Each stem adds two cards turned 0.6 radians to either side of its direction. The 16
            // cards are only collected here and become foliage in the single call after the loop.
            leaves.push_back(QNDetail::card(tip, {-0.25f, 2.4f * fi + side, 0.0f}, {0.85f, 1.0f, 0.8f}));
        }
        if (item == "food") {
            QNVisual::ball(node, tip - glm::vec3(0.0f, 0.08f, 0.0f), glm::vec3(0.12f), Color::hex("cf4433"));
        }
    }
    QNDetail::foliage(node, leaves);
}

engine::Node3D* new_entry_node(QNWorld& world, const std::string& name, const glm::vec3& pos) {
    // The zone is used without a test, so callers must have checked it. Being a child of the zone,
    // the node also shares the zone's lifetime.
    auto* node = world.zone->add_new<engine::Node3D>(name);
    node->set_position(pos);
    return node;
}

// ---------------------------------------------------------------------------------------------------------
// Handlers of this subsystem

void gather(QNWorld& world, NodeEntry& entry) {
    Game* game = game_of(world);
    const std::string id = engine::text_field(entry.data, "id");
    if (game == nullptr) {
        return;
    }
    // Online the press only sends a request to the ledger. The entry, the saved state and the
    // inventory are left untouched here, so no charge is taken and no item is added locally.
    if (online(world)) {
        if (auto* ledger = engine::find<Ledger>(world)) {
            ledger->request("gather", Variant{{"id", id}});
        }
        return;
    }
    const int64_t left = engine::int_field(entry.data, "left");
    if (left <= 0) {
        return; // pressed again before the search saw it run out
    }
    // The entry and the "depleted" record must fall together: the search reads the entry, while
    // resource() reads the record when it builds the node again. A change to one alone would bring
    // back spent charges.
    entry.data["left"] = left - 1;
    records::object_at(game->state, "depleted")[id] = left - 1;
    // Only the last charge sets a regrow time. With 3 charges the presses leave 2, 1 and 0, and
    // the third one writes world_time + REGROW_SECONDS under the id.
    if (left - 1 <= 0) {
        records::object_at(game->state, "regen")[id] =
            engine::float_field(game->state, "world_time") + QNWorld::REGROW_SECONDS;
    }
    // Adding the item may run code that changes the zone's lists, and with them the entry: take what is
    // needed from it first.
    const std::string item = engine::text_field(entry.data, "item");
    const int64_t amount = engine::int_field(entry.data, "amount");
    // A reference is kept in place of a raw pointer because add_item may also free the node; the
    // test on node.get() below then skips the text and the shrinking.
    const engine::NodeRef<engine::Node3D> node = entry.node;
    game->add_item(item, amount);
    game->sound("Gather");
    if (engine::Node3D* body = node.get()) {
        world.floating_text(body->global_position() + glm::vec3(0.0f, 2.0f, 0.0f),
                            "+" + std::to_string(amount) + " " + game->item_name(item));
        // This uses the local count taken before add_item, since the entry may no longer be there
        // to ask.
        if (left - 1 <= 0) {
            show_depleted(body);
        }
    }
    // Kept by the next save of the game, as a picked-up drop is: a save per press would hold the frame.
}

void cross_rift(QNWorld& world, NodeEntry& entry) {
    if (Game* game = game_of(world)) {
        game->travel(static_cast<int>(engine::int_field(entry.data, "dest")));
    }
}

void open_chest(QNWorld& world, NodeEntry& entry) {
    const std::string id = engine::text_field(entry.data, "id");
    // The same chest id opens the online storage or the local storage screen; the local branch
    // does nothing without an interface.
    if (online(world)) {
        QNV18OnlineUI::storage(id);
    } else if (QNUI* ui = ui_of(world)) {
        ui->show_storage(id);
    }
}

void rest(QNWorld& world, NodeEntry& /*entry*/) {
    Game* game = game_of(world);
    if (game == nullptr) {
        return;
    }
    // Health lives in the game state but stamina on the player's body, so health is restored even
    // when there is no body.
    game->state["hp"] = game->max_hp();
    if (QNPlayer* body = world.player.get()) {
        body->stamina = game->max_stamina();
    }
    auto* adventure = controller<QNAdventure>(world.adventure);
    // A checkpoint needs both the adventure controller and a body to take the position from.
    // Without either, the rest still heals and saves.
    if (const QNPlayer* body = world.player.get(); adventure != nullptr && body != nullptr) {
        adventure->checkpoint(body->global_position());
    }
    // The save comes after health has been written to the state, so that it holds the restored
    // value; changed is emitted last, when everything is settled.
    game->save_game(false);
    game->say("Odihnă completă • checkpoint stabilit la acest pat.");
    game->changed.emit();
}

void open_loot(QNWorld& world, NodeEntry& entry) {
    if (QNUI* ui = ui_of(world)) {
        ui->show_loot(engine::text_field(entry.data, "id"));
    }
}

void cave_exit(QNWorld& world, NodeEntry& entry) {
    QNPlayer* player = world.player.get();
    if (player == nullptr) {
        return;
    }
    // The player's current position is the fallback, so an entry without a usable "to" leaves the
    // player in place.
    player->set_global_position(engine::to_vec3(engine::field(entry.data, "to"), player->global_position()));
    // Without this the speed from before the move, such as a fall, would carry on at the
    // destination.
    player->velocity = glm::vec3(0.0f);
    // The position is read again after the move, so the burst appears where the player arrives.
    world.burst(player->global_position() + glm::vec3(0.0f, 1.0f, 0.0f), Color::hex("ba9ff1"), 8);
    if (Game* game = game_of(world)) {
        game->sound("RiftCross");
    }
}

void mana_spring(QNWorld& world, NodeEntry& /*entry*/) {
    say(world, "Izvor astral • mana se reface cât rămâi aproape.", "cda4ff");
}

// ---------------------------------------------------------------------------------------------------------
// The story and the interface

void talk_to_mara(QNWorld& world, NodeEntry& /*entry*/) {
    Game* game = game_of(world);
    QNUI* ui = ui_of(world);
    if (game == nullptr) {
        return;
    }
    // The stage is read once, before any reward is given, so a stage change made by reward_quest
    // cannot lead into a second dialogue in the same press.
    const int64_t stage = engine::int_field(game->state, "stage");
    if (stage == 5) {
        game->say("Mara: Ajutor! Apără satul!");
        return;
    }
    if (stage == 6) {
        // The reward does not depend on the interface: without a QNUI it is still given and only
        // the dialogue is left out.
        game->reward_quest();
        if (ui != nullptr) {
            ui->dialogue("Mara", "Ai salvat Rovuvariv! Aceste creaturi nu aparțin epocii noastre.\n\nIa recompensa. "
                                 "Falia din peștera de la răsărit duce spre o lumină rece... și sunete de metal.");
        }
        return;
    }
    if (ui != nullptr) {
        ui->dialogue("Mara", "Dealurile îți par cunoscute? Este același Pământ, într-o altă epocă.\n\nCaută academia "
                             "și atelierul pentru aptitudini și echipament.");
    }
}

template <void (QNUI::*Screen)()> void open_screen(QNWorld& world, NodeEntry& /*entry*/) {
    // The screen is a template argument, so each instantiation is a plain function with the
    // handler signature and can stand directly in the dispatch table.
    if (QNUI* ui = ui_of(world)) {
        (ui->*Screen)();
    }
}

void use_terminal(QNWorld& world, NodeEntry& /*entry*/) {
    if (Game* game = game_of(world)) {
        game->terminal();
    }
}

void talk_to_local(QNWorld& world, NodeEntry& entry) {
    if (QNUI* ui = ui_of(world)) {
        ui->dialogue(engine::text_field(entry.data, "title"), engine::text_field(entry.data, "dialogue"));
    }
}

void academy_quest(QNWorld& world, NodeEntry& entry) {
    if (QNUI* ui = ui_of(world)) {
        ui->show_v7_quest(static_cast<int>(engine::int_field(entry.data, "quest_index")));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Other subsystems

void board_vehicle(QNWorld& world, NodeEntry& entry, bool passenger) {
    if (auto* vehicles = controller<QNV33Present>(world.v33_present)) {
        // The driver's and the passenger's entries share this path; the table's lambdas fix the
        // flag, false for "v33_vehicle" and true for "v48_passenger".
        vehicles->mount(engine::text_field(entry.data, "id"), passenger);
    }
}

void mount_horse(QNWorld& world, NodeEntry& entry) {
    if (auto* mounts = controller<QNV26Mounts>(world.v26_mounts)) {
        mounts->mount(engine::text_field(entry.data, "id"));
    }
}

void coop_rift(QNWorld& world, NodeEntry& /*entry*/) {
    if (auto* coop = engine::find<V36Coop>(world)) {
        coop->request("event_join");
    }
}

void join_arena(QNWorld& world, const std::string& kind) {
    if (auto* arena = engine::find<V10Arena>(world)) {
        // An empty kind selects the overload without an argument, as the "v10_arena" entry does;
        // "v11_arena" passes "red".
        kind.empty() ? arena->request_join() : arena->request_join(kind);
    }
}

void leave_battle(QNWorld& world, NodeEntry& /*entry*/) {
    if (auto* battle = engine::find<V49Battle>(world)) {
        battle->request("leave");
    }
}

void leave_siege(QNWorld& world, NodeEntry& /*entry*/) {
    if (auto* siege = engine::find<V83Siege>(world)) {
        siege->request("leave");
    }
}

// The entry's fields as its owner takes them.
std::string id_of(const NodeEntry& e) {
    return engine::text_field(e.data, "id");
}
int64_t number_of(const NodeEntry& e, const char* key, int64_t fallback = 0) {
    // The fallback lets a caller tell a missing number from a real 0: the quest steps and the seal
    // index pass -1, while eras and shops accept 0.
    return engine::int_field(e.data, key, fallback);
}

// A controller of the world root found by its field, asked only while it is there.
template <typename T, engine::NodeRef<engine::Node> QNWorld::*Field, typename F> void ask(QNWorld& world, F&& f) {
    // The field is a template argument, so the reference is read at the moment of use. An absent
    // controller, or one of another type, makes the action do nothing, without a message.
    if (auto* owner = controller<T>(world.*Field)) {
        f(*owner);
    }
}
template <typename T, typename F> void ask_service(QNWorld& world, F&& f) {
    if (auto* owner = engine::find<T>(world)) {
        f(*owner);
    }
}

void activate_seal(QNWorld& world, NodeEntry& entry) {
    Game* game = game_of(world);
    // A missing index is passed as -1, not as 0, which could name a real seal. When seal() answers
    // false the handler ends here, with neither a restore nor a message.
    if (game == nullptr || !QNV18Content::seal(*game, number_of(entry, "index", -1))) {
        return;
    }
    ask<QNV18Content, &QNWorld::v18_content>(world, [](QNV18Content& content) { content.restore(); });
    // The count is asked for only after the seal has been accepted, so the message includes the
    // one just activated.
    say(world, "Sigiliu activat • " + std::to_string(QNV18Content::seals(*game)) + " / 3");
}

// The entry's "lift" names the lift node in the zone.
void start_lift(QNWorld& world, NodeEntry& entry) {
    const std::string name = engine::text_field(entry.data, "lift");
    // An empty name is never searched for, and the null it yields goes through the cast below
    // unchanged, so a missing zone, name or lift all end in no action.
    engine::Node* node = world.zone != nullptr && !name.empty() ? world.zone->find_child(name) : nullptr;
    if (auto* lift = dynamic_cast<QNV33Lift*>(node)) {
        lift->start(engine::to_bool(engine::field(entry.data, "up")));
    }
}

template <void (*Open)(QNUI&)> void on_ui(QNWorld& world) {
    if (QNUI* ui = ui_of(world)) {
        Open(*ui);
    }
}

// ---------------------------------------------------------------------------------------------------------
// The guards of the action, in order; each answers true when it ends the action.

bool coop_holds(QNWorld& world) {
    auto* coop = engine::find<V36Coop>(world);
    if (coop == nullptr) {
        return false;
    }
    // consume_interact runs on every press that finds a co-op service, because it may use the
    // press up. The downed checks are reached only if it did not: the action also ends while the
    // local player is down or a downed player is near.
    const bool consumed = coop->consume_interact();
    return consumed || coop->local_downed() || coop->nearest_downed() != 0;
}

bool nearest_is(const QNWorld& world, std::string_view type) {
    // This looks at the result of the last search, not at the list, so it is only as fresh as the
    // last find_nearest.
    return engine::text_field(world.nearest, "type") == type;
}

// The entry the last search found, while it is still that entry at that index and its node lives.
NodeEntry* nearest_entry(QNWorld& world) {
    engine::Node3D* node = world.nearest_node.get();
    // The list can change between the search and the press, so the stored index may lie past its
    // end. Index 0 also stands for "none", which is why the node and the data are tested as well.
    if (world.nearest.empty() || node == nullptr || world.nearest_index >= world.interactables.size()) {
        return nullptr;
    }
    NodeEntry& entry = world.interactables[world.nearest_index];
    // If an entry before it was removed, the stored index now points at a neighbour; comparing
    // nodes catches that and returns null. The pointer returned is into the list's storage and
    // holds only until the list changes.
    return entry.node.get() == node ? &entry : nullptr;
}

QNV35UI* players_panel(const QNWorld& world) {
    QNUI* ui = ui_of(world);
    // The panel is looked up on each call and may be absent even when the interface exists, so
    // callers test for null.
    return ui != nullptr ? ui->find_child_of_type<QNV35UI>() : nullptr;
}

} // namespace

namespace interactables {

bool online_type(std::string_view type) {
    return std::ranges::find(ONLINE_TYPES, type) != ONLINE_TYPES.end();
}

const std::map<std::string_view, Handler>& dispatch_table() {
    // Built once, on the first call, and then shared. The string_view keys are safe to keep
    // because they point at literals. A new entry type needs a row here, and one in ONLINE_TYPES
    // too if it should work online.
    static const std::map<std::string_view, Handler> table = {
        {"resource", gather},
        {"rift", cross_rift},
        {"chest", open_chest},
        {"rest", rest},
        {"loot", open_loot},
        {"v102_cave_exit", cave_exit},
        {"mana_spring", mana_spring},
        {"npc", talk_to_mara},
        {"terminal", use_terminal},
        {"shop", open_screen<&QNUI::show_shop>},
        {"academy", open_screen<&QNUI::show_skills>},
        {"local", talk_to_local},
        {"v7_professor", open_screen<&QNUI::show_university>},
        {"v7_quest", academy_quest},
        {"pet_station", open_screen<&QNUI::show_companions>},
        {"v33_vehicle", [](QNWorld& w, NodeEntry& e) { board_vehicle(w, e, false); }},
        {"v48_passenger", [](QNWorld& w, NodeEntry& e) { board_vehicle(w, e, true); }},
        {"v26_horse", mount_horse},
        {"v36_rift", coop_rift},
        {"v10_arena", [](QNWorld& w, NodeEntry&) { join_arena(w, ""); }},
        {"v11_arena", [](QNWorld& w, NodeEntry&) { join_arena(w, "red"); }},
        {"v49_battle_exit", leave_battle},
        {"v83_siege_exit", leave_siege},
        {"furniture", QNFurnishing::interact},

        {"magic_rune", [](QNWorld& w, NodeEntry& e) { QNMagicWorld::collect_rune(w, e); }},
        {"v35_npc", [](QNWorld&, NodeEntry& e) { QNV35Population::interact(engine::text_field(e.data, "role")); }},
        {"v50_companion_keeper",
         [](QNWorld& w, NodeEntry& e) {
             if (QNUI* ui = ui_of(w)) {
                 QNV50Companions::menu(*ui, engine::text_field(e.data, "kind"));
             }
         }},

        {"v38_merchant", [](QNWorld&, NodeEntry&) { QNV38HUD::merchant(); }},
        {"v38_activity", [](QNWorld&, NodeEntry&) { QNV38HUD::finder(); }},
        {"v151_collectible",
         [](QNWorld& w, NodeEntry& e) {
             // The lambda captures the entry by reference, which holds because ask calls it at
             // once and does not store it. The other rows that use ask or ask_service rely on the
             // same thing.
             ask<QNV151Progress, &QNWorld::v151>(w, [&e](QNV151Progress& p) { p.collect(id_of(e)); });
         }},
        {"v151_sarcophagus",
         [](QNWorld& w, NodeEntry&) {
             ask<QNV151Progress, &QNWorld::v151>(w, [](QNV151Progress& p) { p.sarcophagus(); });
         }},
        {"v8_relic",
         [](QNWorld& w, NodeEntry& e) {
             if (Game* game = game_of(w)) {
                 QNEconomy::relic(*game, number_of(e, "index"));
             }
         }},

        {"v43_exit", [](QNWorld&, NodeEntry&) { QNV43Mission::exit_menu(); }},
        {"v37_future_npc", [](QNWorld&, NodeEntry&) { QNV37Future::menu(); }},
        {"v37_beacon", [](QNWorld&, NodeEntry& e) { QNV37Future::activate(id_of(e)); }},
        {"v34_board", [](QNWorld&, NodeEntry&) { QNV34Progress::menu(); }},
        {"v32_nexus_quest", [](QNWorld&, NodeEntry&) { QNV32QuestObjects::nexus_menu(); }},
        {"v32_nexus_object", [](QNWorld&, NodeEntry&) { QNV32QuestObjects::nexus_menu(); }},
        {"v30_surprise", [](QNWorld&, NodeEntry& e) { QNV30Quests::surprise_menu(id_of(e)); }},
        {"v30_quest", [](QNWorld&, NodeEntry& e) { QNV30Quests::menu(id_of(e), number_of(e, "step", -1)); }},
        {"v29_quest", [](QNWorld&, NodeEntry& e) { QNV29Quests::menu(id_of(e), number_of(e, "step", -1)); }},
        {"v18_quest",
         [](QNWorld& w, NodeEntry& e) {
             ask<QNV18Content, &QNWorld::v18_content>(w, [&e](QNV18Content& c) { c.dialogue(id_of(e)); });
         }},
        {"v18_seal", activate_seal},
        {"v18_delivery",
         [](QNWorld& w, NodeEntry& e) {
             ask<QNV18Content, &QNWorld::v18_content>(
                 w, [&e](QNV18Content& c) { c.delivery(engine::text_field(e.data, "task")); });
         }},
        {"v18_summit",
         [](QNWorld& w, NodeEntry&) {
             if (Game* game = game_of(w)) {
                 QNV18Content::summit(*game);
             }
         }},
        {"v15_mentor",
         [](QNWorld& w, NodeEntry& e) {
             // Mentors and chronicles carry a numeric "id", so it is read with number_of; most
             // other rows read "id" as text.
             ask<QNV15Quests, &QNWorld::v15_quests>(w, [&e](QNV15Quests& q) { q.dialogue(number_of(e, "id")); });
         }},
        {"v15_chronicle",
         [](QNWorld& w, NodeEntry& e) {
             ask<QNV15Quests, &QNWorld::v15_quests>(w, [&e](QNV15Quests& q) { q.chronicle(number_of(e, "id")); });
         }},
        {"adventure",
         [](QNWorld& w, NodeEntry& e) {
             ask<QNAdventure, &QNWorld::adventure>(w, [&e](QNAdventure& a) { a.interact(id_of(e)); });
         }},
        {"mission",
         [](QNWorld& w, NodeEntry& e) {
             ask<QNExpansion, &QNWorld::expansion>(w, [&e](QNExpansion& x) { x.interact(id_of(e)); });
         }},
        {"arena",
         [](QNWorld& w, NodeEntry&) {
             ask<QNExpansion, &QNWorld::expansion>(w, [](QNExpansion& x) { x.start_arena(); });
         }},
        {"v8_shop",
         [](QNWorld& w, NodeEntry& e) {
             if (QNUI* ui = ui_of(w)) {
                 QNV8UI::market(*ui, number_of(e, "shop"));
             }
         }},
        {"v8_guide", [](QNWorld& w, NodeEntry&) { on_ui<QNV8UI::journal>(w); }},

        {"v39_terminal", [](QNWorld&, NodeEntry& e) { QNV39HUD::menu(number_of(e, "era")); }},
        {"v39_quest", [](QNWorld&, NodeEntry& e) { QNV39HUD::quest(number_of(e, "era")); }},
        {"v39_shop", [](QNWorld&, NodeEntry& e) { QNV39HUD::shop(number_of(e, "era")); }},
        {"v32_portal", [](QNWorld&, NodeEntry& e) { QNV32Nexus::portal_menu(number_of(e, "era")); }},
        {"v32_service", [](QNWorld&, NodeEntry& e) { QNV32Nexus::service(number_of(e, "service")); }},
        {"v101_reward", [](QNWorld& w, NodeEntry& e) { QNV101World::claim_cave(w, e.data); }},
        {"v11_cave_reward", [](QNWorld& w, NodeEntry& e) { QNV11Caves::claim(w, e.data); }},

        {"v33_pickup", [](QNWorld&, NodeEntry& e) { QNV33Content::collect(id_of(e)); }},
        {"v30_boss", [](QNWorld&, NodeEntry& e) { QNV30City::interact_boss(id_of(e)); }},
        {"v29_tesla", [](QNWorld&, NodeEntry&) { QNV29Tesla::interact(); }},
        {"v16_secretary", [](QNWorld& w, NodeEntry&) { QNV16Modern::secretary(w); }},
        {"v16_inspection", [](QNWorld&, NodeEntry&) { QNV16Modern::inspect_workshop(); }},
        {"ancient",
         [](QNWorld& w, NodeEntry& e) {
             ask<QNAncientQuest, &QNWorld::ancient>(w, [&e](QNAncientQuest& q) { q.interact(id_of(e)); });
         }},
        {"present_quest",
         [](QNWorld& w, NodeEntry& e) {
             ask<QNPresentQuest, &QNWorld::present>(w, [&e](QNPresentQuest& q) { q.interact(id_of(e)); });
         }},
        {"present_bank",
         [](QNWorld& w, NodeEntry&) {
             ask<QNPresentQuest, &QNWorld::present>(w, [](QNPresentQuest& q) { q.bank_menu(); });
         }},
        {"present_pharmacy",
         [](QNWorld& w, NodeEntry&) {
             ask<QNPresentQuest, &QNWorld::present>(w, [](QNPresentQuest& q) { q.pharmacy_menu(); });
         }},
        {"temple", [](QNWorld&, NodeEntry& e) { QNTemples::interact(number_of(e, "id")); }},
        {"temple_statue", [](QNWorld&, NodeEntry& e) { QNTemples::claim(id_of(e)); }},
        {"v25_industrial_quest",
         [](QNWorld& w, NodeEntry&) {
             if (Game* game = game_of(w)) {
                 // The interface is handed on as it is and may be null. This quest row passes no
                 // index, which is what sets it apart from the stop row below.
                 QNV25Industrial::interact(*game, ui_of(w));
             }
         }},
        {"v25_industrial_stop",
         [](QNWorld& w, NodeEntry& e) {
             if (Game* game = game_of(w)) {
                 // The index is held at 0 or above, so a stored -2 is passed as 0 and cannot be
                 // mistaken for a call without a stop.
                 QNV25Industrial::interact(*game, ui_of(w), std::max<int64_t>(0, number_of(e, "index")));
             }
         }},
        {"v28_boss", [](QNWorld&, NodeEntry& e) { QNV28Industrial::interact(id_of(e)); }},
        {"v26_london_quest", [](QNWorld&, NodeEntry&) { QNV26London::menu(); }},
        {"v26_london_stop", [](QNWorld&, NodeEntry& e) { QNV26London::collect(id_of(e)); }},

        {"v33_lift", start_lift},
        {"v16_ladder",
         [](QNWorld& w, NodeEntry& e) {
             if (QNPlayer* player = w.player.get()) {
                 QNV16Ladders::start(*player, e.data);
             }
         }},

        {"v44_house",
         [](QNWorld& w, NodeEntry& e) {
             if (QNUI* ui = ui_of(w)) {
                 QNV44OnlineUI::menu(*ui, number_of(e, "era"));
             }
         }},
        {"v43_rift", [](QNWorld&, NodeEntry& e) { QNV44Solo::menu(number_of(e, "era")); }},

        {"v37_guild", [](QNWorld&, NodeEntry&) { QNV37HUD::menu(); }},

        {"v11_staff", [](QNWorld&, NodeEntry&) { QNV11Arena::attune_staff(); }},

        {"v49_battle_portal",
         [](QNWorld& w, NodeEntry& e) { ask_service<V49Battle>(w, [&e](V49Battle& b) { b.menu(number_of(e, "era")); }); }},

        {"v83_colosseum_portal", [](QNWorld&, NodeEntry&) { QNV83ColosseumView::open_portal(); }},
        {"v83_siege_portal", [](QNWorld&, NodeEntry&) { QNV83SiegeUI::open_portal(); }},

        {"v52_flood", [](QNWorld& w, NodeEntry&) { ask_service<V52Flood>(w, [](V52Flood& f) { f.menu(); }); }},
        {"v52_flood_exit", [](QNWorld& w, NodeEntry&) { ask_service<V52Flood>(w, [](V52Flood& f) { f.menu(); }); }},
        {"v55_escape", [](QNWorld& w, NodeEntry&) { ask_service<V55Escape>(w, [](V55Escape& x) { x.menu(); }); }},
        {"v55_escape_exit",
         [](QNWorld& w, NodeEntry&) { ask_service<V55Escape>(w, [](V55Escape& x) { x.menu(); }); }},
        {"v55_escape_key",
         [](QNWorld& w, NodeEntry& e) {
             // The key goes out as a request that carries only its index; nothing is changed in
             // the entry or the state here.
             ask_service<V55Escape>(
                 w, [&e](V55Escape& x) { x.request("v55_key", Variant{{"index", number_of(e, "index")}}); });
         }},
        {"v18_raid",
         [](QNWorld& w, NodeEntry& e) {
             ask_service<V18Raid>(w, [&e](V18Raid& r) { r.show_rules(engine::text_field(e.data, "raid")); });
         }},
        {"v24_exit", [](QNWorld&, NodeEntry&) { QNV24Return::request_exit(); }},

        {"v51_football", [](QNWorld&, NodeEntry&) { QNV51Activities::menu("football"); }},
        {"v51_training", [](QNWorld&, NodeEntry&) { QNV51Activities::menu("training"); }},
        {"v51_ball", [](QNWorld&, NodeEntry&) { QNV51Activities::request("v51_kick"); }},
    };
    return table;
}

} // namespace interactables

void QNWorld::resource(const std::string& id, const std::string& item, const glm::vec3& pos, int64_t amount,
                       int64_t charges) {
    Game* game = game_of(*this);
    // The order matters: the era is read from game->state, so the game has to be tested first. On
    // a reserved spot neither a node nor an entry is made.
    if (zone == nullptr || game == nullptr || QNV29Content::reserved(eras::current(game->state), pos)) {
        return;
    }
    // Both numbers are bounded before use: a negative amount becomes 0, and charges end between 0
    // and MAX_CHARGES, which also makes them a valid upper bound for the saved count below.
    amount = std::clamp<int64_t>(amount, 0, records::MAX_ITEM_COUNT);
    charges = std::clamp<int64_t>(charges, 0, MAX_CHARGES);
    const Variant& depleted = engine::field(game->state, "depleted");
    // A resource without a record starts full, and a saved count is held within 0 and charges.
    // With 3 charges, a record of 1 gives 1, a record of 5 gives 3 and no record gives 3.
    const int64_t left = engine::clamped_int(engine::field(depleted, id), 0, charges, charges);

    engine::Node3D* node = new_entry_node(*this, "Resource_" + id, pos);
    // The prefix must be tested before the general wood case, which would otherwise take these ids
    // too. Both trees are seeded from the id.
    if (item == "wood" && id.starts_with("v81_")) {
        QNPopulationVisual::tree(node, seed_of(id));
    } else if (item == "wood") {
        QNDetail::tree(node, seed_of(id));
    } else if (item == "stone" || item == "metal" || item == "gold_ore") {
        rocks(node, item);
    } else if (item == "crystal") {
        crystals(node);
    } else {
        // Any item without a case above, including an unknown one, is drawn as a plant; "food" is
        // the one that also gets red fruit.
        plant(node, item);
    }
    const std::string name = game->item_name(item);
    // The label shows the amount given per press, not the charges left. It sits a metre higher
    // over wood to clear the tree.
    auto* label = QNVisual::label(node, name + " +" + std::to_string(amount),
                                  {0.0f, item == "wood" ? 3.2f : 2.2f, 0.0f}, Color::hex("e6edc0"), LABEL_SIZE);
    // resource_label finds the label by this name alone; without it the label could be neither
    // hidden on depletion nor switched by distance.
    label->name = interactables::RESOURCE_LABEL;
    // "left" is what gather lowers and find_nearest tests, while "capacity" keeps the full number
    // of charges. "id" ties the entry to its "depleted" and "regen" records.
    interactables.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"type", "resource"},
                                                                            {"item", item},
                                                                            {"id", id},
                                                                            {"amount", amount},
                                                                            {"left", left},
                                                                            {"capacity", charges},
                                                                            {"text", "Culege " + name}}});
    // This has to follow the naming of the label, since show_depleted looks it up by name. A
    // resource saved as used up thus comes back already shrunk.
    if (left <= 0) {
        show_depleted(node);
    }
}

void QNWorld::station(const std::string& type, const std::string& title, const glm::vec3& pos) {
    if (zone == nullptr) {
        return;
    }
    engine::Node3D* node = new_entry_node(*this, "Station_" + type, pos);
    // Only "terminal" gets the tilted screen; every other type shares the counter with a glowing
    // rock on top, so a new station type needs no drawing code.
    const bool terminal = type == "terminal";
    QNVisual::box(node, {0.0f, 0.65f, 0.0f}, {1.8f, 1.3f, 0.9f}, Color::hex(terminal ? "4c6673" : "927348"));
    if (terminal) {
        auto* screen = QNVisual::box(node, {0.0f, 1.55f, -0.05f}, {1.5f, 0.75f, 0.09f}, Color::hex("67e1e7"), 1.3f);
        screen->set_rotation({-0.2f, 0.0f, 0.0f});
    } else {
        QNVisual::box(node, {0.0f, 1.36f, 0.0f}, {2.0f, 0.16f, 1.1f}, Color::hex("c5a870"));
        QNVisual::mesh(node, "rock", {0.0f, 1.65f, 0.0f}, {0.6f, 0.5f, 0.5f}, Color::hex("86dfe3"), 0.5f);
    }
    QNVisual::label(node, title, {0.0f, 2.5f, 0.0f}, Color::hex("f4e6b7"), LABEL_SIZE);
    // The type doubles as the dispatch key: a station whose type has no row in the table can be
    // found as nearest, but using it does nothing.
    interactables.push_back({engine::NodeRef<engine::Node3D>(node), Variant{{"type", type}, {"text", title}}});
}

void QNWorld::add_rift(const glm::vec3& pos, int dest, const std::string& title, double yaw) {
    if (zone == nullptr) {
        return;
    }
    // The rift is its own node type, so it is added to the zone directly and placed here instead
    // of through new_entry_node.
    auto* rift = zone->add_new<QNRift>();
    rift->set_position(pos);
    rift->set_rotation({0.0f, static_cast<float>(yaw), 0.0f});
    QNVisual::label(rift, title, {0.0f, 5.3f, 0.0f}, Color::hex("a5f0ed"), LABEL_SIZE);
    // "dest" is the number cross_rift passes to travel. The title appears only on the label, while
    // the prompt text is the same for every rift.
    interactables.push_back({engine::NodeRef<engine::Node3D>(rift),
                             Variant{{"type", "rift"}, {"dest", dest}, {"text", "Traversează falia"}}});
}

void QNWorld::clear_nearest() {
    nearest = Variant::object();
    nearest_node.reset();
    // 0 is also a valid index, so the empty data and the reset node are what mean "nothing near";
    // all three are cleared together.
    nearest_index = 0;
}

void QNWorld::find_nearest() {
    // Clearing comes first so that a missing player, or a search that finds nothing, never leaves
    // the previous result to be used.
    clear_nearest();
    const QNPlayer* body = player.get();
    if (body == nullptr) {
        return;
    }
    const glm::vec3 at = body->global_position();
    const auto* mounts = controller<QNV26Mounts>(v26_mounts);
    const bool mounted = mounts != nullptr && mounts->riding();
    // The reach serves as the first distance to beat. As the comparison below is strict, an entry
    // exactly at the reach is out, and of two equally near entries the earlier one wins.
    double best = INTERACT_REACH;
    for (size_t index = 0; index < interactables.size(); ++index) {
        const NodeEntry& entry = interactables[index];
        engine::Node3D* node = entry.node.get();
        // An entry can outlive its node; it is passed over here and stays in the list, so the
        // indices of the others do not move.
        if (node == nullptr) {
            continue;
        }
        const std::string type = engine::text_field(entry.data, "type");
        // A ridden horse would otherwise be the nearest thing all the time. Relics and pickups are
        // skipped while hidden, so they cannot be taken when they are not seen.
        if ((type == "v26_horse" && mounted) || ((type == "v8_relic" || type == "v33_pickup") && !node->is_visible())) {
            continue;
        }
        const double distance =
            // A ladder is measured to its whole vertical line, so that it can be taken from any height along it.
            type == "v16_ladder" ? QNV16Ladders::distance(at, entry.data) : glm::distance(at, node->global_position());
        if (type == "resource") {
            const bool charged = engine::int_field(entry.data, "left") > 0;
            if (auto* label = resource_label(node)) {
                // The label is switched for every resource, not just the nearest, so the loop must
                // visit the whole list; leaving it early would let labels keep an old state.
                label->set_visible(charged && distance <= RESOURCE_LABEL_RANGE);
            }
            // The test comes after the label update, so a used-up resource still has its label
            // hidden before it is left out of the search.
            if (!charged) {
                continue;
            }
        }
        if (distance < best) {
            best = distance;
            // Data, node and index are always set together, because nearest_entry compares them.
            // Handlers work on the entry in the list, found through the index, not on this value.
            nearest = entry.data;
            nearest_node = entry.node;
            nearest_index = index;
        }
    }
}

void QNWorld::interact() {
    Game* game = game_of(*this);
    // The co-op check stands before the pause check, so a press is offered to co-op even while the
    // game is paused. Nothing below runs in either case.
    if (game == nullptr || coop_holds(*this) || game->paused) {
        return;
    }
    // Riding is tested before any entry is looked at, so the key always means getting off while in
    // a vehicle, whatever stands nearby.
    if (auto* vehicles = controller<QNV33Present>(v33_present); vehicles != nullptr && vehicles->riding()) {
        vehicles->dismount();
        return;
    }
    // While the player carries this mark the press is swallowed without a message, so no entry can
    // be used until it is gone.
    if (player != nullptr && engine::to_bool(player->get_meta("v33_lifting"))) {
        return;
    }
    // Building is tested first because select_nearest acts as well as answers: while placing a
    // piece, the press must not select a player.
    if (QNV35UI* panel = players_panel(*this); !building && panel != nullptr && panel->select_nearest()) {
        return;
    }
    // These two stops can be used from the saddle: with one of them nearest, the press falls
    // through to its handler instead of dismounting. Any other entry makes a rider get off first.
    if (auto* mounts = controller<QNV26Mounts>(v26_mounts); mounts != nullptr && mounts->riding() &&
                                                            !nearest_is(*this, "v26_london_stop") &&
                                                            !nearest_is(*this, "v25_industrial_stop")) {
        mounts->dismount();
        return;
    }
    // While the local player is active in the arena the press is spent on pickups, even if none is
    // near, so neither building nor the zone's entries are reached.
    if (auto* arena = engine::find<V10Arena>(*this); arena != nullptr && arena->local_active) {
        arena->pickup_nearby();
        return;
    }
    // Placement comes before the entry lookup, so building next to a chest or a door places the
    // piece and does not use the neighbour.
    if (building) {
        place_building();
        return;
    }
    // The result of the last search is used, without a new one. If the list has changed since,
    // this gives null and the player is told that nothing is near.
    NodeEntry* entry = nearest_entry(*this);
    if (entry == nullptr) {
        game->say(interactables::NOTHING_NEAR);
        return;
    }
    const std::string type = engine::text_field(entry->data, "type");
    // The online filter stands before the table, so a type missing from ONLINE_TYPES never reaches
    // its handler online and the player gets the solo message instead.
    if (online(*this) && !interactables::online_type(type)) {
        game->say(interactables::SOLO_ONLY);
        return;
    }
    const auto& table = interactables::dispatch_table();
    // An unknown type ends quietly here, with no message and no change.
    if (const auto it = table.find(type); it != table.end()) {
        // The handler gets the live entry, so its changes, such as a lower "left", stay in the
        // list. It may also change that list, so the entry must not be touched after this call.
        it->second(*this, *entry);
    }
}
