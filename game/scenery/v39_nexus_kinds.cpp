// QNV39Nexus — the server's v39_ request kinds, the division contract, the dispatcher's hooks around them and
// the client's walk to a division.
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/items/v20_progress.h"
#include "game/items/v38_economy.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v41_ready_standin.h"
#include "game/online/v9_world.h"
#include "game/scenery/v32_nexus.h"
#include "game/scenery/v39_nexus.h"
#include "game/world/v18_catalog.h"

using engine::Variant;

namespace QNV39Nexus {

namespace {

// In metres. The refusal text in members_ready quotes the same 30, so the two must change
// together.
constexpr double PANEL_REACH = 30.0;
constexpr size_t PARTY_MAX = 10;
constexpr size_t EVENT_SEATS = 16;
// Also the cap on counting in quest_progress; the refusal text in claim spells out the same 6.
constexpr int64_t CONTRACT_KILLS = 6;
constexpr int64_t CLAIM_COINS = 80;
constexpr double CLAIM_XP = 120.0;
constexpr int64_t ERA_LIMIT = 1000;
constexpr double ARENA_ENTRY_SECONDS = 60.0;
// Matched letter for letter with the request and passed on to the ready check. A name added here
// without its own branch in activity would go to enter_event.
constexpr std::array<std::string_view, 4> MODES{"Co-op Mission", "World Boss", "Arena", "Era"};

const std::string LEAVE_DIVISION = "Ieși prin cercul colorat înainte de călătorie.";

// Null when the social service is absent or gives no account. Callers write through the pointer,
// so it reaches the account itself and not a copy.
Variant* account_of(engine::SceneTree& tree, int peer) {
    auto* social = tree.find<V33Social>();
    return social != nullptr ? social->account(peer) : nullptr;
}

bool on_nexus(engine::SceneTree& tree, int peer) {
    return QNV26Maps::peer_key(QNV26Maps::session(tree), peer) == "nexus";
}

// Where the server last saw the peer: its player row, never the request.
glm::dvec3 position_of(engine::SceneTree& tree, int peer) {
    const auto* network = tree.find<V7Network>();
    if (network == nullptr) {
        return glm::dvec3(NAN);
    }
    const auto row = network->players.find(peer);
    if (row == network->players.end()) {
        return glm::dvec3(NAN);
    }
    return glm::dvec3(engine::to_vec3(engine::field(row->second, "position"), glm::vec3(NAN)));
}

bool in_division(engine::SceneTree& tree, int peer) {
    return hub_at(position_of(tree, peer), RADIUS) != CENTRAL;
}

// The distance is measured in three dimensions, so height above the panel counts towards the reach
// too.
bool near_panel(engine::SceneTree& tree, int peer, const Division& hub) {
    // A missing row reads as NaN, which is near nothing.
    return glm::distance(position_of(tree, peer), glm::dvec3(hub.center)) <= PANEL_REACH;
}

void place(Variant& account, const glm::vec3& at) {
    account["position"] = engine::from_vec3(at);
}

std::string contract_id() {
    return "nexus_" + engine::to_hex(engine::secure_random_bytes(16));
}

// Returns an empty string on success, like the other request handlers here, and otherwise the text
// for the player. The contract must belong to this era, be unclaimed and have both its kills and
// its boss.
std::string claim(Variant& account, int64_t era) {
    Variant& contract = account["v39_quest"];
    const bool complete = contract.is_object() && engine::int_field(contract, "era", CENTRAL) == era &&
                          !engine::bool_field(contract, "claimed") &&
                          engine::int_field(contract, "kills") >= CONTRACT_KILLS &&
                          engine::int_field(contract, "boss") >= 1;
    if (!complete) {
        return "Contract: 6 inamici și un boss, împreună cu Party-ul.";
    }
    // This flag is what makes the reward a single payment: a repeated claim fails the test above
    // and credits nothing.
    contract["claimed"] = true;
    V38Economy::credit(account, CLAIM_COINS);
    QNV32Profile::award(account, CLAIM_XP, "v39_quest");
    V38Economy::activity(account, "quest", engine::text_field(contract, "id"));
    return "";
}

// The peer alone, or its whole party when it leads one and the entry is not solo.
std::vector<int> group_of(engine::SceneTree& tree, int peer, bool solo, std::string& refusal) {
    const auto* social = tree.find<V33Social>();
    const std::vector<int> party = social != nullptr ? social->members(peer) : std::vector<int>{};
    if (solo || party.empty()) {
        return {peer};
    }
    // The party is still returned along with the refusal, so the caller has to look at refusal
    // before using the group. A non-empty party implies social isn't null.
    if (social->leader(peer) != peer) {
        refusal = "Liderul Party-ului pornește intrarea comună.";
    }
    return party;
}

// The first pass proves that every member has an account; the second dereferences those pointers
// without a check, so the passes can't be swapped. Separate passes also report absence before
// locks, and locks before distance, whoever is at fault.
std::string members_ready(engine::SceneTree& tree, const std::vector<int>& group, const Division& hub) {
    for (const int member : group) {
        if (account_of(tree, member) == nullptr || !ready_peer(tree, member) || !on_nexus(tree, member)) {
            return "Toți colegii trebuie să fie disponibili în Nexus.";
        }
    }
    for (const int member : group) {
        if (!QNV32Profile::allowed(*account_of(tree, member), hub.era)) {
            return std::string("Un coleg nu a deblocat ") + hub.name + ".";
        }
    }
    for (const int member : group) {
        if (!near_panel(tree, member, hub)) {
            return "Adunați întregul Party la același Nexus, la maximum 30 m de panou.";
        }
    }
    return "";
}

// Relies on members_ready having passed, because the account pointers are dereferenced unchecked.
// It has no refusal of its own and moves the accounts only; commit tells the clients.
std::string enter_era(engine::SceneTree& tree, const std::vector<int>& group, const Division& hub) {
    for (size_t i = 0; i < group.size(); ++i) {
        Variant& a = *account_of(tree, group[i]);
        a["v32_map"] = "world";
        a["era"] = hub.era;
        a["v39_checkpoint"] = hub.era;
        // Members stand in a row 1.8 apart so they don't overlap: the first at -21, the third at
        // -21 + 3.6 = -17.4.
        const glm::vec3 ground = QNV18Catalog::ground(&tree, hub.era, -21.0 + 1.8 * static_cast<double>(i), 15.0);
        place(a, ground + glm::vec3(0.0f, 0.2f, 0.0f));
        QNV32Profile::discover(a, hub.era);
        V38Economy::era(a, hub.era);
    }
    return "";
}

std::string enter_event(engine::SceneTree& tree, const std::vector<int>& group, const Division& hub,
                        const std::string& mode) {
    V36Coop& coop = tree.service<V36Coop>();
    const std::string kind = mode == "World Boss" ? "Rift Boss" : "Temporal Invasion";
    // A running event can be joined only if it is of the wanted kind and is tied to no era or to
    // this one. The cooldown matters only when no event is running.
    if (!coop.event.empty()) {
        const int64_t owner = engine::int_field(coop.event, "v39_era", CENTRAL);
        if (engine::text_field(coop.event, "kind") != kind || (owner != CENTRAL && owner != hub.era)) {
            return "Arena Nexus găzduiește o altă activitate; așteaptă încheierea ei.";
        }
    } else if (!coop.cooldown_over) {
        return "Falia se stabilizează; așteaptă următorul eveniment.";
    }
    // Members already in the event hold a seat and aren't counted twice. With 12 seated, a party
    // of five newcomers makes 17 and is refused as a whole, while four still fit.
    const auto newcomers = std::count_if(group.begin(), group.end(), [&](int m) { return !coop.event_member(m); });
    if (coop.event_peers.size() + static_cast<size_t>(newcomers) > EVENT_SEATS) {
        return "Nu sunt suficiente locuri pentru întregul Party.";
    }
    // Taken before the first join, so that a refusal for the third member also undoes the event
    // joins of the first two.
    const Variant tables = backup(tree);
    for (const int member : group) {
        if (std::string refused = coop.feed_join(member, kind); !refused.empty()) {
            rollback(tree, tables);
            return refused;
        }
        // quest_progress compares this era with the one in each contract; without the stamp, kills
        // in the event would count for nobody.
        coop.event["v39_era"] = hub.era;
        Variant& a = *account_of(tree, member);
        a["v39_checkpoint"] = hub.era;
        if (mode == "Co-op Mission") {
            // An unclaimed contract is kept as it is, even one for another era. The condition
            // mirrors the refusal in quest_accept, which is why its result can be ignored.
            const Variant& contract = engine::field(a, "v39_quest");
            if (!contract.is_object() || contract.empty() || engine::bool_field(contract, "claimed")) {
                quest_accept(a, hub.era);
            }
            if (!coop.party_quest_peers.contains(member)) {
                coop.accept_party_quest(member);
            }
        }
    }
    return "";
}

std::string enter_arena(engine::SceneTree& tree, const std::vector<int>& group, const Division& hub) {
    V10Arena& arena = tree.service<V10Arena>();
    // The arena's kind decides the era the group must have unlocked and is sent to. The division's
    // own era is kept only as the checkpoint.
    const int64_t arena_era = arena.arena_kind == "red" ? 3 : 1;
    // A match that has begun still takes entrants up to and including its sixtieth second.
    const bool running_open = arena.phase == "running" && arena.running_seconds <= ARENA_ENTRY_SECONDS;
    if (arena.phase != "open" && !running_open) {
        return "Arena este în pauză sau intrarea s-a închis.";
    }
    if (arena.roster.size() + group.size() > V10Arena::MAX_PLAYERS) {
        return "Nu sunt suficiente locuri în Arena.";
    }
    for (const int member : group) {
        if (!arena.identified(member) || !QNV20Progress::allows(*account_of(tree, member), arena_era)) {
            return "Un coleg nu este pregătit pentru arena acestei epoci.";
        }
    }
    staged_arena = true;
    for (const int member : group) {
        if (!QNV32Profile::allowed(*account_of(tree, member), arena_era)) {
            return "Un coleg nu a deblocat epoca arenei.";
        }
    }
    // Accounts are written only after every member has passed the checks above, so a refusal moves
    // nobody.
    for (size_t i = 0; i < group.size(); ++i) {
        Variant& a = *account_of(tree, group[i]);
        // Rows of five, centred on the portal. Member 0 gets (-2.2, 0, 1.5); member 7 is in the
        // middle of the second row at (0, 0, 2.4).
        const glm::vec3 offset((static_cast<float>(i % 5) - 2.0f) * 1.1f, 0.0f,
                               1.5f + static_cast<float>(i / 5) * 0.9f);
        a["v32_map"] = "world";
        a["era"] = arena_era;
        place(a, arena.map_portal() + offset);
        a["v39_checkpoint"] = hub.era;
    }
    return "";
}

// Picks the group, checks it, then hands over to one entry function. The group is looked at as a
// whole, so either all members enter or the request is refused.
std::string activity(engine::SceneTree& tree, int peer, const Division& hub, const Variant& data) {
    const std::string mode = engine::text_field(data, "mode");
    std::string refusal;
    const std::vector<int> group = group_of(tree, peer, engine::bool_field(data, "solo"), refusal);
    if (!refusal.empty()) {
        return refusal;
    }
    if (group.size() > PARTY_MAX) {
        return "Party: maximum 10 jucători.";
    }
    if (std::find(MODES.begin(), MODES.end(), mode) == MODES.end()) {
        return "Activitate necunoscută.";
    }
    const auto* ready = tree.find<V41Ready>();
    // A group of one needs no confirmation. For a larger one the approval is asked for this exact
    // leader, era, mode and member list, and a missing ready service counts as not approved.
    if (group.size() > 1 && (ready == nullptr || !ready->approved(peer, hub.era, mode, group))) {
        return "Fiecare participant trebuie să confirme Pregătit înainte de intrarea Party-ului.";
    }
    if (std::string refused = members_ready(tree, group, hub); !refused.empty()) {
        return refused;
    }
    std::string entered;
    if (mode == "Era") {
        entered = enter_era(tree, group, hub);
    } else if (mode == "Arena") {
        entered = enter_arena(tree, group, hub);
    } else {
        entered = enter_event(tree, group, hub, mode);
    }
    // Only a successful entry is staged; commit later announces exactly these peers.
    if (entered.empty()) {
        staged = group;
    }
    return entered;
}

// Changes only the position in the account. Both destinations need a free peer on the Nexus who
// stands outside the divisions, so travel can't be used to skip a gate; they differ in target and
// refusal text.
std::string hub_travel(engine::SceneTree& tree, int peer, Variant& account, int64_t era) {
    const bool free_on_nexus = on_nexus(tree, peer) && ready_peer(tree, peer);
    if (era == CENTRAL) {
        if (!free_on_nexus) {
            return "Revino liber în Nexus.";
        }
        if (in_division(tree, peer)) {
            return LEAVE_DIVISION;
        }
        place(account, QNV32Nexus::spawn(peer));
        return "";
    }
    if (!free_on_nexus) {
        return "Revino în Nexus, pe jos și fără o activitate sau un schimb activ.";
    }
    if (in_division(tree, peer)) {
        return LEAVE_DIVISION;
    }
    place(account, approach(era, peer));
    return "";
}

} // namespace

// True when the peer is alive and tied up in nothing else: no event, no active trade, no pending
// return. An absent coop or trade service blocks nobody, but a missing account does.
bool ready_peer(engine::SceneTree& tree, int peer) {
    const Variant* account = account_of(tree, peer);
    // Missing hp reads as 100, thus alive. The negated comparison also turns away NaN, which "hp
    // <= 0" would let through.
    if (account == nullptr || !(engine::float_field(*account, "hp", 100.0) > 0.0)) {
        return false;
    }
    const auto* coop = tree.find<V36Coop>();
    if (coop != nullptr && (!coop->usable(peer) || coop->event_member(peer))) {
        return false;
    }
    const auto* trade = tree.find<V34Trade>();
    if (trade != nullptr && trade->active(peer)) {
        return false;
    }
    // A return ticket counts as absent if it is null or an empty object; any other value, even of
    // the wrong type, keeps the peer busy.
    const Variant& ticket = engine::field(*account, "v24_return");
    return ticket.is_null() || (ticket.is_object() && ticket.empty());
}

// One contract at a time: an unclaimed one blocks the new one, whatever its era, while a claimed
// one is overwritten with fresh counters.
std::string quest_accept(Variant& account, int64_t era) {
    const Variant& held = engine::field(account, "v39_quest");
    if (held.is_object() && !held.empty() && !engine::bool_field(held, "claimed")) {
        return "Ai deja un contract Nexus activ.";
    }
    account["v39_quest"] = Variant{{"id", contract_id()}, {"era", era}, {"kills", 0}, {"boss", 0}, {"claimed", false}};
    return "";
}

void quest_progress(engine::SceneTree& tree, Variant& account, const Variant& enemy) {
    const auto* coop = tree.find<V36Coop>();
    const Variant& held = engine::field(account, "v39_quest");
    if (coop == nullptr || !held.is_object() || held.empty() || engine::bool_field(held, "claimed")) {
        return;
    }
    // Kills count only during an event stamped with the contract's own era. With no event, or one
    // without a stamp, the era reads as CENTRAL and nothing is counted.
    const int64_t event_era = engine::int_field(coop->event, "v39_era", CENTRAL);
    if (event_era == CENTRAL || engine::int_field(held, "era", CENTRAL) != event_era) {
        return;
    }
    Variant& contract = account["v39_quest"];
    // The count stops at the goal: a stored 5 becomes 6, and a stored 6 becomes 7 and is cut back
    // to 6. A boss adds to the kills as well as setting its own mark.
    contract["kills"] =
        std::min(CONTRACT_KILLS, engine::clamped_int(engine::field(contract, "kills"), 0, CONTRACT_KILLS, 0) + 1);
    if (engine::bool_field(enemy, "boss")) {
        contract["boss"] = 1;
    }
}

// Runs the checks from general to specific: known division, unlocked era, then presence at the
// panel. An empty result means success.
std::string apply(engine::SceneTree& tree, int peer, Variant& account, const std::string& kind, const Variant& data) {
    const int64_t era = engine::clamped_int(engine::field(data, "era"), -ERA_LIMIT, ERA_LIMIT, CENTRAL);
    // Drops what an earlier request left staged, so that commit can't announce the wrong group.
    if (kind == "v39_activity") {
        staged.clear();
        staged_arena = false;
    }
    // The way back to the centre is dealt with before the division lookup and the era lock, as
    // neither applies to it.
    if (kind == "v39_hub" && era == CENTRAL) {
        return hub_travel(tree, peer, account, era);
    }
    const Division* hub = division(era);
    if (hub == nullptr) {
        return "Nexus necunoscut.";
    }
    if (!QNV32Profile::allowed(account, era)) {
        return QNV20Progress::locked_message(era);
    }
    // Must come before the panel check, since a traveller is normally not yet near the division
    // asked for.
    if (kind == "v39_hub") {
        return hub_travel(tree, peer, account, era);
    }
    if (!on_nexus(tree, peer) || !ready_peer(tree, peer) || !near_panel(tree, peer, *hub)) {
        return "Apropie-te de panoul Nexus-ului acestei epoci.";
    }
    if (kind == "v39_checkpoint") {
        account["v39_checkpoint"] = era;
        return "";
    }
    if (kind == "v39_quest_accept") {
        return quest_accept(account, era);
    }
    if (kind == "v39_quest_claim") {
        return claim(account, era);
    }
    if (kind != "v39_activity") {
        return "Acțiune Nexus necunoscută.";
    }
    return activity(tree, peer, *hub, data);
}

// Copies the coop tables that joining an event can alter. Accounts aren't part of the record, and
// without a coop service it is an empty object, which rollback takes as nothing to restore.
Variant backup(engine::SceneTree& tree) {
    const auto* coop = tree.find<V36Coop>();
    if (coop == nullptr) {
        return Variant::object();
    }
    return Variant{{"event", coop->event},
                   {"joined", Variant(std::vector<int>(coop->event_peers.begin(), coop->event_peers.end()))},
                   {"enemies", coop->enemies},
                   {"serial", coop->serial}};
}

void rollback(engine::SceneTree& tree, const Variant& record) {
    // Staging is dropped even when the record is empty, so a later commit has no entrants to
    // announce.
    staged.clear();
    staged_arena = false;
    auto* coop = tree.find<V36Coop>();
    if (coop == nullptr || !record.is_object() || record.empty()) {
        return;
    }
    coop->event = engine::field(record, "event");
    coop->event_peers.clear();
    for (const Variant& peer : engine::field(record, "joined")) {
        coop->event_peers.insert(static_cast<int>(engine::to_int(peer)));
    }
    coop->enemies = engine::field(record, "enemies");
    coop->serial = engine::int_field(record, "serial");
}

// Meant to follow a successful apply. Era and map are sent before the position, so clients have
// switched the peer's place before it is warped there; the arena is joined last.
void commit(engine::SceneTree& tree) {
    auto* network = tree.find<V7Network>();
    auto* world = tree.find<V9World>();
    auto* arena = tree.find<V10Arena>();
    // The instance key goes too, as with the dispatcher's own travel broadcast, so rows name the instance entered.
    for (const int peer : staged) {
        const Variant* account = account_of(tree, peer);
        if (network == nullptr || account == nullptr) {
            continue;
        }
        network->_broadcast("_show_era",
                            Variant::array({peer, eras::current(*account), QNV26Maps::for_account(*account),
                                            QNV26Maps::record_instance(*account)}));
        network->_broadcast("_warp_player", Variant::array({peer, engine::field(*account, "position")}));
        if (world != nullptr) {
            world->_send_profile(peer);
        }
        if (staged_arena && arena != nullptr) {
            arena->join_match(peer);
        }
    }
    // Emptied so that a second commit can't repeat the warps or the arena entry; it would only
    // publish the coop state again.
    staged.clear();
    staged_arena = false;
    if (auto* coop = tree.find<V36Coop>()) {
        coop->publish();
    }
}

void local_travel(Game& game, int64_t era) {
    if (division(era) == nullptr) {
        return;
    }
    // When connected, the client changes nothing itself: it sends the request and the server's
    // apply decides. The rest of the function is the offline path with its own lock and division
    // checks.
    if (game_context::connected(game)) {
        if (auto* world = engine::find<V9World>(game)) {
            world->request("v39_hub", Variant{{"era", era}});
        }
        return;
    }
    Variant& s = game.state;
    if (!QNV32Profile::allowed(s, era, QNV32Profile::context(game))) {
        game.say(QNV20Progress::locked_message(era));
        return;
    }
    const glm::dvec3 at(engine::to_vec3(engine::field(s, "position"), glm::vec3(NAN)));
    if (engine::text_field(s, "v32_map") == "nexus" && hub_at(at, RADIUS) != CENTRAL) {
        game.say(LEAVE_DIVISION);
        return;
    }
    QNV32Profile::nexus(s, 0, QNV32Profile::context(game));
    // Written after the switch to the Nexus, so the approach to the division is the position that
    // remains. Signals and the save follow once the state is complete.
    place(s, approach(era));
    game.travel_requested.emit(0);
    game.changed.emit();
    game.save_game(false);
}

} // namespace QNV39Nexus
