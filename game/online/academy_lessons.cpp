// academy_lessons — the lesson rule of the server, on the account of the asking peer.
#include "game/online/academy_lessons.h"

#include <string>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/academy.h"
#include "game/items/progression.h"
#include "game/items/v151_progress.h"
#include "game/items/v20_progress.h"
#include "game/items/v47_progress.h"
#include "game/online/v33_social_standin.h"
#include "game/online/v9_world.h"

using engine::Variant;

namespace academy_lessons {

namespace {

// Grants a peer its next academy lesson on the server, as one step that either takes full effect
// or leaves the account as it was. `learn_next` checks the peer's right to the lesson, copies the
// account, takes the price, lets `grant` write the rewards and saves the world. A failed save puts
// the copy back, and the messages go out after a successful save. Some lessons also give a weapon,
// with supplies that depend on what `give_weapon` answers.
void add_item(Variant& account, const std::string& id, int64_t count) {
    engine::add_clamped(records::object_at(account, "inventory"), id, count, 0, records::MAX_ITEM_COUNT);
}

// The weapon, unless the account owns it (false then); as solo, the era's Rare weapon stands in for one whose
// tier the account has not reached.
bool give_weapon(const Game* game, Variant& account, const std::string& id) {
    Variant& weapons = records::list_at(account, "weapons");
    if (records::holds(weapons, id)) {
        return false;
    }
    // Without a game the tier can't be looked up, so the weapon is given as asked.
    const bool reached =
        game == nullptr || QNProgression::item_tier(*game, id) <= QNProgression::unlocked_tier(account);
    const std::string granted = reached ? id : QNProgression::loot_weapon(eras::current(account), "Rare");
    if (!records::holds(weapons, granted)) {
        weapons.push_back(granted);
    }
    return true;
}

// What the solo lesson gives, on the account.
void grant(const Game* game, Variant& account, int count) {
    // `count` is the number of lessons after this one and must lie between 1 and `LESSONS`,
    // because `ORDER` is read at `count - 1`: the third lesson takes entry 2.
    account["learned_spells"] = count;
    account["spell"] = std::string(QNAcademy::ORDER[static_cast<size_t>(count - 1)]);
    add_item(account, "cristal_mana", QNAcademy::LESSON_CRYSTALS);
    QNV47Progress::award(account, QNAcademy::LESSON_XP, "quest");
    engine::add_clamped(account, "coins", QNAcademy::LESSON_COINS, 0, records::MAX_COINS);
    if (count == 3) {
        give_weapon(game, account, "mace");
    } else if (count == 5 && give_weapon(game, account, "chainsaw")) {
        // An account that already owns the chainsaw gets no oil; in the same way an owned rifle
        // brings neither rounds nor `sigiliu_academiei`.
        add_item(account, "ulei_ferastrau", QNAcademy::CHAINSAW_OIL);
    } else if (count == QNAcademy::LESSONS && give_weapon(game, account, "rifle")) {
        // Ammunition while the account's passport opens the Industrial era, arrows before.
        add_item(account, QNV20Progress::allows(account, eras::INDUSTRIAL) ? "ammo" : "arrow", QNAcademy::RIFLE_ROUNDS);
        add_item(account, "sigiliu_academiei", 1);
    }
    // Puts the staff in hand after every lesson if it is owned, whatever weapon was held before.
    if (records::holds(engine::field(account, "weapons"), "staff")) {
        account["weapon"] = "staff";
    }
}

} // namespace

bool learn_next(engine::SceneTree& tree, int peer) {
    auto* social = tree.find<V33Social>();
    auto* world = tree.find<V9World>();
    auto* network = tree.find<V7Network>();
    Variant* account = social != nullptr ? social->account(peer) : nullptr;
    if (account == nullptr || world == nullptr || network == nullptr) {
        return false;
    }
    const int count = static_cast<int>(QNAcademy::learned(*account));
    if (count >= QNAcademy::LESSONS || !QNAcademy::exam_passed(*account)) {
        return false;
    }
    // The price goes by the lessons already learned, the grant by the new count: with two learned,
    // `lesson_cost(2)` is paid and `grant` gets 3, the lesson with the mace.
    const Variant cost = QNV151Progress::lesson_cost(count);
    if (!V9World::affordable(*account, cost)) {
        return false;
    }
    // Taken before the payment, so restoring it undoes both the price and the rewards.
    const Variant backup = *account;
    V9World::pay(*account, cost);
    grant(tree.find<Game>(), *account, count + 1);
    if (!world->persist()) {
        *account = backup;
        return false;
    }
    // The player table has its own copy of the count. It follows the save, so that a lesson that
    // was rolled back never shows there; a peer without a row still keeps its lesson.
    if (const auto row = network->players.find(peer); row != network->players.end()) {
        row->second["spell_count"] = count + 1;
    }
    world->_send_profile(peer);
    network->_broadcast("_show_lesson", Variant::array({peer, count + 1}));
    return true;
}

} // namespace academy_lessons
