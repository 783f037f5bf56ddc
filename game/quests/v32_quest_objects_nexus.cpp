// QNV32QuestObjects — the Nexus services: Lyra's crystal quest, the marketplace and the personal storage. Each
// rule runs on the solo state in solo play and on the account on the server; the menus apply it directly in solo
// play and send a request online.
#include <algorithm>
#include <cstdio>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/spin_box.h"
#include "game/core/game.h"
#include "game/core/ledger.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/core/v32_profile.h"
#include "game/items/v38_items.h"
#include "game/online/v9_world.h"
#include "game/quests/step_quests_client.h"
#include "game/quests/v32_quest_objects.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace {

// Draws the Nexus menus and holds the rules behind their buttons. Online, a press becomes a ledger
// request; in solo play it runs the matching apply rule on the game state. A rule answers with a
// refusal text, or with an empty string once it has changed the record, and solo_done turns that
// answer into a notice or a save. The storage part also shares two pieces of state:
// transfer_amounts, the quantity picked per item, and the v61_storage mark on the open modal,
// which tells a late server answer whether to draw the menu again.
constexpr glm::vec2 BUTTON{360.0f, 52.0f};
constexpr glm::vec2 SMALL{86.0f, 48.0f};
// The cap on a stack is also the largest single transfer, so one move can fill an empty side
// completely but never ask for more than a side may hold.
constexpr int64_t MAX_MOVE = records::MAX_ITEM_COUNT;
constexpr std::array<int64_t, 4> ADJUSTS{-100, -10, 10, 100};

const char* const QUEST_LINES[] = {"Acceptă misiunea de la Lyra.", "Cristalul: est, 56 / 21 • obiect violet pe soclu.",
                                   "Cristal recuperat. Revino la Lyra.", "ÎNCHEIAT • recompensa este salvată"};
const char* const QUEST_BUTTONS[] = {"ACCEPTĂ", "RECUPEREAZĂ CRISTALUL", "PREDĂ CRISTALUL"};

// Either source is enough: the map worked out for the account, or the v32_map text kept in the
// record.
bool at_nexus(const Variant& s) {
    return QNV26Maps::for_account(s) == "nexus" || engine::text_field(s, "v32_map") == "nexus";
}

// Reads a depot count clamped to 0..MAX_MOVE, with 0 as the fallback, so the sums in storage_apply
// start from a bounded number.
int64_t stored(const Variant& s, const std::string& item) {
    return engine::clamped_int(engine::field(engine::field(s, "personal_storage"), item), 0, MAX_MOVE, 0);
}

void set_count(Variant& s, std::string_view key, const std::string& item, int64_t count) {
    records::object_at(s, key)[item] = count;
}

const Variant& items_of(const Variant& data) {
    // The empty object is static because a reference to it is returned; callers can search or loop
    // over it without testing for a missing table.
    static const Variant none = Variant::object();
    const Variant& items = engine::field(data, "items");
    return items.is_object() ? items : none;
}

Game* game() {
    return engine::find<Game>();
}

void send(const std::string& kind, const Variant& data) {
    if (Game* g = game()) {
        if (auto* ledger = engine::find<Ledger>(*g)) {
            ledger->request(kind, data);
        }
    }
}

// Online, one transfer at a time: the storage modal, while it is still the one open, is drawn again from the
// profile once the server has answered.
void send_storage(const Variant& data) {
    auto* ledger = engine::find<V9World>();
    // A request still awaiting its answer blocks a new one, so a quick second press is dropped
    // without a notice.
    if (ledger == nullptr || !ledger->pending.is_null()) {
        return;
    }
    // The connection's id is known only after connect returns, yet the callback needs it to
    // disconnect itself. The shared holder bridges that gap: the lambda keeps it alive and reads
    // the id when it fires, which makes the listener work for one answer.
    auto listener = std::make_shared<engine::Signal<int64_t, bool, std::string>::Id>(0);
    *listener =
        ledger->operation_finished.connect(ledger->life(), [ledger, listener](int64_t, bool, const std::string&) {
            ledger->operation_finished.disconnect(*listener);
            QNUI* ui = step_quests_client::interface();
            engine::Control* open = ui != nullptr ? ui->modal.get() : nullptr;
            // The mark is checked because the player may have closed the modal or opened another
            // menu while waiting; drawing then would replace what they are looking at.
            if (open != nullptr && open->is_visible() && engine::to_bool(open->get_meta("v61_storage"))) {
                QNV32QuestObjects::storage_menu();
            }
        });
    // The listener is connected before the request goes out, so an early answer is not missed.
    // When the request is not accepted it must be removed here, or it would react to the answer of
    // some later operation.
    if (!ledger->request("v32_storage", data)) {
        ledger->operation_finished.disconnect(*listener);
    }
}

// A solo rule's success saves quietly and tells the menus; its refusal is a notice.
bool solo_done(Game& g, const std::string& refusal) {
    if (!refusal.empty()) {
        g.say(refusal);
        return false;
    }
    g.save_game(false);
    g.changed.emit();
    return true;
}

std::string name_of(const std::string& id) {
    const Game* g = game();
    return g != nullptr ? g->item_name(id) : id;
}

// An item whose quantity was never touched counts as 1, the lowest value the field allows.
int64_t chosen(const std::string& id) {
    const auto found = QNV32QuestObjects::transfer_amounts.find(id);
    return found != QNV32QuestObjects::transfer_amounts.end() ? found->second : 1;
}

// The field and its four step buttons, three to a line so the row wraps on a narrow screen.
void quantity_row(QNUI& ui, engine::Node* rows, const std::string& id) {
    auto* row = rows->add_new<engine::GridContainer>();
    row->set_columns(3);
    auto* box = row->add_new<engine::SpinBox>();
    box->name = "Quantity_" + id;
    box->set_min(1.0);
    box->set_max(static_cast<double>(MAX_MOVE));
    box->set_step(1.0);
    // The value is set before value_changed is connected, so drawing the row does not write an
    // entry into transfer_amounts; later edits do, and they survive a redraw of the menu.
    box->set_value(static_cast<double>(chosen(id)));
    box->set_custom_minimum_size({160.0f, 48.0f});
    box->value_changed.connect(
        box->life(), [id](double value) { QNV32QuestObjects::transfer_amounts[id] = static_cast<int64_t>(value); });
    for (const int64_t step : ADJUSTS) {
        // The lambda holds a node reference rather than the raw pointer and tests it on each
        // press, since the field can be gone by then. The sum is clamped: from 5, the -10 button
        // gives -5, which becomes 1.
        engine::Button* button = ui.button(
            row, (step > 0 ? "+" : "") + std::to_string(step),
            [field = engine::NodeRef<engine::SpinBox>(box), step] {
                if (engine::SpinBox* f = field.get()) {
                    f->set_value(
                        std::clamp(f->get_value() + static_cast<double>(step), 1.0, static_cast<double>(MAX_MOVE)));
                }
            },
            SMALL);
        button->name = "Adjust_" + id + "_" + std::to_string(step);
    }
}

} // namespace

// Moves the quest on by one stage: 0 accepts at LYRA, 1 picks up at CRYSTAL, 2 hands over at LYRA,
// and 3 means finished. The caller passes the stage it believes is current together with the
// player's position.
std::string QNV32QuestObjects::nexus_apply(Variant& s, int64_t step, const glm::dvec3& p) {
    QNV32Profile::ensure(s);
    if (!at_nexus(s)) {
        return "Revino în Temporal Nexus.";
    }
    const int64_t progress = engine::clamped_int(engine::field(s, "v32_nexus_quest"), 0, 3, 0);
    // Demanding an exact match makes a repeated request harmless: after stage 2 has paid out,
    // progress is 3, so a second step 2 is refused here and pays nothing.
    if (step != progress) {
        return "Urmează etapa curentă.";
    }
    if (step > 2) {
        return "Recompensa a fost deja primită.";
    }
    // Written as a negated <= so that a NaN distance, for which comparisons are false, is refused
    // too.
    if (!(glm::distance(p, step == 1 ? CRYSTAL : LYRA) <= QUEST_REACH_M)) {
        return "Apropie-te de obiectul sau NPC-ul misiunii.";
    }
    Variant& items = records::object_at(s, "quest_items");
    if (step == 1) {
        items["nexus_crystal"] = 1;
    } else if (step == 2) {
        if (engine::clamped_int(engine::field(items, "nexus_crystal"), 0, 1, 0) != 1) {
            return "Ai nevoie de cristalul 3D din zona estică.";
        }
        // The crystal is erased before coins and XP are added, because new keys in the record can
        // move its members and leave the items reference dangling. Do not use items below this
        // point.
        items.erase("nexus_crystal");
        add_capped(s, "coins", QUEST_COINS, records::MAX_COINS);
        QNV32Profile::award(s, QUEST_XP, "mission");
    }
    s["v32_nexus_quest"] = step + 1;
    return "";
}

// Trades one unit per call. Both sides of the exchange are read and checked first, then written
// together, so a refusal changes neither coins nor inventory.
std::string QNV32QuestObjects::trade_apply(Variant& s, const std::string& item, bool buy) {
    if (std::find(GOODS.begin(), GOODS.end(), item) == GOODS.end()) {
        return "Obiect necunoscut.";
    }
    const int64_t held = records::held(s, item);
    const int64_t coins = engine::clamped_int(engine::field(s, "coins"), 0, records::MAX_COINS, 0);
    if (buy) {
        if (coins < BUY_PRICE || held >= records::MAX_ITEM_COUNT) {
            return "Monede insuficiente sau inventar plin.";
        }
        s["coins"] = coins - BUY_PRICE;
        set_count(s, "inventory", item, held + 1);
        return "";
    }
    if (held <= 0) {
        return "Nu deții obiectul.";
    }
    set_count(s, "inventory", item, held - 1);
    // Selling at the coin cap still succeeds: the item goes and the part of the price above
    // MAX_COINS is lost.
    s["coins"] = std::min(coins + SELL_PRICE, records::MAX_COINS);
    return "";
}

std::string QNV32QuestObjects::storage_apply(Variant& s, const std::string& item, bool deposit, const Variant& count) {
    return storage_apply(s, item, deposit, count, items_of(QNV38Items::game_data()));
}

// Takes the item table as a parameter, so the rule can run against a table other than the game
// data the shorter overload supplies. Ids absent from the table are refused before any count is
// written under them.
std::string QNV32QuestObjects::storage_apply(Variant& s, const std::string& item, bool deposit, const Variant& count,
                                             const Variant& item_table) {
    QNV32Profile::ensure(s);
    if (!engine::has_field(item_table, item)) {
        return "Obiect necunoscut.";
    }
    // A real number, even a whole one, is refused: the field sends integers.
    const int64_t n = count.is_number_integer() ? engine::clamped_int(count, 0, MAX_MOVE + 1, 0) : 0;
    // The clamp above stops at MAX_MOVE + 1, not MAX_MOVE, so an oversized count stays
    // recognisable and is refused here instead of being trimmed to a legal transfer.
    if (n < 1 || n > MAX_MOVE) {
        return "Invalid quantity.";
    }
    const int64_t backpack = records::held(s, item);
    const int64_t depot = stored(s, item);
    const int64_t source = deposit ? backpack : depot;
    const int64_t target = deposit ? depot : backpack;
    if (source < n || target + n > MAX_MOVE) {
        return "Transfer indisponibil.";
    }
    // Both writes use the same n, so the total is kept: depositing 5 from a backpack of 7 into a
    // depot of 3 leaves 2 and 8.
    set_count(s, "inventory", item, deposit ? backpack - n : backpack + n);
    set_count(s, "personal_storage", item, deposit ? depot + n : depot - n);
    return "";
}

void QNV32QuestObjects::nexus_menu() {
    QNUI* ui = step_quests_client::interface();
    if (ui == nullptr) {
        return;
    }
    Variant record = step_quests_client::state();
    QNV32Profile::ensure(record);
    // The clamp to 0..3 also guards the array lookups below: QUEST_LINES has four entries, while
    // QUEST_BUTTONS has three and is reached only after the finished stage has returned.
    const int64_t progress = engine::clamped_int(engine::field(record, "v32_nexus_quest"), 0, 3, 0);
    ui->open_modal("LYRA • CRISTALUL NEXUS",
                   "Recuperează cristalul real 3D din zona estică și adu-l Arhivarei. +75 monede / +80 XP.",
                   "v32_quest");
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    ui->label(rows, QUEST_LINES[progress], 20);
    if (progress > 2) {
        return;
    }
    // The stage is captured when the menu is drawn; if it has moved on by the press, nexus_apply
    // refuses the old number. The modal closes whatever the outcome, so the next stage shows when
    // the menu is opened again.
    ui->button(
        rows, QUEST_BUTTONS[progress],
        [progress] {
            if (step_quests_client::online()) {
                send("v32_quest", Variant{{"step", progress}});
            } else if (Game* g = game()) {
                if (const std::optional<glm::dvec3> at = step_quests_client::player_position()) {
                    solo_done(*g, nexus_apply(g->state, progress, *at));
                }
            }
            if (QNUI* shell = step_quests_client::interface()) {
                shell->clear_modal();
            }
        },
        BUTTON, true);
}

void QNV32QuestObjects::market_menu() {
    QNUI* ui = step_quests_client::interface();
    if (ui == nullptr) {
        return;
    }
    ui->open_modal("NEXUS MARKETPLACE", "Negustori • cumpărare / vânzare cu salvare persistentă", "v32_market");
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    for (const std::string_view good : GOODS) {
        const std::string id(good);
        const std::string name = name_of(id);
        ui->label(rows, name + " • 5 monede / unitate", 20);
        ui->button(
            rows, "CUMPĂRĂ " + name, [id] { trade(id, true); }, BUTTON);
        ui->button(
            rows, "VINDE " + name, [id] { trade(id, false); }, BUTTON);
    }
}

// Online the call ends once the request is handed over; the success notice belongs to the solo
// path, where the result is known at once.
void QNV32QuestObjects::trade(const std::string& item, bool buy) {
    if (step_quests_client::online()) {
        send("v32_trade", Variant{{"item", item}, {"buy", buy}});
        return;
    }
    if (Game* g = game(); g != nullptr && solo_done(*g, trade_apply(g->state, item, buy))) {
        g->say("Tranzacție salvată.");
    }
}

void QNV32QuestObjects::storage_menu() {
    QNUI* ui = step_quests_client::interface();
    if (ui == nullptr) {
        return;
    }
    Variant record = step_quests_client::state();
    QNV32Profile::ensure(record);
    ui->open_modal("NEXUS STORAGE", "Depozit personal persistent", "v32_storage");
    engine::Node* rows = ui->body.get();
    if (rows == nullptr) {
        return;
    }
    // Set after open_modal so the mark sits on the modal now showing; send_storage looks for it
    // before redrawing.
    if (engine::Control* frame = ui->modal.get()) {
        frame->set_meta("v61_storage", true);
    }
    const Variant& table = items_of(QNV38Items::game_data());
    for (auto it = table.begin(); it != table.end(); ++it) {
        const std::string id = it.key();
        const int64_t held = records::held(record, id);
        const int64_t kept = stored(record, id);
        if (held == 0 && kept == 0) {
            continue;
        }
        char line[160];
        std::snprintf(line, sizeof line, "%s • rucsac %lld / depozit %lld", name_of(id).c_str(),
                      static_cast<long long>(held), static_cast<long long>(kept));
        ui->label(rows, line, 18);
        quantity_row(*ui, rows, id);
        // A direction is offered only when its source holds something. The amount is looked up at
        // the press, not while drawing, so edits to the quantity field count.
        if (held > 0) {
            ui->button(
                rows, "DEPUNE", [id] { storage(id, true, chosen(id)); }, BUTTON);
        }
        if (kept > 0) {
            ui->button(
                rows, "RETRAGE", [id] { storage(id, false, chosen(id)); }, BUTTON);
        }
    }
}

// The int64_t count becomes an integer Variant, the form storage_apply accepts. In solo play the
// menu is redrawn even after a refusal; online the redraw waits for the answer.
void QNV32QuestObjects::storage(const std::string& item, bool deposit, int64_t count) {
    if (step_quests_client::online()) {
        send_storage(Variant{{"item", item}, {"deposit", deposit}, {"count", count}});
        return;
    }
    if (Game* g = game()) {
        solo_done(*g, storage_apply(g->state, item, deposit, count));
    }
    storage_menu();
}
