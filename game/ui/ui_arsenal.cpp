// QNUI — the arsenal with the hero portrait, the gender choice, the weapon comparison and ranks; the equipment
// workshop; a loot bag's contents; the hand-off to a chest's storage dialog. Each screen refreshes by opening
// itself again after an action.
#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/v22_progress.h"
#include "game/items/progression.h"
#include "game/online/v33_hud_standin.h"
#include "game/online/v34_hud_standin.h"
#include "game/player/player.h"
#include "game/quests/v8_ui.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/ui/ui_arsenal.h"
#include "game/ui/v15_character.h"
#include "game/ui/v15_ui.h"
#include "game/ui/v19_ui.h"
#include "game/ui/v27_storage.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Builds the arsenal, workshop and loot screens as modals: open_modal first, then each section
// adds its rows to body. The rows are drawn from the save in game.state and the catalogues in
// game.data, and the numbers and names come from the QNArsenal helpers. A button's action looks up
// the game or world again, changes it, and then opens the screen anew or closes it, so no row is
// updated in place. Screens give up quietly when there is no game, and most sections stop when
// item_row returns null.
constexpr const char* CHOOSE_CHARACTER =
    "Alege BĂRBAT sau FEMEIE. Fiecare companion cere trei relicve secrete din epoca sa.";
// The 12% is written out here, while the calculation uses RANK_BONUS; change both together.
constexpr const char* UPGRADED = "Armă îmbunătățită: +12% putere per rang.";
constexpr float PORTRAIT_PREVIEW = 300.0f;
constexpr glm::vec2 PORTRAIT_MIN{300.0f, 390.0f};

// Formats into a fixed 256-byte buffer, so a result longer than 255 bytes is cut off rather than
// overflowing. The arguments pass through C varargs: strings must be given as c_str() and integers
// must match %d, which is why callers cast to int.
template <typename... Args> std::string fill(const char* pattern, Args... args) {
    std::array<char, 256> out{};
    std::snprintf(out.data(), out.size(), pattern, args...);
    return out.data();
}

const Variant& weapon_row(const Game& game, const std::string& id) {
    return engine::field(engine::field(game.data, "weapons"), id);
}
const Variant& armor_row(const Game& game, const std::string& id) {
    return engine::field(engine::field(game.data, "armors"), id);
}

// Compares whole Variants, so an entry that is not a string never matches. A value that is not an
// array counts as an empty list.
bool listed(const Variant& list, const std::string& id) {
    return list.is_array() && std::find(list.begin(), list.end(), Variant(id)) != list.end();
}

// The owned ids of a save list, skipping anything that is not a text.
std::vector<std::string> owned(const Game& game, const char* key) {
    // The ids are copied out, so callers loop over their own list and not over the save itself.
    std::vector<std::string> out;
    const Variant& list = engine::field(game.state, key);
    if (list.is_array()) {
        for (const Variant& id : list) {
            if (id.is_string()) {
                out.push_back(id.get<std::string>());
            }
        }
    }
    return out;
}

// Shared ending for actions that write game.state directly: the save is requested before the
// screen is rebuilt from the changed state.
void reopen_arsenal(QNUI& ui, Game& game) {
    game.request_save();
    ui.show_arsenal();
}

// Makes the player in the world match the save after a change of gender or shield. Does nothing
// when the current world is not a QNWorld or has no player yet, since dynamic_cast also gives null
// for a null pointer.
void refresh_look(Game& game) {
    if (auto* world = dynamic_cast<QNWorld*>(game.world.get()); world != nullptr && world->player) {
        world->player->refresh_cosmetics();
    }
}

} // namespace

namespace QNArsenal {

// The clamp keeps a damaged or edited save inside 0..TOP_RANK, so a stored 9 counts as 3. Power,
// price and the upgrade button all rely on that range.
int rank(const Game& game, const std::string& weapon) {
    return static_cast<int>(
        engine::clamped_int(engine::field(engine::field(game.state, "gear_levels"), weapon), 0, TOP_RANK, 0));
}

// An unknown weapon has damage 0 and therefore power 0 at any rank. For example, damage 55 at rank
// 1 gives 55 × 1.12 = 61.6.
double power(const Game& game, const std::string& weapon) {
    const double damage = engine::float_field(weapon_row(game, weapon), "damage", 0.0);
    return damage * (1.0 + RANK_BONUS * rank(game, weapon));
}

std::string power_line(const Game& game, const std::string& weapon) {
    // Power and difference are each truncated towards zero when printed. With power 61.6 against
    // an equipped 50 and a cooldown of 0.5, the line shows 61, +11 and 123.2 DPS. The equipped
    // weapon compared with itself shows +0.
    const double p = power(game, weapon);
    const double difference = p - power(game, engine::text_field(game.state, "weapon"));
    const double cooldown = engine::float_field(weapon_row(game, weapon), "cooldown", 1.0);
    // A cooldown of zero or less would make the division meaningless, so DPS is shown as 0. A row
    // with no cooldown counts as one second.
    const double dps = cooldown > 0.0 ? p / cooldown : 0.0;
    // The 3 in the text stands for TOP_RANK and has to follow it if the limit changes.
    return fill("Putere %d (%+d) • %.1f DPS • rang %d / 3", static_cast<int>(p), static_cast<int>(difference), dps,
                rank(game, weapon));
}

// The argument is the rank being bought, not the current one. Going from rank 1 to 2 costs 12
// metal and 2 crystals; the whole climb from 0 to 3 costs 36 metal and 6 crystals.
Variant rank_cost(int next) {
    return Variant{{"metal", int64_t{6} * next}, {"crystal", int64_t{next}}};
}

std::string loot_gear_name(const Game& game, const std::string& id) {
    for (const Variant* row :
         {&engine::field(engine::field(game.data, "equipment"), id), &weapon_row(game, id), &armor_row(game, id)}) {
        // A row that exists but has an empty name does not end the search; the next catalogue is
        // tried.
        if (const std::string name = engine::text_field(*row, "name"); !name.empty()) {
            return name;
        }
    }
    return id;
}

} // namespace QNArsenal

void QNUI::show_character_choice() {
    // The arsenal is opened first and the hint is spoken afterwards, over the open screen.
    show_arsenal();
    if (Game* g = game()) {
        g->say(CHOOSE_CHARACTER, "88e7dc");
    }
}

void QNUI::show_arsenal() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    // Has to come before the sections, because they all append to the body of this modal. Their
    // call order is the order on screen.
    open_modal("PERSONAJ ȘI ARSENAL",
               "Hainele se adaptează epocii. Armura aleasă păstrează protecția și aspectul echipamentului.", "arsenal");
    arsenal_links();
    arsenal_portrait(*g);
    button(body.get(), "MOȘTENIRE LEGENDARĂ", [this] { QNV8UI::abilities(*this); }, {420.0f, 50.0f});
    arsenal_weapons(*g);
    arsenal_armors(*g);
    arsenal_shield(*g);
    arsenal_footer();
}

void QNUI::arsenal_links() {
    auto* row = body->add_new<engine::HBoxContainer>();
    button(row, "DOSAR / HAINE", [this] { QNV15UI::character(*this); });
    button(
        row, "SELECTARE ECHIPAMENT / HAINE", [this] { QNV19UI::library(*this); }, {120.0f, 48.0f}, true);
    button(
        row, "PERSONALIZARE • FORME", [this] { QNV22Progress::show_forms(*this); }, {120.0f, 48.0f}, true);
    button(row, "ARME • PREVIEW MARE", [this] { QNV19UI::library(*this, "weapons"); });
}

void QNUI::arsenal_portrait(Game& g) {
    // Any stored value other than "female" is treated as male, so the preview id is always one of
    // two known names.
    const std::string gender = engine::text_field(g.state, "gender", "male") == "female" ? "female" : "male";
    auto* figure = body->add_new<QNItemPreview>();
    figure->setup("hero_" + gender, PORTRAIT_PREVIEW, true, false);
    figure->set_custom_minimum_size(PORTRAIT_MIN);
    auto* row = body->add_new<engine::HBoxContainer>();
    for (const auto& [choice, caption] : {std::pair{"male", "BĂRBAT"}, std::pair{"female", "FEMEIE"}}) {
        // An owned string for the button's action to keep, since the action runs long after this
        // loop has ended.
        const std::string pick = choice;
        button(
            row, caption,
            [this, pick] {
                // The game is fetched again at the time of the press instead of capturing g, which
                // is only a reference borrowed for building the screen. The state is written
                // before refresh_look, so the player is redrawn with the new choice.
                if (Game* game_now = game()) {
                    game_now->state["gender"] = pick;
                    refresh_look(*game_now);
                    reopen_arsenal(*this, *game_now);
                }
            },
            {250.0f, 50.0f}, gender == pick);
    }
}

void QNUI::arsenal_weapons(Game& g) {
    label(body.get(), "ARME • compară cu arma echipată", 20, GOLD);
    const std::string equipped = engine::text_field(g.state, "weapon");
    for (const std::string& id : owned(g, "weapons")) {
        std::string name = engine::text_field(weapon_row(g, id), "name", id);
        if (id == equipped) {
            name += " ✓";
        }
        // A weapon missing from the catalogue still gets a row, with its id as the name.
        engine::HBoxContainer* row = item_row(id, name, QNProgression::label(g, id));
        if (row == nullptr) {
            return;
        }
        label(row, QNArsenal::power_line(g, id), 16, ACCENT);
        button(
            row, "ECHIPEAZĂ",
            [this, id] {
                if (Game* game_now = game()) {
                    game_now->equip_weapon(id);
                }
                show_arsenal();
            },
            {150.0f, 50.0f}, id == equipped);
        // At the top rank the button is left out. upgrade_weapon checks the limit again, so it
        // does not depend on this test.
        if (QNArsenal::rank(g, id) < QNArsenal::TOP_RANK) {
            button(row, "+ RANG",
                   [this, id] {
                       upgrade_weapon(id);
                       show_arsenal();
                   },
                   {100.0f, 50.0f});
        }
    }
}

void QNUI::arsenal_armors(Game& g) {
    label(body.get(), "ARMURI", 20, GOLD);
    const std::string worn = engine::text_field(g.state, "armor");
    for (const std::string& id : owned(g, "armors")) {
        const double reduction = engine::float_field(armor_row(g, id), "reduction", 0.0);
        engine::HBoxContainer* row =
            item_row(id, engine::text_field(armor_row(g, id), "name", id), QNProgression::label(g, id));
        if (row == nullptr) {
            return;
        }
        // The reduction is a fraction. Adding 0.5 before the cast rounds to the nearest percent:
        // 0.29 × 100 can come out just below 29 and would otherwise show as 28.
        label(row, fill(" • Protecție %d%%", static_cast<int>(reduction * 100.0 + 0.5)), 16, ACCENT);
        button(
            row, "ECHIPEAZĂ",
            [this, id] {
                if (Game* game_now = game()) {
                    game_now->equip_armor(id);
                }
                show_arsenal();
            },
            {150.0f, 50.0f}, id == worn);
    }
}

void QNUI::arsenal_shield(Game& g) {
    // Two flags describe the shield: shield_owned says the player has it, shield says it is being
    // carried. Only the second one changes here.
    if (!engine::bool_field(g.state, "shield_owned")) {
        return;
    }
    engine::HBoxContainer* row = item_row("shield", "Scut", "Bloc direcțional • paradă în primele 0,25 secunde");
    if (row == nullptr) {
        return;
    }
    const bool carried = engine::bool_field(g.state, "shield");
    button(row, carried ? "ECHIPAT ✓" : "ECHIPEAZĂ", [this] {
        if (Game* game_now = game()) {
            // Flips the value found at the time of the press, so the same button both takes up the
            // shield and puts it away.
            game_now->state["shield"] = !engine::bool_field(game_now->state, "shield");
            refresh_look(*game_now);
            reopen_arsenal(*this, *game_now);
        }
    });
}

void QNUI::arsenal_footer() {
    button(
        body.get(), "ATELIER DE ECHIPAMENT", [this] { show_equipment_crafting(); }, {600.0f, 58.0f}, true);
    button(body.get(), "PARTY / CHAT", [] { QNV33HUD::menu(); });
    button(body.get(), "TRADE / CONTRACTS", [] { QNV34HUD::menu(); });
    button(body.get(), "UNIVERSITATEA ASTRALĂ", [this] { show_university(); });
    button(body.get(), "COMPANIONI", [this] { show_companions(); });
}

// Raises the weapon by one rank and returns true only when the price was paid and the new rank
// stored. Having no game, being at the top rank, being online or lacking materials all return
// false; the last two also tell the player the price. It does not redraw the screen, so the caller
// reopens it.
bool QNUI::upgrade_weapon(const std::string& id) {
    Game* g = game();
    if (g == nullptr) {
        return false;
    }
    const int level = QNArsenal::rank(*g, id);
    if (level >= QNArsenal::TOP_RANK) {
        return false;
    }
    const int next = level + 1;
    // Online the server owns the materials: pay refuses there, so the cost is only shown.
    if (game_context::connected(*g) || !g->pay(QNArsenal::rank_cost(next))) {
        // The amounts repeat the formula in rank_cost and must be kept in step with it.
        g->say(fill("Rang %d: %d metal și %d cristale.", next, 6 * next, next));
        return false;
    }
    // Reached only after pay has succeeded, so the rank and its cost change together. The guard
    // above keeps next at TOP_RANK or below.
    records::object_at(g->state, "gear_levels")[id] = int64_t{next};
    g->request_save();
    g->say(UPGRADED);
    return true;
}

void QNUI::show_equipment_crafting() {
    Game* g = game();
    if (g == nullptr) {
        return;
    }
    open_modal("ATELIER DE ECHIPAMENT",
               "Arme, protecție, muniție și antidot. Materialele provin din explorare și recompense.",
               "equipment_craft");
    const Variant& recipes = engine::field(g->data, "equipment_recipes");
    if (recipes.is_array()) {
        for (const Variant& recipe : recipes) {
            workshop_row(*g, recipe);
        }
    }
    button(body.get(), "ÎNAPOI LA ARSENAL", [this] { show_arsenal(); }, {500.0f, 52.0f});
}

void QNUI::workshop_row(Game& g, const Variant& recipe) {
    const std::string id = engine::text_field(recipe, "id");
    // A recipe without an id, or one can_acquire turns down, gets no row at all.
    if (id.empty() || !QNProgression::can_acquire(g, id)) {
        return;
    }
    const Variant cost = g.cost(recipe);
    engine::HBoxContainer* row = item_row(id, engine::text_field(recipe, "name", id), QNV15UI::cost_text(g, cost));
    if (row == nullptr) {
        return;
    }
    // Ownership is recorded in three places: the weapon list, the armour list, and a flag of its
    // own for the shield.
    const bool have = listed(engine::field(g.state, "weapons"), id) || listed(engine::field(g.state, "armors"), id) ||
                      (id == "shield" && engine::bool_field(g.state, "shield_owned"));
    engine::Button* make = button(
        row, have ? "DEȚINUT ✓" : "CREEAZĂ",
        [this, id] {
            if (Game* game_now = game()) {
                game_now->craft_equipment(id);
            }
            show_equipment_crafting();
        },
        {150.0f, 50.0f}, !have && g.can_pay(cost));
    // Only ownership disables the button. When the materials are short it can still be pressed,
    // and the press goes on to craft_equipment.
    make->set_disabled(have);
}

void QNUI::show_loot(const std::string& id) {
    Game* g = game();
    // A bag that was found also proves that g is not null, so the single check below covers both.
    const Variant* bag = g == nullptr ? nullptr : QNArsenal::find_loot(*g, id);
    if (bag == nullptr) {
        return;
    }
    open_modal("RUCSAC: " + engine::text_field(*bag, "name"), "Alege obiectele dorite sau colectează tot.", "loot");
    // The contents are copied out of the save. Items map an id to a count, while gear is a list of
    // ids with one row per piece.
    const Variant items = engine::field(*bag, "items");
    const Variant gear = engine::field(*bag, "gear");
    if (items.is_object()) {
        for (const auto& [item, count] : items.items()) {
            // The count is limited before it is narrowed to int, so a damaged save cannot show a
            // negative or wrapped number.
            loot_row(id, item, g->item_name(item),
                     fill("× %d", static_cast<int>(engine::clamped_int(count, 0, records::MAX_ITEM_COUNT, 0))), false);
        }
    }
    if (gear.is_array()) {
        for (const Variant& piece : gear) {
            if (piece.is_string()) {
                const std::string key = piece.get<std::string>();
                loot_row(id, key, QNArsenal::loot_gear_name(*g, key), "Echipament recuperabil", true);
            }
        }
    }
    button(
        body.get(), "IA TOT",
        [this, id] {
            if (QNWorld* w = world()) {
                w->collect_loot(id);
            }
            clear_modal();
        },
        {500.0f, 60.0f}, true);
}

// The gear flag travels with the entry to collect_one, which needs it to tell a piece of equipment
// from a counted item.
void QNUI::loot_row(const std::string& bag, const std::string& entry, const std::string& name, const std::string& line,
                    bool gear) {
    engine::HBoxContainer* row = item_row(entry, name, line);
    if (row == nullptr) {
        return;
    }
    button(row, "IA",
           [this, bag, entry, gear] {
               if (QNWorld* w = world()) {
                   w->collect_one(bag, entry, gear);
               }
               Game* game_now = game();
               // Looks the bag up again after taking something: if it is still in the save the
               // list is redrawn, and if it has gone the dialog closes.
               if (game_now != nullptr && QNArsenal::find_loot(*game_now, bag) != nullptr) {
                   show_loot(bag);
               } else {
                   clear_modal();
               }
           },
           {100.0f, 52.0f});
}

void QNUI::show_storage(const std::string& key) {
    QNV27Storage::show(*this, key);
}

namespace QNArsenal {

// The pointer leads into the save's own list, so use it at once and do not keep it across a change
// to loot. An empty id is refused first, otherwise it could match a bag that has no id.
const Variant* find_loot(const Game& game, const std::string& id) {
    const Variant& loot = engine::field(game.state, "loot");
    if (!loot.is_array() || id.empty()) {
        return nullptr;
    }
    for (const Variant& bag : loot) {
        if (bag.is_object() && engine::text_field(bag, "id") == id) {
            return &bag;
        }
    }
    return nullptr;
}

} // namespace QNArsenal
