// QNV27Storage — the storage dialog between the backpack and a chest.
#include "game/ui/v27_storage.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/grid_container.h"
#include "engine/ui/label.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/online/v9_world.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Runs the dialog that moves counted items between the backpack and one chest. QNV27Storage::show
// builds the widgets once and keeps references to them, with the chosen item and count, in
// ui.storage_dialog. Button presses change that shared state or start a transfer and then go
// through refresh, which rereads both sides and updates texts and buttons. The chest is read from
// the V9World ledger when ledger_of finds one and from the local game state otherwise; box and
// transfer make the same test, so the counts shown and the move requested concern the same store.
constexpr const char* SAVED = "Transfer salvat.";
constexpr const char* REFUSED = "Cantitate insuficientă sau cufăr plin.";
constexpr const char* WAITING = "Se confirmă transferul…";
constexpr std::array<int64_t, 3> QUICK{1, 10, 100};

// Output is cut at 255 bytes, so a very long item name shortens the line instead of overrunning
// the buffer. %s needs a C string, hence the c_str() at the call.
template <typename... Args> std::string fill(const char* pattern, Args... args) {
    std::array<char, 256> out{};
    std::snprintf(out.data(), out.size(), pattern, args...);
    return out.data();
}

Game* game_of(const QNUI& ui) {
    return engine::find<Game>(ui);
}

// Null covers both playing unconnected and finding no V9World node. Callers take null as the sign
// to use the local state, so a ledger must not be returned while unconnected.
V9World* ledger_of(const QNUI& ui) {
    Game* game = game_of(ui);
    return game != nullptr && game_context::connected(*game) ? engine::find<V9World>(ui) : nullptr;
}

// A chest's count of an item, read as outside data.
int64_t stored(const Variant& box, const std::string& item) {
    // Keeps a negative or oversized count out of the sums and limit checks that use it; a missing
    // entry counts as 0.
    return engine::clamped_int(engine::field(box, item), 0, QNV27Storage::MAX_HELD, 0);
}

std::vector<std::string> listed_items(const Game& game, const Variant& box) {
    std::vector<std::string> out;
    const Variant& items = engine::field(game.data, "items");
    if (items.is_object()) {
        for (const auto& [id, row] : items.items()) {
            // One side is enough: 0 in the backpack and 5 in the chest still lists the item, so
            // that it can be withdrawn.
            if (records::held(game.state, id) + stored(box, id) > 0) {
                out.push_back(id);
            }
        }
    }
    return out;
}

// Both conditions matter: the dialog object can outlast its menu, so a non-null storage_dialog
// alone does not mean the dialog is on screen. The pointer is borrowed from ui and should not be
// kept between events.
QNV27Storage::Dialog* open_dialog(QNUI& ui) {
    return ui.current_menu == QNV27Storage::MENU ? ui.storage_dialog.get() : nullptr;
}

void item_buttons(QNUI& ui, Game& game, QNV27Storage::Dialog& dialog) {
    auto* row = ui.body->add_new<engine::GridContainer>();
    row->set_columns(4);
    for (const std::string& id : dialog.items) {
        const std::string name = game.item_name(id);
        engine::Button* pick = ui.button(row, name,
                                         [&ui, id] {
                                             // Looks the dialog up again on each press instead of
                                             // capturing the one being built, because show
                                             // replaces the object each time it opens. A press
                                             // after the menu has changed does nothing.
                                             if (QNV27Storage::Dialog* open = open_dialog(ui)) {
                                                 open->item = id;
                                                 QNV27Storage::refresh(ui);
                                             }
                                         },
                                         {165.0f, 44.0f});
        pick->set_icon(ui.icon_texture(id));
        pick->expand_icon = true;
        pick->tooltip_text = name;
    }
}

void quantity_rows(QNUI& ui, QNV27Storage::Dialog& dialog) {
    auto* row = ui.body->add_new<engine::HBoxContainer>();
    // No lower check is needed here, since set_count clamps: pressing minus at 1 asks for 0 and
    // stays at 1.
    ui.button(row, "−", [&ui] { QNV27Storage::set_count(ui, ui.storage_dialog->count - 1); }, {56.0f, 52.0f});
    dialog.quantity = ui.label(row, "1", 28);
    dialog.quantity->set_horizontal_alignment(engine::HorizontalAlignment::Center);
    dialog.quantity->set_custom_minimum_size({100.0f, 52.0f});
    ui.button(row, "+", [&ui] { QNV27Storage::set_count(ui, ui.storage_dialog->count + 1); }, {56.0f, 52.0f});
    auto* quick = ui.body->add_new<engine::HBoxContainer>();
    // These set the count rather than add to it: pressing 10 and then 100 gives 100, within the
    // limit set_count applies.
    for (const int64_t value : QUICK) {
        ui.button(quick, std::to_string(value), [&ui, value] { QNV27Storage::set_count(ui, value); }, {85.0f, 48.0f});
    }
}

// The grid fills row by row, so the three labels of an item must be added in the order of the
// headings. The two count labels are stored under the item id, and their "0" stands only until
// refresh writes the real numbers.
void table(QNUI& ui, Game& game, QNV27Storage::Dialog& dialog) {
    auto* grid = ui.body->add_new<engine::GridContainer>();
    grid->set_columns(3);
    for (const char* heading : {"OBIECT", "RUCSAC", "CUFĂR"}) {
        ui.label(grid, heading, 16, QNUI::GOLD);
    }
    for (const std::string& id : dialog.items) {
        ui.label(grid, game.item_name(id), 16);
        engine::Label* held = ui.label(grid, "0", 18);
        engine::Label* kept = ui.label(grid, "0", 18);
        dialog.lines[id] = {engine::NodeRef<engine::Label>(held), engine::NodeRef<engine::Label>(kept)};
    }
}

} // namespace

namespace QNV27Storage {

// Returns a copy, and an empty object when the chest is unknown or its storage is not an object,
// so callers can read fields without checking first.
Variant box(const QNUI& ui, const std::string& uid) {
    if (const V9World* ledger = ledger_of(ui)) {
        const Variant& storage = engine::field(engine::field(ledger->structures, uid), "storage");
        return storage.is_object() ? storage : Variant::object();
    }
    const Game* game = game_of(ui);
    // The conditional mixes a temporary with a reference and so yields a new value, whose lifetime
    // the const reference extends to the end of the function.
    const Variant& storage = game == nullptr ? Variant() : engine::field(engine::field(game->state, "storage"), uid);
    return storage.is_object() ? storage : Variant::object();
}

void show(QNUI& ui, const std::string& uid) {
    Game* game = game_of(ui);
    if (game == nullptr) {
        return;
    }
    ui.open_modal("RUCSAC ↔ CUFĂR", "Alege obiectul și cantitatea. Transferurile păstrează restul obiectelor.", MENU);
    ui.storage_dialog = std::make_shared<Dialog>();
    Dialog& dialog = *ui.storage_dialog;
    dialog.uid = uid;
    dialog.online = game_context::connected(*game);
    // Only items of the game data are listed, whatever else a chest's row holds.
    dialog.items = listed_items(*game, box(ui, uid));
    if (!dialog.items.empty()) {
        // The first listed item is preselected. With nothing to list, the item stays unset.
        dialog.item = dialog.items.front();
    }
    item_buttons(ui, *game, dialog);
    dialog.info = ui.label(ui.body.get(), "", 22, QNUI::GOLD);
    dialog.info->set_autowrap_mode(engine::AutowrapMode::Word);
    quantity_rows(ui, dialog);
    dialog.deposit = ui.button(
        ui.body.get(), "DEPUNE ÎN CUFĂR →", [&ui] { transfer(ui, true); }, {440.0f, 54.0f}, true);
    dialog.withdraw = ui.button(ui.body.get(), "← MUTĂ ÎN RUCSAC", [&ui] { transfer(ui, false); }, {440.0f, 54.0f});
    dialog.status = ui.label(ui.body.get(), "", 16, QNUI::ACCENT);
    table(ui, *game, dialog);
    // Comes last because it writes into the labels and buttons created above, replacing their
    // placeholder texts and setting which transfers are allowed.
    refresh(ui);
}

// Recomputes the whole display from the current state and changes no items, so it can be called at
// any time; it returns early when the storage dialog is not the current menu.
void refresh(QNUI& ui) {
    Dialog* dialog = open_dialog(ui);
    Game* game = game_of(ui);
    if (dialog == nullptr || game == nullptr) {
        return;
    }
    const Variant chest = box(ui, dialog->uid);
    const int64_t held = records::held(game->state, dialog->item);
    const int64_t kept = stored(chest, dialog->item);
    QNUI::show_text(dialog->info.get(), fill("%s • Rucsac: %d • Cufăr: %d", game->item_name(dialog->item).c_str(),
                                             static_cast<int>(held), static_cast<int>(kept)));
    QNUI::show_text(dialog->quantity.get(), std::to_string(dialog->count));
    const V9World* ledger = ledger_of(ui);
    // A pending request blocks both directions, so a second transfer cannot be started from counts
    // that the first may still change.
    const bool waiting = ledger != nullptr && !ledger->pending.is_null();
    if (engine::Button* b = dialog->deposit.get()) {
        // The source must hold the full count and the target must have room for it. With 7 in the
        // backpack, 25 in the chest and a count of 10, deposit is off because 7 < 10, while
        // withdraw is on as long as 7 + 10 stays within MAX_HELD.
        b->set_disabled(waiting || held < dialog->count || kept + dialog->count > MAX_HELD);
    }
    if (engine::Button* b = dialog->withdraw.get()) {
        b->set_disabled(waiting || kept < dialog->count || held + dialog->count > MAX_HELD);
    }
    for (const auto& [id, line] : dialog->lines) {
        QNUI::show_text(line.first.get(), std::to_string(records::held(game->state, id)));
        QNUI::show_text(line.second.get(), std::to_string(stored(chest, id)));
    }
    // Without a ledger the status line is left alone, which is what keeps the result written by a
    // local transfer visible after the refresh that follows it.
    if (ledger != nullptr) {
        // The server's reply text is its own wording, shown as given.
        if (engine::Label* status = dialog->status.get()) {
            if (waiting) {
                QNUI::show_text(status, WAITING);
            } else {
                status->set_text(engine::text_field(ledger->profile, "last_message"));
            }
        }
    }
}

void set_count(QNUI& ui, int64_t count) {
    if (Dialog* dialog = open_dialog(ui)) {
        // Holds the count between 1 and MAX_MOVE whatever button it came from, so a transfer never
        // carries zero or a negative amount from here.
        dialog->count = std::clamp<int64_t>(count, 1, MAX_MOVE);
        refresh(ui);
    }
}

// With a ledger the move is only requested, and its outcome shows up through later refreshes.
// Otherwise the local world moves the items at once and the returned flag picks the message. If
// the game has no QNWorld, nothing is moved and only the display is refreshed.
void transfer(QNUI& ui, bool deposit) {
    Dialog* dialog = open_dialog(ui);
    if (dialog == nullptr) {
        return;
    }
    if (V9World* ledger = ledger_of(ui)) {
        ledger->request(
            "storage",
            Variant{{"uid", dialog->uid}, {"item", dialog->item}, {"count", dialog->count}, {"deposit", deposit}});
    } else if (auto* world = dynamic_cast<QNWorld*>(game_of(ui) != nullptr ? game_of(ui)->world.get() : nullptr)) {
        const bool moved = world->storage_transfer_item(dialog->uid, dialog->item, dialog->count, deposit);
        QNUI::show_text(dialog->status.get(), moved ? SAVED : REFUSED);
    }
    refresh(ui);
}

} // namespace QNV27Storage
