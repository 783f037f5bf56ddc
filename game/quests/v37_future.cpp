// QNV37Future — the future era's missions: the rule, the terminals' and the claim buttons' action, the modal.
#include "game/quests/v37_future.h"

#include <charconv>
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
#include "game/world/v18_catalog.h"

using engine::Variant;

namespace QNV37Future {

namespace {

constexpr glm::vec2 BUTTON{360.0f, 52.0f};

// The pointer leads into the constant table, so it stays valid and is not owned by the caller;
// null means an unknown id.
const Quest* find(std::string_view id) {
    for (const Quest& quest : QUESTS) {
        if (quest.id == id) {
            return &quest;
        }
    }
    return nullptr;
}

// The place has only x and z, so the ground supplies its height. The distance is measured in all
// three axes: a player well above or below the place is out of reach even at the same x and z.
bool near(const glm::dvec3& p, engine::SceneTree* tree, const glm::dvec2& place, double reach) {
    const glm::dvec3 at(QNV18Catalog::ground(tree, ERA, place.x, place.y));
    return glm::distance(p, at) <= reach;
}

// The terminal number of "beacon_<n>", -1 for any other id.
int beacon(std::string_view id) {
    if (!id.starts_with(BEACON_PREFIX)) {
        return -1;
    }
    const std::string_view digits = id.substr(BEACON_PREFIX.size());
    int n = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The whole remainder must be a number from 0 to 2. "beacon_1" gives 1; "beacon_1x" stops
    // before the end, "beacon_3" is out of range and "beacon_" fails to parse, so each of these
    // gives -1.
    return error == std::errc() && end == digits.data() + digits.size() && n >= 0 && n < 3 ? n : -1;
}

bool claimed(const Variant& a, std::string_view id) {
    return records::holds(engine::field(engine::field(a, "v37_future"), "claimed"), id);
}

// Every refusal comes before the first write, so a refused claim takes no materials and pays
// nothing. Relies on apply having already made v37_future an object and tested the era and the
// distance.
std::string claim(Variant& a, const Quest& quest) {
    Variant& future = a["v37_future"];
    if (records::holds(engine::field(future, "claimed"), quest.id)) {
        return "Misiune deja recompensată.";
    }
    // The size alone is enough, because apply adds a terminal only when its number is not in the
    // list yet: three entries are three different terminals.
    if (quest.id == "signal" && records::list_at(future, "signals").size() < BEACONS.size()) {
        return "Activează cele trei terminale: −58/64, 58/62, 50/−56.";
    }
    // All materials are checked before any is taken. For the relay, 6 metal with only 2 crystal is
    // refused and the metal stays. Empty names are unused cost slots.
    for (const auto& [item, amount] : quest.cost) {
        if (!item.empty() && records::held(a, item) < amount) {
            return "Materiale necesare: " + cost_text(quest);
        }
    }
    // Claimed before the record gains any key: a new key moves the record's members.
    records::list_at(future, "claimed").push_back(std::string(quest.id));
    for (const auto& [item, amount] : quest.cost) {
        if (!item.empty()) {
            records::object_at(a, "inventory")[std::string(item)] = records::held(a, item) - amount;
        }
    }
    // The sum is held within 0 and MAX_COINS, so a reward close to the cap is paid only in part.
    engine::add_clamped(a, "coins", quest.coins, 0, records::MAX_COINS);
    QNV32Profile::award(a, static_cast<double>(quest.xp), "mission");
    return "";
}

} // namespace

std::string cost_text(const Quest& quest) {
    std::string text;
    for (const auto& [item, amount] : quest.cost) {
        // The comma depends on whether text has content yet, not on the slot's index, so a skipped
        // slot leaves no stray separator.
        if (!item.empty()) {
            text += (text.empty() ? "" : ", ") + std::string(item) + " " + std::to_string(amount);
        }
    }
    return text;
}

std::string apply(Variant& a, const std::string& id, const glm::dvec3& p, engine::SceneTree* tree) {
    // The era and map gate comes first, so a record that fails it is returned unchanged.
    if (eras::current(a) != ERA || QNV26Maps::for_account(a) != "world") {
        return "Disponibil în Epoca Viitor.";
    }
    Variant& future = a["v37_future"];
    if (!future.is_object()) {
        future = Variant::object();
    }
    // The returned lists are not used here; the calls are made for their effect on the record,
    // which the code below reads and appends to directly.
    records::list_at(future, "signals");
    records::list_at(future, "claimed");
    if (id.starts_with(BEACON_PREFIX)) {
        const int n = beacon(id);
        // The sign is tested before the cast: a -1 turned into size_t would index far outside
        // BEACONS.
        if (n < 0 || !near(p, tree, BEACONS[static_cast<size_t>(n)], BEACON_REACH_M)) {
            return "Apropie-te de semnal.";
        }
        // Activating the same terminal again succeeds but adds no second entry, which keeps the
        // count in claim honest.
        if (!records::holds_number(future["signals"], n)) {
            future["signals"].push_back(n);
        }
        return "";
    }
    const Quest* quest = find(id);
    // An unknown mission id gets the same refusal as standing more than 5 m from the headquarters.
    if (quest == nullptr || !near(p, tree, HQ, HQ_REACH_M)) {
        return "Apropie-te de inginerul Astra.";
    }
    return claim(a, *quest);
}

void activate(const std::string& id) {
    Game* game = engine::find<Game>();
    if (game == nullptr) {
        return;
    }
    // Online, nothing changes locally: the request carries just the id, and the return holds even
    // without a ledger, so the solo rule below never runs online.
    if (step_quests_client::online()) {
        if (auto* ledger = engine::find<Ledger>(*game)) {
            ledger->request("v37_future_quest", Variant{{"id", id}});
        }
        return;
    }
    const std::optional<glm::dvec3> at = step_quests_client::player_position();
    if (!at) {
        return;
    }
    // On success apply has already changed the solo state, so listeners are told and the game is
    // saved afterwards. A refusal is only shown.
    if (const std::string refusal = apply(game->state, id, *at, game->get_tree()); !refusal.empty()) {
        game->say(refusal);
        return;
    }
    game->changed.emit();
    game->save_game(false);
    game->say("Viitor • progres salvat / recompensă primită.");
}

void menu() {
    QNUI* ui = step_quests_client::interface();
    if (ui == nullptr) {
        return;
    }
    const Variant& record = step_quests_client::state();
    ui->open_modal("ASTRA • FUTURE MISSIONS", "Misiuni noi • recompense individuale • fără resetarea campaniei",
                   "v37_future");
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    for (const Quest& quest : QUESTS) {
        const bool done = claimed(record, quest.id);
        // snprintf cuts a longer text to fit the buffer. The name is copied into a std::string
        // because %s needs a terminated string, which a string_view does not promise.
        char line[160];
        std::snprintf(line, sizeof line, "%s • %lld XP / %lld coins%s", std::string(quest.name).c_str(),
                      static_cast<long long>(quest.xp), static_cast<long long>(quest.coins), done ? " ✓" : "");
        ui->label(rows, line, 18, QNUI::ACCENT);
        ui->label(rows, quest.id == "signal" ? "3 terminale de activat" : cost_text(quest), 16, QNUI::MUTED);
        engine::Button* button = ui->button(
            rows, "CLAIM / DELIVER",
            [id = std::string(quest.id)] {
                activate(id);
                // The interface is looked up again at the click instead of being captured. The
                // modal closes whether or not the claim was accepted.
                if (QNUI* shell = step_quests_client::interface()) {
                    shell->clear_modal();
                }
            },
            BUTTON, true);
        // Only a claimed mission disables its button; missing materials or distance are found by
        // apply after the click.
        button->set_disabled(done);
    }
}

} // namespace QNV37Future
