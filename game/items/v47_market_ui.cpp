// QNV47MarketUI — the SELL tab and the item preview dialog of the marketplace. Both draw from the economy view;
// the dialog's price box is the only state, and it lives in the dialog.
#include "game/items/v47_market_ui.h"

#include <cstdio>
#include <string>

#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/spin_box.h"
#include "game/core/game.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_hud.h"
#include "game/items/v47_market.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"
#include "game/ui/v49_quantity.h"

using engine::Variant;

namespace {

// Null when there is no game or its interface is not a QNUI; show then does nothing.
QNUI* interface() {
    Game* game = engine::find<Game>();
    return game != nullptr ? dynamic_cast<QNUI*>(game->ui.get()) : nullptr;
}

// Reads counts and prices alike, held within 0..MAX_PRICE, so the results can be compared with
// each other and fit the price box.
int64_t int_of(const Variant& record, const char* key, int64_t fallback = 0) {
    return engine::clamped_int(engine::field(record, key), 0, V38Economy::MAX_PRICE, fallback);
}

// A missing or malformed list reads as an empty one, so callers can loop or take its size without
// checking. The empty list is static because a reference to it is returned.
const Variant& list_of(const Variant& record, const char* key) {
    static const Variant empty = Variant::array();
    const Variant& value = engine::field(record, key);
    return value.is_array() ? value : empty;
}

// A 3D preview of the row's item: gear as its single piece, no weapon display.
QNItemPreview* preview(engine::Node* parent, const Variant& row, int size, bool animate) {
    auto* shown = parent->add_new<QNItemPreview>();
    shown->set_meta("v67_upgrade", engine::clamped_int(engine::field(row, "upgrade"), 0, 3, 0));
    if (animate) {
        shown->set_meta("v47_auto_rotate", true);
    }
    shown->setup(engine::text_field(row, "item"), static_cast<float>(size), animate, false, true, true);
    return shown;
}

// Uses the same fee rule as the market, so a price of 101 shows a fee of 6 and 95 received, and a
// price of 0 shows 0 for both.
std::string fee_line(int64_t price) {
    const int64_t fee = QNV47Market::fee(price);
    char text[160];
    std::snprintf(text, sizeof text, "Marketplace fee: %d Coins • You receive: %d Coins", static_cast<int>(fee),
                  static_cast<int>(price - fee));
    return text;
}

// Expects a row with the keys that QNV47Market::details writes. The damage and armour lines appear
// only for values above zero, so a weapon shows no protection line and a bullion row shows
// neither.
void stats(QNUI& ui, engine::Node* body, const Variant& row) {
    ui.label(body, engine::text_field(row, "name"), 23, QNUI::GOLD);
    char text[200];
    std::snprintf(text, sizeof text, "Level requirement: %d",
                  static_cast<int>(engine::clamped_int(engine::field(row, "required_level"), 0, 999, 1)));
    ui.label(body, engine::text_field(row, "rarity") + " • " + text, 18, QNUI::ACCENT);
    const double damage = engine::float_field(row, "damage");
    if (damage > 0.0) {
        std::snprintf(text, sizeof text, "Damage: %.1f • Attack cooldown: %.2fs", damage,
                      engine::float_field(row, "cooldown"));
        ui.label(body, text, 18);
    }
    // Already a percentage, as details multiplies the fraction by 100; it is printed as it stands.
    const double armor = engine::float_field(row, "armor");
    if (armor > 0.0) {
        std::snprintf(text, sizeof text, "Armor protection: %.1f%% • Upgrade: +%d", armor,
                      static_cast<int>(engine::clamped_int(engine::field(row, "upgrade"), 0, 3, 0)));
        ui.label(body, text, 18);
    }
    const std::string bonuses = engine::text_field(row, "bonuses");
    ui.label(body, bonuses.empty() ? "No extra bonuses" : bonuses, 17, QNUI::MUTED);
}

} // namespace

void QNV47MarketUI::sell_list(QNUI& ui, const Variant& view) {
    engine::Node* body = ui.body.get();
    if (body == nullptr) {
        return;
    }
    ui.label(body, "One unit per listing. Mythic / Legendary equipment and backpack bullion only.", 17, QNUI::MUTED);
    for (const Variant& entry : list_of(view, "returns")) {
        ui.label(body, engine::text_field(entry, "name") + " × " + std::to_string(int_of(entry, "qty")), 17,
                 QNUI::MUTED);
        // The index comes from the entry itself, not from the position in this loop, and is sent
        // back unchanged to name the item to recover.
        const int64_t index = engine::clamped_int(engine::field(entry, "index"), 0, INT32_MAX, 0);
        ui.button(body, "Recover previous listing",
                  [index] {
                      // The economy is looked up again on each press instead of being captured, so
                      // the button holds no pointer that could go stale.
                      if (auto* economy = engine::find<V38Economy>()) {
                          economy->request("return_item", Variant{{"index", index}});
                      }
                  },
                  {340.0f, 48.0f});
    }
    const Variant& sellable = list_of(view, "sellable");
    if (sellable.empty()) {
        ui.label(body, "No eligible unequipped items in your backpack.", 18, QNUI::MUTED);
    }
    for (const Variant& row : sellable) {
        auto* line = body->add_new<engine::HBoxContainer>();
        preview(line, row, SMALL_PREVIEW_PX, false);
        // The row is captured by copy: the reference points into the view, which may be replaced
        // before the button is pressed.
        ui.button(line, "1 × " + engine::text_field(row, "name") + " • " + engine::text_field(row, "rarity"),
                  [row] { show(row, true); }, {340.0f, 66.0f});
    }
}

// Serves both directions. When selling, the price box is an input and the button lists the item;
// when buying, the box only displays the listing's price and the button buys by id.
void QNV47MarketUI::show(const Variant& row, bool selling) {
    QNUI* ui = interface();
    auto* economy = engine::find<V38Economy>();
    if (ui == nullptr || economy == nullptr) {
        return;
    }
    ui->open_modal("ITEM PREVIEW", "Marketplace • in-game currency only • no cash-out", "v47_market_preview");
    engine::Node* body = ui->body.get();
    if (body == nullptr) {
        return;
    }
    QNItemPreview* large = preview(body, row, LARGE_PREVIEW_PX, true);
    large->controls(*ui, body);
    stats(*ui, body, row);

    auto* box = body->add_new<engine::SpinBox>();
    box->name = "V47AskingPrice";
    box->set_prefix(QNV49Quantity::ASKING_PRICE);
    // Buying lowers the minimum to 0, so a listed price below MIN_PRICE still lies within the
    // range and is shown as it is. The maximum needs no such care, since int_of already caps the
    // price there.
    box->set_min(selling ? static_cast<double>(V38Economy::MIN_PRICE) : 0.0);
    box->set_max(static_cast<double>(V38Economy::MAX_PRICE));
    box->set_value(static_cast<double>(selling ? START_PRICE : int_of(row, "price")));
    box->set_custom_minimum_size({330.0f, 52.0f});
    box->set_editable(selling);
    QNV49Quantity::attach(*box);
    // The first text is taken from the box, not from the row, so it matches the value the box
    // really holds. Later texts come from the signal below.
    engine::Label* fee = ui->label(body, fee_line(static_cast<int64_t>(box->get_value())), 18, QNUI::GOLD);
    // The connection is tied to the label's life and the label is held by a NodeRef, so a price
    // change does not reach a label that is gone.
    box->value_changed.connect(fee->life(), [fee = engine::NodeRef<engine::Label>(fee)](double value) {
        QNUI::show_text(fee.get(), fee_line(static_cast<int64_t>(value)));
    });

    const Variant& view = economy->state;
    const int64_t coins = int_of(view, "coins");
    // Only the buying branch uses this: a player's own listing can be previewed but not bought.
    bool own = false;
    for (const Variant& mine : list_of(view, "mine")) {
        own = own || engine::text_field(mine, "id") == engine::text_field(row, "id");
    }
    auto* actions = body->add_new<engine::HBoxContainer>();
    engine::Button* action = nullptr;
    if (selling) {
        action = ui->button(
            actions, "SELL",
            [row, price = engine::NodeRef<engine::SpinBox>(box)] {
                // The price is read at the press, so it is the one last entered; START_PRICE
                // stands in if the box no longer exists.
                const int64_t asked = price ? static_cast<int64_t>(price->get_value()) : START_PRICE;
                if (auto* economy = engine::find<V38Economy>()) {
                    // Only what identifies the item, the quantity and the price are sent, not the
                    // name or stats on display. The quantity is fixed at 1, the only one
                    // listing_valid accepts.
                    economy->request("list", Variant{{"kind", engine::text_field(row, "kind")},
                                                     {"item", engine::text_field(row, "item")},
                                                     {"qty", 1},
                                                     {"price", asked}});
                }
                QNV38HUD::market_menu("MY LISTINGS", true);
            },
            {240.0f, 54.0f}, true);
        // Decided once from the view at the time of drawing; a listing that ends while the dialog
        // is open does not enable the button until it is drawn again.
        action->set_disabled(list_of(view, "mine").size() >= V38Economy::MAX_LISTINGS);
    } else {
        const std::string id = engine::text_field(row, "id");
        action = ui->button(
            actions, "BUY",
            [id] {
                if (auto* economy = engine::find<V38Economy>()) {
                    economy->request("buy", Variant{{"id", id}});
                }
                QNV38HUD::market_menu("BUY", true);
            },
            {240.0f, 54.0f}, true);
        // Both amounts are capped at MAX_PRICE by int_of, so a purse above the cap still covers a
        // price at the cap.
        action->set_disabled(own || int_of(row, "price") > coins);
    }
    // Goes back to the tab that matches the direction, SELL or BUY, without sending a request.
    ui->button(actions, "CANCEL", [selling] { QNV38HUD::market_menu(selling ? "SELL" : "BUY", false); },
               {220.0f, 54.0f});
}
