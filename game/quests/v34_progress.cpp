// QNV34Progress — the contracts board's rules, counting, board check and modal.
#include "game/quests/v34_progress.h"

#include <algorithm>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/quests/step_quests_client.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace QNV34Progress {

namespace {

// Keeps the contracts and crafting rules together with the modal that drives them. A button calls
// act, which online passes the request to the ledger and in solo play checks the board distance,
// runs apply and redraws the menu on success. A contract row in v34_contracts goes from accept,
// which resets its counters, through progress, which raises them, to claim, which pays and starts
// the cooldown. The rules return an empty string on success and a refusal text otherwise, testing
// their conditions before they take goods or pay rewards.
constexpr glm::vec2 BUTTON{420.0f, 52.0f};

// Linear search by id that returns a pointer into the given table, or null for an unknown id;
// callers must test it before use.
template <typename Row, size_t N> const Row* find(const std::array<Row, N>& rows, std::string_view id) {
    for (const Row& row : rows) {
        if (row.id == id) {
            return &row;
        }
    }
    return nullptr;
}

// Clamps a counter to 0..cap with 0 as fallback, so a contract with no row yet reads as zero
// progress.
int64_t number(const Variant& row, std::string_view key, int64_t cap) {
    return engine::clamped_int(engine::field(row, key), 0, cap, 0);
}

bool active(const Variant& row) {
    return engine::bool_field(row, "active");
}

// Supply is judged by two separate counters, and both must be full: 3 electronics with 2
// mechanical parts is not complete. Other contracts compare a single progress counter with their
// goal.
bool complete(const Contract& contract, const Variant& row) {
    if (contract.id == "supply") {
        return number(row, "electronics", SUPPLY_PARTS) >= SUPPLY_PARTS &&
               number(row, "mechanical_parts", SUPPLY_PARTS) >= SUPPLY_PARTS;
    }
    return number(row, "progress", contract.goal) >= contract.goal;
}

// Coins are clamped at 0, but an item count is simply reduced, so the caller must have checked
// that enough is held.
void take(Variant& a, std::string_view item, int64_t amount) {
    if (item == "coins") {
        engine::add_clamped(a, "coins", -amount, 0, records::MAX_COINS);
        return;
    }
    records::object_at(a, "inventory")[std::string(item)] = records::held(a, item) - amount;
}

int64_t have(const Variant& a, std::string_view item) {
    return item == "coins" ? engine::clamped_int(engine::field(a, "coins"), 0, records::MAX_COINS, 0)
                           : records::held(a, item);
}

std::string medkit(Variant& a) {
    const double hp = engine::float_field(a, "hp", FULL_HP);
    const int64_t kits = records::held(a, "modern_medkit");
    // The negated comparison refuses a NaN hp along with full health, so no kit is spent on
    // either.
    if (kits <= 0 || !(hp < FULL_HP)) {
        return "Ai nevoie de un medkit și HP sub 100.";
    }
    a["inventory"]["modern_medkit"] = kits - 1;
    // Negative hp is raised to 0 before healing, and the result stops at FULL_HP. With the 45 and
    // 100 given in the texts, 30 becomes 75 and 80 becomes 100.
    a["hp"] = std::min(FULL_HP, std::max(hp, 0.0) + static_cast<double>(MEDKIT_HP));
    return "";
}

std::string craft(Variant& a, const std::string& id) {
    const Recipe* recipe = find(RECIPES, id);
    if (recipe == nullptr) {
        return "Rețetă necunoscută.";
    }
    if (recipe->weapon && records::holds(engine::field(a, "weapons"), recipe->result)) {
        return "Deții deja această armă.";
    }
    // The whole cost is checked in one pass and taken in another further down, so a shortage of
    // the last material leaves the earlier ones untouched. An empty item name is an unused cost
    // slot and is skipped.
    for (const auto& [item, amount] : recipe->cost) {
        if (!item.empty() && have(a, item) < amount) {
            return "Materiale insuficiente.";
        }
    }
    // Room for the result is tested before payment, since materials already taken would not be
    // returned. Weapons skip this test: they go on a list without counts, where the duplicate
    // check above applies instead.
    if (!recipe->weapon && records::held(a, recipe->result) + recipe->amount > records::MAX_ITEM_COUNT) {
        return "Inventar plin.";
    }
    for (const auto& [item, amount] : recipe->cost) {
        if (!item.empty()) {
            take(a, item, amount);
        }
    }
    if (recipe->weapon) {
        records::list_at(a, "weapons").push_back(std::string(recipe->result));
    } else {
        a["inventory"][std::string(recipe->result)] = records::held(a, recipe->result) + recipe->amount;
    }
    return "";
}

std::string accept(Variant& rows, const Contract& contract, int64_t now) {
    const Variant& row = engine::field(rows, contract.id);
    if (active(row)) {
        return "Contractul este deja activ.";
    }
    // The time at which the contract opens again, in Unix seconds. With next at 1600 and now at
    // 1000, the refusal reports 600 seconds left; a row without the key gives 0 and does not wait.
    const int64_t next = engine::clamped_int(engine::field(row, "next"), 0, INT64_MAX, 0);
    if (now < next) {
        char text[96];
        std::snprintf(text, sizeof text, "Contractul revine peste %lld secunde.", static_cast<long long>(next - now));
        return text;
    }
    // The row is replaced as a whole, which clears counters left from the previous round; claim
    // does not reset them.
    rows[std::string(contract.id)] =
        Variant{{"active", true}, {"progress", 0}, {"electronics", 0}, {"mechanical_parts", 0}, {"next", 0}};
    return "";
}

std::string claim(Variant& a, const Contract& contract, int64_t now) {
    Variant& rows = a["v34_contracts"];
    if (!active(engine::field(rows, contract.id))) {
        return "Acceptă mai întâi contractul.";
    }
    if (!complete(contract, rows[std::string(contract.id)])) {
        return "Obiectivul nu este încă finalizat.";
    }
    const bool supply = contract.id == "supply";
    // Full counters are not enough for supply: they record what was gathered, and the parts may
    // have been spent since. The inventory must still hold them, which also keeps the two take
    // calls below from going negative.
    if (supply &&
        (records::held(a, "electronics") < SUPPLY_PARTS || records::held(a, "mechanical_parts") < SUPPLY_PARTS)) {
        return "Adu fizic 3 Electronics și 3 Mechanical Parts pentru livrare.";
    }
    // The row is closed before the record gains any key: a new key moves the record's members.
    Variant& row = rows[std::string(contract.id)];
    row["active"] = false;
    // Saturating addition keeps a very late clock value from overflowing into a past time that
    // would cancel the cooldown.
    row["next"] = engine::saturating_add(now, COOLDOWN_S);
    if (supply) {
        take(a, "electronics", SUPPLY_PARTS);
        take(a, "mechanical_parts", SUPPLY_PARTS);
    }
    QNV32Profile::award(a, static_cast<double>(contract.xp), "mission");
    engine::add_clamped(a, "coins", contract.coins, 0, records::MAX_COINS);
    return "";
}

bool on_present_world(const Variant& a) {
    return QNV26Maps::for_account(a) == "world" && eras::current(a) == PRESENT_ERA;
}

} // namespace

// Prepares the members that the rules index directly. A record that is not an object is left
// alone, and an existing medkit count is kept.
void ensure(Variant& a) {
    if (!a.is_object()) {
        return;
    }
    records::object_at(a, "v34_contracts");
    Variant& inventory = records::object_at(a, "inventory");
    if (!inventory.contains("modern_medkit")) {
        inventory["modern_medkit"] = 0;
    }
}

// Dispatches by kind after preparing the record. The medkit needs no id, so it is handled before
// the lookup; craft ids are searched in RECIPES and the others in CONTRACTS. Distance to the board
// is not part of this rule: act tests it beforehand in solo play.
std::string apply(Variant& a, const std::string& kind, const Variant& data, int64_t now) {
    ensure(a);
    if (kind == "v34_medkit") {
        return medkit(a);
    }
    const std::string id = engine::text_field(data, "id");
    if (kind == "v34_craft") {
        return craft(a, id);
    }
    const Contract* contract = find(CONTRACTS, id);
    if (contract == nullptr) {
        return "Contract necunoscut.";
    }
    if (kind == "v34_contract_accept") {
        return accept(a["v34_contracts"], *contract, now);
    }
    if (kind == "v34_contract_claim") {
        return claim(a, *contract, now);
    }
    return "Acțiune necunoscută.";
}

// Credits an event to the active contracts it matches. Kind is either a contract's own id or, for
// supply, the name of the part, which doubles as the counter's key.
void progress(Variant& a, const std::string& kind, int64_t amount) {
    ensure(a);
    if (!a.is_object() || amount <= 0) {
        return;
    }
    Variant& rows = a["v34_contracts"];
    for (const Contract& contract : CONTRACTS) {
        // The contains test comes first because indexing a missing id would insert an empty row
        // for a contract that was never accepted.
        if (!rows.contains(contract.id) || !active(rows[std::string(contract.id)])) {
            continue;
        }
        Variant& row = rows[std::string(contract.id)];
        if (contract.id == "supply" && (kind == "electronics" || kind == "mechanical_parts")) {
            // Counters stop at their target, so surplus is not carried over: 2 parts plus 4 more
            // gives 3 of 3.
            row[kind] = std::min(engine::saturating_add(number(row, kind, SUPPLY_PARTS), amount), SUPPLY_PARTS);
        } else if (contract.id != "supply" && kind == contract.id) {
            row["progress"] =
                std::min(engine::saturating_add(number(row, "progress", contract.goal), amount), contract.goal);
        }
    }
}

// Picks the board by where the account is: PRESENT_BOARD on the world map in the present era,
// NEXUS_BOARD in the nexus. Elsewhere the answer is false whatever the position.
bool near_board(const Variant& a, const glm::dvec3& position) {
    const bool present = on_present_world(a);
    if (!present && QNV26Maps::for_account(a) != "nexus") {
        return false;
    }
    return glm::distance(position, present ? PRESENT_BOARD : NEXUS_BOARD) <= BOARD_REACH_M;
}

void act(const std::string& kind, const Variant& data) {
    Game* game = engine::find<Game>();
    if (game == nullptr) {
        return;
    }
    if (step_quests_client::online()) {
        if (auto* ledger = engine::find<Ledger>(*game)) {
            ledger->request(kind, data);
        }
        return;
    }
    // The medkit can be used anywhere. Accepting, claiming and crafting need a known player
    // position near the board, so a missing position is refused like one too far away.
    if (kind != "v34_medkit") {
        const std::optional<glm::dvec3> at = step_quests_client::player_position();
        if (!at || !near_board(game->state, *at)) {
            game->say("Apropie-te de panoul de contracte.");
            return;
        }
    }
    engine::SceneTree* tree = game->get_tree();
    // Whole Unix seconds, the unit in which the row's next is stored. Without a tree the time is
    // 0, which leaves a contract with a stored cooldown closed.
    const int64_t now = tree != nullptr ? static_cast<int64_t>(tree->clock().unix_time()) : 0;
    if (const std::string refusal = apply(game->state, kind, data, now); !refusal.empty()) {
        game->say(refusal);
        return;
    }
    game->save_game(false);
    game->changed.emit();
    // Redrawn after success so that counters and buttons match the changed state; a refusal
    // returns earlier and leaves the modal as it was.
    menu();
}

void menu() {
    QNUI* ui = step_quests_client::interface();
    if (ui == nullptr) {
        return;
    }
    Variant record = step_quests_client::state();
    ensure(record);
    ui->open_modal("CO-OP CONTRACTS / CRAFTING", "Panoul lui Dax • recompense individuale • cooldown 10 minute",
                   "v34_contracts");
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    // One buffer serves several labels in turn; each text is copied into a std::string for its
    // label before the next snprintf overwrites it.
    char text[256];
    for (const Contract& contract : CONTRACTS) {
        const Variant& row = engine::field(record["v34_contracts"], contract.id);
        if (contract.id == "supply") {
            std::snprintf(text, sizeof text, "Electronics %lld/3 • Parts %lld/3",
                          static_cast<long long>(number(row, "electronics", SUPPLY_PARTS)),
                          static_cast<long long>(number(row, "mechanical_parts", SUPPLY_PARTS)));
        } else {
            std::snprintf(text, sizeof text, "%lld / %lld",
                          static_cast<long long>(number(row, "progress", contract.goal)),
                          static_cast<long long>(contract.goal));
        }
        ui->label(rows, std::string(contract.name) + " • " + text, 20, QNUI::GOLD);
        std::snprintf(text, sizeof text, "\n+%lld XP / +%lld coins", static_cast<long long>(contract.xp),
                      static_cast<long long>(contract.coins));
        ui->label(rows, std::string(contract.description) + text, 16);
        // This reflects acceptance, not completion: an unfinished contract also shows the claim
        // button, and claim then answers with the refusal.
        const bool claimable = active(row);
        ui->button(
            rows, claimable ? "CLAIM REWARD" : "ACCEPT CONTRACT",
            [claimable, id = std::string(contract.id)] {
                act(claimable ? "v34_contract_claim" : "v34_contract_accept", Variant{{"id", id}});
            },
            BUTTON, true);
    }
    ui->label(rows, "MODERN CRAFTING", 22, QNUI::ACCENT);
    const Game* game = engine::find<Game>();
    for (const Recipe& recipe : RECIPES) {
        std::string cost;
        for (const auto& [item, amount] : recipe.cost) {
            if (!item.empty()) {
                const std::string name = game != nullptr ? game->item_name(std::string(item)) : std::string(item);
                cost += (cost.empty() ? "" : ", ") + std::to_string(amount) + " " + name;
            }
        }
        ui->label(rows, cost, 16, QNUI::MUTED);
        // Recipes are listed whether or not they can be afforded; craft checks materials,
        // duplicates and room when the button is pressed.
        ui->button(
            rows, "CRAFT • " + std::string(recipe.name),
            [id = std::string(recipe.id)] {
                act("v34_craft", Variant{{"id", id}});
            },
            BUTTON);
    }
    ui->button(
        rows, "USE MODERN MEDKIT • +45 HP", [] { act("v34_medkit"); }, BUTTON);
}

} // namespace QNV34Progress
