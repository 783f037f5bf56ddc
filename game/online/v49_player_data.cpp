// V49PlayerData — public player state, its publishing and merging, and the solo campaign record.
#include "game/online/v49_player_data.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string_view>

#include "addons/network/v7_network.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/items/v15_equipment.h"
#include "game/items/v47_progress.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v53_profile.h"
#include "game/online/v64_sessions.h"
#include "game/server_ops/v45_production.h"

using engine::Variant;

namespace {

// Only null falls back. A stored false, 0 or empty list is a real value and is kept: a shield
// saved as false stays false although its fallback is true.
Variant copy_or(const Variant& record, std::string_view key, Variant fallback) {
    const Variant& value = engine::field(record, key);
    return value.is_null() ? std::move(fallback) : value;
}

// Level and xp of a record as the progression rules read them, without touching the record.
Variant progress_of(const Variant& record) {
    // The rules work on a small copy holding just the keys they need, so callers can pass a const
    // account or save.
    Variant copy = Variant::object();
    for (const char* key : {"level", "xp", "v47_progress_schema", "points"}) {
        if (engine::has_field(record, key)) {
            copy[key] = engine::field(record, key);
        }
    }
    QNV47Progress::ensure(copy);
    return copy;
}

size_t json_characters(const Variant& value) {
    const std::string text = engine::to_json(value);
    // Counts characters rather than bytes by skipping UTF-8 continuation bytes, whose top two bits
    // are 10: a two-byte letter counts once.
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool known(const Variant& table, const std::string& id) {
    return engine::field(table, id).is_object();
}

// Keeps level and xp consistent: xp is held between the level's own threshold and one below the
// next. A level 5 record with too much xp ends at threshold(6) - 1, with too little at
// threshold(5).
void import_level(Variant& account, const Variant& source) {
    const int64_t level = engine::clamped_int(engine::field(source, "level"), 1, QNV47Progress::MAX_LEVEL, 1);
    account["level"] = level;
    // The top level has no next threshold to bound the xp, so its own threshold is used and the
    // source's xp is ignored.
    if (level >= QNV47Progress::MAX_LEVEL) {
        account["xp"] = QNV47Progress::threshold(QNV47Progress::MAX_LEVEL);
        return;
    }
    const int64_t low = QNV47Progress::threshold(level);
    account["xp"] = engine::clamped_int(engine::field(source, "xp"), low, QNV47Progress::threshold(level + 1) - 1, low);
}

void import_gear(Variant& account, const Variant& source, const Variant& catalog) {
    // Gear must be merged before the equipped slots, because a slot is filled only with an item
    // already in the account's gear.
    Variant& gear = records::object_at(account, "gear");
    const Variant& given = engine::field(source, "gear");
    if (given.is_object()) {
        for (const auto& [id, level] : given.items()) {
            if (known(catalog, id)) {
                // Replaces the level the account had for this id; a given 7 becomes 3. Ids outside
                // the catalog are skipped.
                gear[id] = engine::clamped_int(level, 0, V49PlayerData::MAX_GEAR_LEVEL, 0);
            }
        }
    }
    Variant& equipped = records::object_at(account, "equipped");
    const Variant& wanted = engine::field(source, "equipped");
    for (const std::string_view slot : QNV15Equipment::SLOTS) {
        const std::string id = engine::text_field(wanted, slot);
        // The item must be in the account's gear and belong to this very slot in the catalog.
        // Otherwise the slot keeps what the account had.
        if (gear.contains(id) && engine::text_field(engine::field(catalog, id), "slot") == slot) {
            equipped[std::string(slot)] = id;
        }
    }
}

void import_arms(Variant& account, const Variant& source, const Variant& data) {
    Variant& weapons = records::list_at(account, "weapons");
    const Variant& given = engine::field(source, "weapons");
    if (given.is_array()) {
        for (const auto& entry : given) {
            // The type test comes first because the later two read the entry as a string. The last
            // one keeps repeated ids from being added twice.
            if (entry.is_string() && known(engine::field(data, "weapons"), entry.get_ref<const std::string&>()) &&
                !records::holds(weapons, entry.get_ref<const std::string&>())) {
                weapons.push_back(entry);
            }
        }
    }
    const std::string weapon = engine::text_field(source, "weapon", "sword");
    // Checked against the merged list, so a weapon that was refused above cannot become the held
    // one; the account's current choice then stays.
    if (records::holds(weapons, weapon)) {
        account["weapon"] = weapon;
    }
}

void import_inventory(Variant& account, const Variant& source, const Variant& data) {
    Variant& inventory = records::object_at(account, "inventory");
    const Variant& given = engine::field(source, "inventory");
    if (!given.is_object()) {
        return;
    }
    for (const auto& [id, count] : given.items()) {
        if (engine::has_field(engine::field(data, "items"), id)) { // the item table maps an id to its name
            // Sets the count instead of adding to it, so importing the same record twice gives the
            // same inventory.
            inventory[id] = engine::clamped_int(count, 0, records::MAX_ITEM_COUNT, 0);
        }
    }
}

} // namespace

void V49PlayerData::_ready() {
    if (auto* network = engine::find<V7Network>(get_tree())) {
        attach(*network);
    }
}

void V49PlayerData::attach(V7Network& network) {
    // A second set of connections would merge each record twice: _state accepts an equal serial,
    // so changed would also fire twice.
    if (attached_) {
        return;
    }
    attached_ = true;
    network.player_data.connect(life(), [this](int peer, const Variant& value) { _state(peer, value); });
    // Forgetting the last records makes the first publish of a new session go out even if the
    // state equals that of the previous session.
    network.session_started.connect(life(), [this](bool) { published.clear(); });
    network.session_ended.connect(life(), [this](const std::string&) { published.clear(); });
    network.player_left.connect(life(), [this](int peer) {
        // Dropped before the signal, so a later player under the same peer number is not compared
        // with this one's last record.
        published.erase(peer);
        changed.emit(peer);
    });
}

// ------------------------------------------------------------------------------------------------ server

Variant V49PlayerData::public_state(int peer) {
    engine::SceneTree* tree = get_tree();
    auto* social = engine::find<V33Social>(tree);
    const auto* network = engine::find<V7Network>(tree);
    const Variant* account = social != nullptr ? social->account(peer) : nullptr;
    // Without a network the iterator is only a placeholder; the null test in the next condition
    // comes before the comparison and keeps it from being used.
    const auto row = network != nullptr ? network->players.find(peer) : std::map<int, Variant>::const_iterator{};
    if (account == nullptr || network == nullptr || row == network->players.end()) {
        return Variant::object();
    }
    // Level and xp come from the normalised copy, not straight from the account, which stays
    // unchanged.
    const Variant progress = progress_of(*account);
    const auto* sessions = engine::find<V64Sessions>(tree);
    const auto slot =
        sessions != nullptr ? sessions->slots.find(peer) : std::map<int, V64Sessions::Slot>::const_iterator{};
    // The slot iterator is compared only when the session node exists. A peer without a slot is
    // published with generation 0.
    const bool has_slot = sessions != nullptr && slot != sessions->slots.end();
    const Variant& line = row->second;
    return Variant{
        {"player_id", engine::text_field(*account, "player_id")},
        {"level", engine::int_field(progress, "level", 1)},
        {"xp", engine::int_field(progress, "xp")},
        {"hp", engine::float_field(*account, "hp", 100.0)},
        {"mana", engine::float_field(line, "mana", 100.0)},
        {"weapon", engine::clamped_int(engine::field(line, "weapon"), -1, INT32_MAX, -1)},
        {"appearance",
         engine::field(line, "appearance").is_object() ? engine::field(line, "appearance") : Variant::object()},
        {"action", engine::clamped_int(engine::field(line, "action"), 0, 255, 0)},
        {"join_phase", engine::text_field(line, "join_phase", RESERVED)},
        {"secondary_weapon", engine::text_field(*account, "secondary_weapon")},
        {"backpack", engine::text_field(*account, "backpack", "default")},
        {"era", engine::int_field(*account, "era")},
        {"battle", copy_or(*account, "v49_battle", Variant::object())},
        {"trade_items", Variant::object()},
        {"map", QNV26Maps::for_account(*account)},
        {"instance", QNV26Maps::record_instance(*account)},
        {"serial", serial},
        {"scene_generation", has_slot ? slot->second.generation : 0},
    };
}

void V49PlayerData::publish(int peer) {
    // Advances before the state is built, because public_state puts the counter in the record. It
    // also advances when nothing is sent, so clients may see gaps but no step back.
    ++serial;
    Variant state = public_state(peer);
    if (state.empty()) {
        return;
    }
    // The serial differs on each call and would make every comparison fail, so it is left out. Two
    // pushes with the same hp and gear, at serials 7 and 8, send only the first.
    Variant compared = state;
    compared.erase("serial");
    const auto last = published.find(peer);
    if (last != published.end() && last->second == compared) {
        return;
    }
    // Stores the copy without the serial; the record that goes out below still carries it.
    published[peer] = std::move(compared);
    if (auto* network = engine::find<V7Network>(get_tree())) {
        network->_broadcast_v49_data(peer, state);
    }
}

void V49PlayerData::send_existing(int to) {
    auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr || !network->active() || !network->multiplayer.is_server()) {
        return;
    }
    // The peer numbers are copied first because _state, called in the loop below, writes into the
    // player rows and emits changed, whose listeners should not run while players is being walked.
    std::vector<int> peers;
    for (const auto& [peer, row] : network->players) {
        peers.push_back(peer);
    }
    for (const int peer : peers) {
        // Neither advances the serial nor touches published. The record carries the current
        // counter, and a receiver that already holds the same serial still accepts it.
        const Variant state = public_state(peer);
        if (state.empty()) {
            continue;
        }
        // A host that asks for its own copy merges it directly instead of calling itself over the
        // network.
        if (to == network->multiplayer.get_unique_id()) {
            _state(peer, state);
        } else {
            // The add-on's own call for published states, to this one client.
            network->multiplayer.call(to, "V7Network", "_v49_data", Variant::array({peer, state}));
        }
    }
}

// ------------------------------------------------------------------------------------------------ client

void V49PlayerData::_state(int peer, const Variant& value) {
    auto* network = engine::find<V7Network>(get_tree());
    if (network == nullptr || !value.is_object()) {
        return;
    }
    const auto found = network->players.find(peer);
    if (found == network->players.end()) {
        return;
    }
    Variant& row = found->second;
    // A missing serial reads as -1, which passes only while the row has no serial of its own. With
    // 12 in the row, 11 is dropped and 12 is merged again.
    const int64_t record_serial = engine::clamped_int(engine::field(value, "serial"), -1, INT64_MAX, -1);
    if (record_serial < engine::clamped_int(engine::field(row, "data_serial"), -1, INT64_MAX, -1)) {
        return;
    }
    const int64_t generation = engine::clamped_int(engine::field(value, "scene_generation"), 0, INT64_MAX, 0);
    const int64_t held = engine::clamped_int(engine::field(row, "scene_generation"), 0, INT64_MAX, 0);
    // A record from an earlier scene is dropped even when its serial is newer.
    if (generation < held) {
        return;
    }
    // Within one generation a finished join does not fall back to loading. A higher generation may
    // do so, since it stands for a new scene load.
    if (generation == held && engine::text_field(row, "join_phase") == V64Sessions::JOIN_COMPLETE &&
        engine::text_field(value, "join_phase") == V64Sessions::LOADING_SCENE) {
        return;
    }
    // Merges key by key, so row entries the record does not mention survive.
    for (const auto& [key, field] : value.items()) {
        row[key] = field;
    }
    // Written after the loop so that a key of the same name in the record cannot replace the
    // guard's value. The next record is measured against it.
    row["data_serial"] = record_serial;
    row["data_ready"] = true;
    // Emitted last, when listeners can read the complete row.
    changed.emit(peer);
}

// ------------------------------------------------------------------------------------------------ campaign

Variant V49PlayerData::campaign(const Variant& state) {
    // Level and xp pass through the progression rules; the other values are copied as saved, with
    // bounds applied on import. Some keys are renamed to what bootstrap reads: v15_gear becomes
    // gear, v15_equipped becomes equipped, and bullion is lifted out of v8.
    const Variant progress = progress_of(state);
    return Variant{
        {"level", engine::int_field(progress, "level", 1)},
        {"xp", engine::int_field(progress, "xp")},
        {"skills", copy_or(state, "skills", Variant::array())},
        {"points", copy_or(state, "points", 1)},
        {"gear_levels", copy_or(state, "gear_levels", Variant::object())},
        {"shield", copy_or(state, "shield", true)},
        {"gear", copy_or(state, "v15_gear", Variant::object())},
        {"equipped", copy_or(state, "v15_equipped", Variant::object())},
        {"weapons", copy_or(state, "weapons", Variant::array())},
        {"weapon", copy_or(state, "weapon", "sword")},
        {"inventory", copy_or(state, "inventory", Variant::object())},
        {"coins", copy_or(state, "coins", 0)},
        {"bullion", copy_or(engine::field(state, "v8"), "bullion", 0)},
        {"gender", copy_or(state, "gender", "male")},
    };
}

void V49PlayerData::bootstrap(Variant& account, const std::string& /*account_id*/, const Variant& source) {
    engine::SceneTree* tree = get_tree();
    const auto* production = engine::find<V45Production>(tree);
    // Each refusal happens before the first write, so a refused record leaves the account exactly
    // as it was. The object test precedes the length test, which has to serialise the whole
    // record.
    if ((production != nullptr && production->production) || !source.is_object() ||
        json_characters(source) > CAMPAIGN_CHARS) {
        return;
    }
    const Variant& catalog = QNV15Equipment::catalog();
    // Runs before the import, so the level and xp set by import_level are the ones that remain.
    QNV47Progress::ensure(account);
    const auto* game = engine::find<Game>(tree);
    // Without a game node the tables are empty: no weapon or item id is then recognised, while
    // gear still imports because its catalog comes from elsewhere.
    const Variant data = game != nullptr ? game->data : Variant::object();
    import_level(account, source);
    import_gear(account, source, catalog);
    import_arms(account, source, data);
    import_inventory(account, source, data);
    // Too much is cut, not refused: 5000000 coins become 1000000. A record without coins starts
    // with 200, one without bullion with 0.
    account["coins"] = engine::clamped_int(engine::field(source, "coins"), 0, MAX_COINS, DEFAULT_COINS);
    account["bullion"] = engine::clamped_int(engine::field(source, "bullion"), 0, MAX_BULLION, 0);
    account["gender"] = engine::text_field(source, "gender") == "female" ? "female" : "male";
    // Set only once the steps above have run; an early return leaves the mark off.
    account["v49_campaign_imported"] = true;
    QNV53Profile::campaign_extra(account, source, data, production != nullptr && production->production);
}
