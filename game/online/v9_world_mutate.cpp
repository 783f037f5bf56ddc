// The request kinds on the server: the gates that refuse a kind while the player is busy elsewhere, in the
// order that decides which refusal a player sees, then the hand-off of each kind to the service that owns it.
#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/battle/v49_battle_standin.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/courses/v23_obby_standin.h"
#include "game/courses/v25_sky_standin.h"
#include "game/courses/v27_arena_standin.h"
#include "game/courses/v30_escape_standin.h"
#include "game/courses/v31_school_standin.h"
#include "game/courses/v51_activities_standin.h"
#include "game/creatures/v22_progress_standin.h"
#include "game/districts/v33_content_standin.h"
#include "game/items/v15_equipment.h"
#include "game/items/v22_gear.h"
#include "game/items/v38_economy_standin.h"
#include "game/items/v61_gear.h"
#include "game/items/v61_skills.h"
#include "game/items/v68_consumables.h"
#include "game/items/v823_loadout.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v44_rooms_standin.h"
#include "game/online/v9_world.h"
#include "game/online/v9_world_ledger_kinds.h"
#include "game/player/v46_cosmetics.h"
#include "game/quests/v29_quests.h"
#include "game/quests/v30_quests.h"
#include "game/quests/v32_quest_objects_standin.h"
#include "game/quests/v34_progress_standin.h"
#include "game/quests/v37_future_standin.h"
#include "game/quests/v43_mission_standin.h"
#include "game/quests/v43_missions_standin.h"
#include "game/raids/v18_raid_standin.h"
#include "game/raids/v24_return_standin.h"
#include "game/raids/v52_flood_standin.h"
#include "game/raids/v55_escape_standin.h"
#include "game/scenery/v39_nexus.h"
#include "game/vehicles/v26_mounts_standin.h"
#include "game/world/v18_catalog.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

using Kinds = std::initializer_list<std::string_view>;

bool one_of(std::string_view kind, Kinds kinds) {
    for (const std::string_view k : kinds) {
        if (k == kind) {
            return true;
        }
    }
    return false;
}

// Kinds that take the player somewhere else.
bool entry(std::string_view kind) {
    return one_of(kind, {"raid_enter", "v23_enter", "v25_sky_enter", "v30_escape_enter", "v31_school_enter"});
}
bool journey(std::string_view kind) {
    return kind == "travel" || entry(kind);
}
// Kinds that change the shared world's buildings and supplies.
bool shared_world(std::string_view kind) {
    return one_of(kind, {"build", "gather", "remove", "repair", "storage", "door"});
}

// What a player may still do on a PvP map: gear, spells, food and mana.
bool pvp_map_kind(std::string_view kind) {
    return one_of(kind, {"equip", "v61_equip_set", "v65_select_spell", "food", "v22_mana", "v823_loadout"});
}

bool run_in(const Variant& account, std::string_view run_key, Kinds statuses) {
    return one_of(engine::text_field(engine::field(account, run_key), "status"), statuses);
}

// The merchant stands on the present era's ground here.
constexpr int64_t MERCHANT_ERA = 4;
constexpr double MERCHANT_X = -32.0;
constexpr double MERCHANT_Z = 27.0;
constexpr double MERCHANT_REACH_M = 6.0;

// A number from the client's data, bounded so no operation's sums can overflow; each applies its own range.
constexpr int64_t DATA_INT_BOUND = 1'000'000;
int64_t data_int(const Variant& data, std::string_view key, int64_t fallback) {
    return engine::clamped_int(engine::field(data, key), -DATA_INT_BOUND, DATA_INT_BOUND, fallback);
}

const std::string UNKNOWN_KIND = "Acțiune online necunoscută.";
const std::string UNKNOWN_COSMETIC = "Aspect necunoscut.";

// A personal host's own quest steps are checked in its loaded world; every other player's against the
// manifest, as on a dedicated server.
QNV29Quests::Where quest_check(engine::SceneTree& tree, const V7Network* network, int peer) {
    QNV29Quests::Where where;
    const Game* game = game_context::service<Game>(&tree);
    if (network != nullptr && !network->dedicated && game != nullptr && peer == network->multiplayer.get_unique_id()) {
        where.check.world = dynamic_cast<const QNWorld*>(game->world.get());
    }
    return where;
}

template <typename T> T& service(engine::SceneTree& tree) {
    return tree.service<T>([] { return std::make_unique<T>(); });
}

} // namespace

std::string V9World::_mutate(int peer, const std::string& account_id, Variant& account, const std::string& kind,
                             const Variant& data) {
    engine::SceneTree* tree = get_tree();
    if (tree == nullptr) {
        return UNKNOWN_KIND;
    }
    auto* network = tree->autoload<V7Network>();
    const Variant* row = nullptr;
    if (network != nullptr) {
        if (const auto found = network->players.find(peer); found != network->players.end()) {
            row = &found->second;
        }
    }
    const glm::dvec3 position = row != nullptr ? glm::dvec3(engine::to_vec3(engine::field(*row, "position")))
                                               : glm::dvec3(engine::to_vec3(engine::field(account, "position")));
    const std::string map = QNV26Maps::for_account(account);
    const bool prefix_v52 = kind.starts_with("v52_");
    const bool prefix_v55 = kind.starts_with("v55_");

    // The PvP maps keep their players until the match hands them back.
    if (map == "colosseum" || map == "castle_siege") {
        const bool colosseum = map == "colosseum";
        if (engine::float_field(account, "hp", 100.0) <= 0.0) {
            return colosseum ? "Așteaptă revenirea din Colosseum." : "Așteaptă revenirea din Castle Siege.";
        }
        if (!pvp_map_kind(kind)) {
            return colosseum ? "Colosseum: această acțiune este disponibilă în Nexus."
                             : "Castle Siege: această acțiune este disponibilă în Nexus.";
        }
    }

    // Normalising stays even when the kind is refused below.
    QNV22Progress::migrate_account(account);
    QNV34Progress::ensure(account);

    auto& coop = service<V36Coop>(*tree);
    if (coop.is_downed(peer)) {
        return "Ești doborât; așteaptă ajutorul sau respawn.";
    }
    if (coop.event_member(peer) && (journey(kind) || kind == "v32_nexus")) {
        return "Ieși din falia cooperativă înainte de călătorie.";
    }
    const bool trading = service<V34Trade>(*tree).active(peer);
    if (kind == "v36_quest_accept" || kind == "v36_quest_claim") {
        if (trading) {
            return "Închide schimbul înainte de recompensa misiunii.";
        }
        std::string result = coop.transaction(account, kind);
        if (result.empty() && kind == "v36_quest_claim") {
            V38Economy::activity(account, "quest", "v36_party_quest");
        }
        return result;
    }

    auto& battle = service<V49Battle>(*tree);
    if (battle.finished(account) && one_of(kind, {"travel", "v44_solo", "v39_activity", "v39_hub", "v32_nexus"})) {
        battle.detach_account(account, peer);
    }
    if (V49Battle::has_state(account) && !one_of(kind, {"equip", "v61_equip_set", "v65_select_spell"})) {
        return "Leave Battle Arena before this action.";
    }
    if (trading) {
        return "Închide schimbul înainte de crafting, colectare sau călătorie.";
    }

    if (kind == "v65_select_spell") {
        return V9WorldKinds::apply_ledger(*this, peer, account_id, account, kind, data);
    }
    if (kind == "v68_use") {
        return QNV68Consumables::use(account, engine::text_field(data, "id"), peer);
    }
    if (kind == "v46_cosmetic") {
        // Every other client draws what the account wears, so only a look the game knows is taken.
        const Variant& given = engine::field(data, "id");
        const std::string id = engine::text_field(data, "id");
        if ((!given.is_null() && !given.is_string()) || !QNV46Cosmetics::known(id)) {
            return UNKNOWN_COSMETIC;
        }
        account["v46_cosmetic"] = id;
        return "";
    }

    // A co-op map run holds the player to a few kinds until it is left.
    const auto co_op_lock = [&](bool running, const char* refusal) -> std::string {
        return running && !one_of(kind, {"equip", "upgrade", "v22_mana"}) ? refusal : "";
    };
    if (prefix_v52) {
        return service<V52Flood>(*tree).apply(account, kind, data, position, peer);
    }
    if (std::string locked =
            co_op_lock(V52Flood::active(account), "Exit Flooded City before starting another activity.");
        !locked.empty()) {
        return locked;
    }
    if (prefix_v55) {
        return service<V55Escape>(*tree).apply(account, kind, data, position, peer);
    }
    if (std::string locked =
            co_op_lock(V55Escape::active(account), "Exit Temporal Prison before starting another activity.");
        !locked.empty()) {
        return locked;
    }
    if (kind.starts_with("v51_")) {
        const double yaw = row != nullptr ? engine::float_field(*row, "yaw") : 0.0;
        return QNV51Activities::apply(account, kind, data, position, yaw, tree->clock().unix_time());
    }
    if (kind.starts_with("v44_")) {
        return service<V44Rooms>(*tree).mutate(peer, account, kind, data);
    }
    if (kind.starts_with("v43_")) {
        return V43Missions::of(*tree).mutate(peer, account, kind, data);
    }
    if (QNV43Mission::active(account) &&
        (journey(kind) || one_of(kind, {"v32_nexus", "v37_join_friend", "build", "gather", "v39_activity"}))) {
        return "Revino în Nexus prin Falia de ieșire înainte de altă activitate.";
    }
    if (kind.starts_with("v39_")) {
        return QNV39Nexus::apply(*tree, peer, account, kind, data);
    }
    if (kind == "v38_arena_gate") {
        return V9WorldKinds::apply_ledger(*this, peer, account_id, account, kind, data);
    }
    if (kind == "v35_shop") {
        const glm::dvec3 merchant(QNV18Catalog::ground(tree, MERCHANT_ERA, MERCHANT_X, MERCHANT_Z));
        if (map != "world" || engine::int_field(account, "era") != MERCHANT_ERA ||
            !(glm::distance(position, merchant) <= MERCHANT_REACH_M)) {
            return "Apropie-te de comerciant.";
        }
        return QNV32QuestObjects::trade_apply(account, engine::text_field(data, "item"),
                                              engine::bool_field(data, "buy"));
    }
    if (kind.starts_with("v34_")) {
        if (kind != "v34_medkit" && !QNV34Progress::near_board(account, position)) {
            return "Apropie-te de panoul de contracte / crafting.";
        }
        return QNV34Progress::apply(account, kind, data);
    }

    QNV32Profile::ensure(account, account_id);
    if (kind == "v61_skill") {
        static const Variant no_data = Variant::object();
        const auto* game = tree->autoload<Game>();
        return QNV61Skills::learn(account, engine::text_field(data, "id"), game != nullptr ? game->data : no_data);
    }
    if (kind == "v61_equip_set") {
        return QNV61Gear::equip_set(account, engine::field(data, "level"));
    }
    if (!engine::field(account, "inventory").is_object()) {
        account["inventory"] = Variant::object();
    }
    for (const std::string& item : QNV33Content::ITEMS) {
        if (!account["inventory"].contains(item)) {
            account["inventory"][item] = 0;
        }
    }
    if (kind == "v48_passenger" || kind.starts_with("v33_")) {
        return service<V33Social>(*tree).transaction(peer, account, kind, data);
    }
    if (!engine::text_field(account, "v33_vehicle_id").empty() &&
        (journey(kind) || kind == "v32_nexus" || kind == "build")) {
        return "Ieși din vehicul înainte de această acțiune.";
    }
    if (kind == "v32_nexus") {
        return V9WorldKinds::apply_ledger(*this, peer, account_id, account, kind, data);
    }
    if (one_of(kind, {"v32_quest", "v32_trade", "v32_storage"})) {
        if (map != "nexus") {
            return "Revino în Temporal Nexus pentru acest serviciu.";
        }
        if (kind == "v32_quest") {
            return QNV32QuestObjects::nexus_apply(account, data_int(data, "step", -1), position);
        }
        if (kind == "v32_trade") {
            return QNV32QuestObjects::trade_apply(account, engine::text_field(data, "item"),
                                                  engine::bool_field(data, "buy"));
        }
        return QNV32QuestObjects::storage_apply(account, engine::text_field(data, "item"),
                                                engine::bool_field(data, "deposit", false), data_int(data, "count", 1));
    }

    auto& obby = service<V23Obby>(*tree);
    auto& sky = service<V25Sky>(*tree);
    obby.ensure_account(account);
    sky.ensure_account(account);
    if (one_of(kind, {"arena_leave", "v23_leave", "v25_sky_leave"})) {
        return QNV24Return::exit(peer, account, true);
    }
    if (kind == "v27_restart") {
        return QNV27Arena::restart(peer, account);
    }
    if (kind == "v27_checkpoint") {
        return QNV27Arena::checkpoint(peer, account);
    }
    const Variant& ticket = engine::field(account, "v24_return");
    if (entry(kind) && !ticket.is_null() && !ticket.empty()) {
        return QNV27Arena::switch_to(peer, account_id, account, kind, data);
    }
    if (run_in(account, "v25_sky_run", {"waiting", "countdown", "running", "duel", "boss"})) {
        if ((kind == "v26_mount" || kind == "v26_dismount") && network != nullptr) {
            network->_broadcast("_show_mount", Variant::array({peer, engine::text_field(account, "v26_mount_id")}));
        }
        if (one_of(kind, {"v26_mount", "v26_dismount", "travel", "raid_enter", "build", "v22_form", "v23_enter"})) {
            return "Terminează sau părăsește OBBY în cer înainte de această acțiune.";
        }
    }
    if ((map == "escape" || map == "school") && one_of(kind, {"travel", "v22_form", "v26_mount"})) {
        return "Părăsește Escape înainte de această acțiune.";
    }
    if (map != "world" && shared_world(kind)) {
        return "Construcțiile și resursele lumii sunt disponibile după EXIT.";
    }
    if (!engine::text_field(account, "v26_mount_id").empty() && (journey(kind) || kind == "build")) {
        return "Coboară de pe cal înainte de această acțiune.";
    }
    if (run_in(account, "v23_run", {"waiting", "countdown", "running", "boss"}) &&
        one_of(kind, {"travel", "raid_enter", "build", "v22_form"})) {
        return "Terminează sau părăsește OBBY înainte de această acțiune.";
    }

    if (kind == "v37_join_friend") {
        return service<V37Social>(*tree).join_friend(peer, account, data);
    }
    if (kind == "v37_future_quest") {
        return QNV37Future::apply(account, engine::text_field(data, "id"), position);
    }
    if (kind == "v30_surprise") {
        if (map != "world") {
            return "Revino în lume pentru această descoperire.";
        }
        return QNV30Quests::surprise_apply(account, engine::text_field(data, "id"), position);
    }
    if (kind == "v30_quest" || kind == "v29_quest") {
        if (map != "world") {
            return "Revino în lume pentru această misiune.";
        }
        const std::string id = engine::text_field(data, "id");
        const int64_t step = data_int(data, "step", -1);
        const QNV29Quests::Where where = quest_check(*tree, network, peer);
        return kind == "v30_quest" ? QNV30Quests::apply(account, id, step, position, where)
                                   : QNV29Quests::apply(account, id, step, position, where);
    }
    if (kind == "v26_mount" || kind == "v26_dismount") {
        return service<QNV26Mounts>(*tree).mutate(peer, account, kind, data);
    }
    if (kind == "v31_school_enter" || kind == "v31_school_ready") {
        return service<V31School>(*tree).mutate(peer, account, kind);
    }
    if (kind == "v30_escape_enter" || kind == "v30_escape_ready") {
        return service<V30Escape>(*tree).mutate(peer, account, kind);
    }
    if (kind == "v25_sky_enter" || kind == "v25_sky_ready") {
        return sky.mutate(peer, account, kind);
    }
    if (kind == "v23_enter" || kind == "v24_ready") {
        return obby.mutate(peer, account, kind);
    }
    if (kind == "raid_exit") {
        return QNV24Return::exit(peer, account, false);
    }
    if (kind == "raid_contract") {
        return service<V18Raid>(*tree).contract_accept(account, engine::text_field(data, "id"));
    }
    if (kind == "v823_loadout") {
        if (!engine::field(data, "product").is_string() || !engine::field(data, "equip").is_boolean()) {
            return "Invalid equipment action.";
        }
        return QNV823Loadout::apply(account, engine::text_field(data, "product"), engine::bool_field(data, "equip"));
    }
    if (one_of(kind, {"equip", "upgrade", "craft_gear"})) {
        return QNV15Equipment::apply(account, kind, data);
    }
    if (kind == "v22_gear") {
        return QNV22Gear::apply(account, data);
    }
    if (shared_world(kind)) {
        return apply_shared(peer, account_id, account, kind, data);
    }
    if (one_of(kind, {"v25_weapon", "v25_supply", "v22_buy_form", "v22_form", "v22_learn", "v22_mana", "v22_brew",
                      "raid_enter", "travel", "summit", "food"})) {
        return V9WorldKinds::apply_ledger(*this, peer, account_id, account, kind, data);
    }
    return UNKNOWN_KIND;
}
