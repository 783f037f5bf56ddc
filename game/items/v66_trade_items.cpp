// QNV66TradeItems — trade item cards and their rows.
#include "game/items/v66_trade_items.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_items.h"
#include "game/items/v47_market.h"
#include "game/items/v61_gear.h"
#include "game/ui/item_preview.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace QNV66TradeItems {

namespace {

constexpr std::string_view GEAR_PREFIX = "gear:";
constexpr std::string_view WEAPON_PREFIX = "weapon:";

struct Identifier {
    std::string kind;
    std::string item;
};

// "gear:gear_v61_70_helmet" splits into the kind "gear" and the item "gear_v61_70_helmet". An
// identifier with neither prefix is a resource and stays whole, so an unknown prefix also ends up
// there.
Identifier parse(const std::string& identifier) {
    if (identifier.starts_with(GEAR_PREFIX)) {
        return {"gear", identifier.substr(GEAR_PREFIX.size())};
    }
    if (identifier.starts_with(WEAPON_PREFIX)) {
        return {"weapon", identifier.substr(WEAPON_PREFIX.size())};
    }
    return {"resource", identifier};
}

// The first of the keys the row holds as a number, else 0.
double first_number(const Variant& row, std::initializer_list<std::string_view> keys) {
    // A key holding 0 counts as found: a row with price 0 and value 50 gives 0, not 50.
    for (const std::string_view key : keys) {
        if (engine::is_number(engine::field(row, key))) {
            return engine::float_field(row, key);
        }
    }
    return 0.0;
}

// Falls back to the description, so an item without listed bonuses still has a line of text on its
// card.
std::string bonuses_of(const Variant& row) {
    const std::string bonuses = engine::text_field(row, "bonuses");
    return bonuses.empty() ? engine::text_field(row, "description") : bonuses;
}

// The text is cut at 255 bytes. The arguments go to snprintf unchanged, so their types must match
// the pattern, which is why callers cast to int or long long and pass strings as C strings.
template <typename... Args> std::string printed(const char* pattern, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

// Ignoring the mouse keeps the text from catching input meant for the controls around it. Wrapping
// and expanding let long lines use the full width beside the preview.
engine::Label* label(engine::Node* parent, const std::string& text, int font_size, const engine::Color& colour) {
    auto* line = parent->add_new<engine::Label>();
    QNUI::show_text(line, text);
    line->add_theme_font_size_override("font_size", font_size);
    line->add_theme_color_override("font_color", colour);
    line->mouse_filter = engine::MouseFilter::Ignore;
    line->set_autowrap_mode(engine::AutowrapMode::Word);
    line->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    return line;
}

// The figures, the trade state and the value of a card, joined by " • ".
std::string facts(const Variant& card) {
    std::vector<std::string> parts;
    const auto add = [&](const char* pattern, std::string_view key) {
        // Figures at zero are left out, so a resource without combat values shows just its trade
        // state and value.
        if (const double value = engine::float_field(card, key); value > 0.0) {
            parts.push_back(printed(pattern, value));
        }
    };
    add("Damage %.1f", "damage");
    add("Armor %.1f%%", "armor");
    add("Power %.1f", "power");
    add("Critical +%.1f%%", "critical");
    add("Speed +%.1f%%", "speed_bonus");
    parts.emplace_back(engine::bool_field(card, "tradeable") ? "Tradeable: YES" : "Bound • Tradeable: NO");
    const int64_t value = engine::int_field(card, "value");
    // A card without a positive value reads as negotiated instead of showing a price of 0.
    parts.push_back(value > 0 ? printed("Reference %lld Coins", static_cast<long long>(value)) : "Value: negotiated");
    std::string line;
    for (const std::string& part : parts) {
        line += (line.empty() ? "" : " • ") + part;
    }
    return line;
}

void show_card(engine::Control* parent, const Variant& card) {
    auto* row = parent->add_new<engine::HBoxContainer>("TradeCard");
    row->set_custom_minimum_size({0.0f, ROW_HEIGHT});
    row->add_theme_constant_override("separation", 10);
    auto* preview = row->add_new<QNItemPreview>();
    const std::string item = engine::text_field(card, "item");
    if (engine::is_number(engine::field(card, "upgrade"))) {
        // The upgrade is stored on the preview before setup runs, so that it is already there when
        // setup needs it.
        preview->set_meta("v67_upgrade", engine::field(card, "upgrade"));
    }
    // Gear shows as the single piece the card offers.
    preview->setup(item, PREVIEW_WIDTH, false, false, true, QNV15Equipment::row(item).is_object());
    preview->set_custom_minimum_size({PREVIEW_WIDTH, ROW_HEIGHT});
    auto* lines = row->add_new<engine::VBoxContainer>();
    lines->size_flags_horizontal = engine::SIZE_EXPAND_FILL;
    label(
        lines,
        printed("%d × %s", static_cast<int>(engine::int_field(card, "qty")), engine::text_field(card, "name").c_str()),
        18, QNUI::ACCENT);
    label(lines,
          printed("%s • Level %d • +%d", engine::text_field(card, "rarity").c_str(),
                  static_cast<int>(engine::int_field(card, "level")),
                  static_cast<int>(engine::int_field(card, "upgrade"))),
          15, QNUI::GOLD);
    label(lines, facts(card), 15, QNUI::MUTED);
    if (const std::string bonuses = engine::text_field(card, "bonuses"); !bonuses.empty()) {
        label(lines, bonuses, 14, QNUI::MUTED);
    }
}

} // namespace

// Builds a self-contained card: show draws from these fields and does not need the account.
// Upgrade and trade state are read from the account given, so it has to be the one holding the
// item.
Variant describe(const Variant& account, const std::string& identifier, int64_t quantity) {
    const auto [kind, item] = parse(identifier);
    // The equipment tables are initialised before the row, the upgrade and the protection are
    // looked up.
    QNV15Equipment::init();
    const Variant& row = QNV47Market::data_row(kind, item);
    const int64_t upgrade = std::clamp<int64_t>(QNV15Equipment::owned_level(account, QNV15Equipment::ACCOUNT, item), 0,
                                                QNV15Equipment::MAX_UPGRADE);
    const double value = first_number(row, {"price", "value"});
    // The level is the higher of the one in the id and the one in the row, so an id carrying 70
    // shows 70 even if its row says nothing. Protection is a share and is multiplied by 100 for
    // display: 0.05 shows as 5.0%. The value is clamped while still a double, so that the
    // conversion to an integer stays in range.
    return Variant{
        {"id", identifier},
        {"item", item},
        {"kind", kind},
        {"name", QNV38Items::name_of(kind, item)},
        {"qty", std::clamp<int64_t>(quantity, 0, V38Economy::MAX_COINS)},
        {"rarity", QNV38Items::rarity(kind, item)},
        {"level", std::max(QNV61Gear::required(item), engine::int_field(row, "required_level", 1))},
        {"damage", engine::float_field(row, "damage")},
        {"armor", kind == "gear" ? 100.0 * QNV15Equipment::protection(item, upgrade) : 0.0},
        {"power", engine::float_field(row, "power")},
        {"upgrade", upgrade},
        {"bonuses", bonuses_of(row)},
        {"value", static_cast<int64_t>(std::clamp(value, 0.0, 1.0e12))},
        {"value_label", "reference"},
        {"tradeable", !QNV47Market::blocked(account, kind, item)},
        {"critical", first_number(row, {"critical", "crit_chance"})},
        {"speed_bonus", engine::float_field(row, "speed_bonus")},
    };
}

// The offer's items map identifiers to quantities, and each entry becomes one card. An offer
// without such an object gives an empty array, which show draws as a dash. A malformed quantity
// counts as 0 and still yields its card.
Variant cards(const Variant& account, const Variant& offer) {
    Variant out = Variant::array();
    const Variant& items = engine::field(offer, "items");
    if (!items.is_object()) {
        return out;
    }
    for (const auto& [identifier, quantity] : items.items()) {
        out.push_back(describe(account, identifier, engine::clamped_int(quantity, 0, V38Economy::MAX_COINS, 0)));
    }
    return out;
}

// Adds its rows to the parent without clearing it, so a caller that redraws must empty the parent
// first. A null parent draws nothing.
void show(engine::Control* parent, const Variant& cards) {
    if (parent == nullptr) {
        return;
    }
    if (!cards.is_array() || cards.empty()) {
        label(parent, "—", 16, QNUI::MUTED);
        return;
    }
    for (const Variant& card : cards) {
        show_card(parent, card);
    }
}

} // namespace QNV66TradeItems
