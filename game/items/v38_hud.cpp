// QNV38HUD — the economy overlay and its modals. Every modal is rebuilt whole from the economy view, its query and
// the online profile; the overlay holds nothing else but the marketplace tab.
#include "game/items/v38_hud.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "engine/ui/box_container.h"
#include "engine/ui/label.h"
#include "engine/ui/option_button.h"
#include "engine/ui/panel_container.h"
#include "engine/ui/style_box.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/localization.h"
#include "game/core/v26_maps.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_items.h"
#include "game/items/v47_market_ui.h"
#include "game/online/v35_ui_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v37_social_standin.h"
#include "game/online/v9_world.h"
#include "game/ui/ui.h"

using engine::Variant;

namespace {

constexpr float SMALL_HEIGHT = 48.0f;
constexpr int SMALL_FONT = 16;

// The pieces every modal reads; any may be null outside a full game.
struct Parts {
    // Filled by parts() from the running scene tree. A null member means the piece was not found
    // at that moment, so a user of the struct has to test the members it touches.
    Game* game = nullptr;
    QNUI* ui = nullptr;
    V38Economy* economy = nullptr;
    V9World* ledger = nullptr;
};

// Looks the pieces up afresh on each call. Button actions call it when pressed instead of keeping
// pointers from the time the modal was drawn, since the interface may have been replaced or
// removed in between.
Parts parts() {
    Parts p;
    p.game = engine::find<Game>();
    // The game stores its interface under a more general type, so the cast also gives null when a
    // different interface is in place.
    p.ui = p.game != nullptr ? dynamic_cast<QNUI*>(p.game->ui.get()) : nullptr;
    p.economy = engine::find<V38Economy>();
    p.ledger = engine::find<V9World>();
    return p;
}

// The shown numbers are coins, counts and pages, all well within an int.
std::string format(const char* pattern, int64_t a) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(a));
    return text;
}
// Same rules as the form above, with exactly two %d in the pattern: format("%d / %d", 1, 3) gives
// "1 / 3".
std::string format(const char* pattern, int64_t a, int64_t b) {
    char text[256];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(a), static_cast<int>(b));
    return text;
}

// Asks for a value within the 32-bit range, which is what lets format() narrow it to int without
// changing it. The fallback covers a field that gives no usable number.
int64_t int_of(const Variant& record, const char* key, int64_t fallback = 0) {
    return engine::clamped_int(engine::field(record, key), INT32_MIN, INT32_MAX, fallback);
}

// Lets callers loop without checking: a missing or wrongly typed list reads as empty. The result
// refers into the record itself, so it must not be kept once that record changes; only the empty
// list is static.
const Variant& list_of(const Variant& record, const char* key) {
    static const Variant empty = Variant::array();
    const Variant& value = engine::field(record, key);
    return value.is_array() ? value : empty;
}

// A small button: 48 pixels high, font size 16.
engine::Button* small(QNUI& ui, engine::Node* parent, const std::string& text, std::function<void()> action,
                      float width = 132.0f, bool primary = false) {
    engine::Button* button = ui.button(parent, text, std::move(action), {width, SMALL_HEIGHT}, primary);
    button->add_theme_font_size_override("font_size", SMALL_FONT);
    return button;
}

engine::HBoxContainer* row(engine::Node* parent) {
    auto* line = parent->add_new<engine::HBoxContainer>();
    line->add_theme_constant_override("separation", 10);
    return line;
}

// Fills the list in the order of the values, so index i of the array is also the item's index. A
// selected value that is not among them selects nothing here.
engine::OptionButton* choice(engine::Node* parent, const auto& values, const std::string& selected, glm::vec2 size) {
    auto* list = parent->add_new<engine::OptionButton>();
    list->set_custom_minimum_size(size);
    auto* localization = engine::find<Localization>(*parent);
    for (size_t i = 0; i < std::size(values); ++i) {
        const std::string value(values[i]);
        if (localization != nullptr) {
            // The label may be shown translated, so the raw value has to travel as the item's
            // metadata. chosen() reads only that, and requests carry the same words in every
            // language.
            localization->add_option(list, value);
        } else {
            list->add_item(value);
            list->set_item_metadata(list->get_item_count() - 1, value);
        }
        if (value == selected) {
            list->select(static_cast<int>(i));
        }
    }
    return list;
}

// Gives the fallback when the list is gone or its selected item has no text metadata, so a button
// that outlives its list still sends a valid value.
std::string chosen(const engine::OptionButton* list, const std::string& fallback) {
    const Variant& value = list != nullptr ? list->get_selected_metadata() : Variant();
    return value.is_string() ? value.get<std::string>() : fallback;
}

// Sends a view request, then draws the marketplace again on its tab once the wait is over.
void view_then_redraw(const Variant& changes) {
    Parts p = parts();
    if (p.economy != nullptr) {
        p.economy->refresh(changes);
    }
    if (QNV38HUD* hud = QNV38HUD::instance()) {
        // A second press within the wait starts it over, so a quick series of presses ends in one
        // redraw. Without an overlay there is no timer, and the request goes out with no redraw
        // planned.
        hud->redraw_in = QNV38HUD::REDRAW_WAIT_S;
    }
}

// Returns without waiting for an outcome. The open modal is redrawn later by on_reply() when the
// economy reports success; with no economy in the tree the press does nothing.
void send(const std::string& kind, const Variant& data) {
    if (V38Economy* economy = parts().economy) {
        economy->request(kind, data);
    }
}

// Compares ids with the view's own "mine" list, so the answer is only as fresh as the last view
// received.
bool own_listing(const Variant& view, const std::string& id) {
    for (const Variant& mine : list_of(view, "mine")) {
        if (engine::text_field(mine, "id") == id) {
            return true;
        }
    }
    return false;
}

void buy_tab(QNUI& ui, V38Economy& economy, engine::Node* body) {
    const Variant& view = economy.state;
    engine::HBoxContainer* filters = row(body);
    // The lists start from the stored query rather than from "All", so a rebuilt tab still shows
    // the filters that its listings were asked for with.
    engine::OptionButton* category =
        choice(filters, V38Economy::CATEGORIES, engine::text_field(economy.query, "category", "All"), {185.0f, 48.0f});
    engine::OptionButton* rarity =
        choice(filters, V38Economy::RARITIES, engine::text_field(economy.query, "rarity", "All"), {145.0f, 48.0f});
    small(
        ui, filters, "FILTER",
        [category = engine::NodeRef<engine::OptionButton>(category),
         rarity = engine::NodeRef<engine::OptionButton>(rarity)] {
            // The page goes back to 0 because a page number belongs to the old filter: page 4 of
            // all listings may not exist among the listings of one rarity.
            view_then_redraw(Variant{
                {"category", chosen(category.get(), "All")}, {"rarity", chosen(rarity.get(), "All")}, {"page", 0}});
        },
        120.0f);
    const Variant& listings = list_of(view, "listings");
    if (listings.empty()) {
        ui.label(body, "Niciun listing pentru aceste filtre.", 18, QNUI::MUTED);
    }
    const int64_t coins = int_of(view, "coins");
    for (const Variant& listing : listings) {
        auto* frame = body->add_new<engine::PanelContainer>();
        frame->add_theme_stylebox_override(
            "panel", QNUI::style(engine::Color::hex("1a3545"), engine::Color::hex("416d7a"), 10.0f));
        auto* lines = frame->add_new<engine::VBoxContainer>();
        ui.label(lines,
                 engine::text_field(listing, "name") + " × " + std::to_string(int_of(listing, "qty", 1)) + " • " +
                     engine::text_field(listing, "rarity"),
                 18, QNUI::ACCENT);
        engine::HBoxContainer* price_line = row(lines);
        ui.label(price_line,
                 std::to_string(int_of(listing, "price")) + " ◈ • seller " + engine::text_field(listing, "seller"), 17,
                 QNUI::GOLD);
        // The action keeps its own copy of the listing, since the view it was read from can be
        // replaced while the button is still on screen.
        engine::Button* preview = small(
            ui, price_line, "PREVIEW", [listing] { QNV47MarketUI::show(listing, false); }, 120.0f, true);
        // A player cannot open the preview of an own listing or of one that costs more than the
        // coins in the view. With 100 coins a price of 100 is allowed and 101 is not.
        preview->set_disabled(own_listing(view, engine::text_field(listing, "id")) || int_of(listing, "price") > coins);
    }
    // Pages count from 0 in the view and from 1 on screen. With page 0 of 3 the label reads "1 /
    // 3" and PREV is off; at page 2 NEXT is off, as 2 >= 3 - 1.
    const int64_t page = int_of(view, "page");
    // At least one page is assumed, so an empty view shows "1 / 1" with both pager buttons off
    // instead of "1 / 0".
    const int64_t pages = std::max<int64_t>(1, int_of(view, "pages", 1));
    engine::HBoxContainer* pager = row(body);
    small(
        ui, pager, "‹ PREV",
        [page] {
            // Steps from the page that was drawn, not from a shared counter, so pressing twice
            // before the redraw asks for the same page twice and does not skip one.
            view_then_redraw(Variant{{"page", page - 1}});
        },
        120.0f)
        ->set_disabled(page <= 0);
    ui.label(pager, format("%d / %d", page + 1, pages), 17);
    small(
        ui, pager, "NEXT ›",
        [page] {
            view_then_redraw(Variant{{"page", page + 1}});
        },
        120.0f)
        ->set_disabled(page >= pages - 1);
}

void listings_tab(QNUI& ui, V38Economy& economy, engine::Node* body) {
    const Variant& view = economy.state;
    const Variant& mine = list_of(view, "mine");
    if (mine.empty()) {
        ui.label(body, "Niciun listing activ. Obiectele vândute și coins apar în profil.", 18, QNUI::MUTED);
    }
    for (const Variant& listing : mine) {
        engine::HBoxContainer* line = row(body);
        ui.label(line,
                 engine::text_field(listing, "name") + " × " + std::to_string(int_of(listing, "qty", 1)) + " • " +
                     std::to_string(int_of(listing, "price")) + " ◈",
                 18);
        // The id is copied out of the listing so that the action does not depend on the view still
        // being the same when CANCEL is pressed.
        const std::string id = engine::text_field(listing, "id");
        small(
            ui, line, "CANCEL",
            [id] {
                send("cancel", Variant{{"id", id}});
            },
            120.0f);
    }
    ui.label(body, "RECENT TRANSACTIONS", 17, QNUI::ACCENT);
    for (const Variant& entry : list_of(view, "log")) {
        ui.label(body,
                 engine::text_field(entry, "seller") + " → " + engine::text_field(entry, "buyer") + " • " +
                     engine::text_field(entry, "item") + " • " + std::to_string(int_of(entry, "price")) + " ◈ / tax " +
                     std::to_string(int_of(entry, "tax")),
                 16, QNUI::MUTED);
    }
}

void footer(QNUI& ui, engine::Node* body) {
    engine::HBoxContainer* line = row(body);
    small(
        ui, line, "DAILY", [] { QNV38HUD::daily(); }, 120.0f);
    small(
        ui, line, "FIND ACTIVITY", [] { QNV38HUD::finder(); }, 170.0f);
    small(
        ui, line, "COSMETICS", [] { QNV38HUD::cosmetics(); }, 150.0f);
    // Sends no changes to the query, so the category, rarity and page in use stay as they are and
    // only the view is asked for again.
    small(
        ui, line, "REFRESH", [] { view_then_redraw(Variant::object()); }, 250.0f);
}

// The marketplace's body on a tab, after the heading; no view request.
void draw_market(const std::string& tab) {
    Parts p = parts();
    if (p.ui == nullptr || p.economy == nullptr || !p.ui->body) {
        return;
    }
    QNUI& ui = *p.ui;
    engine::Node* body = ui.body.get();
    const Variant& view = p.economy->state;
    ui.label(body,
             format("◈ %d Chrono Coins • %d / 10 active", int_of(view, "coins"),
                    static_cast<int64_t>(list_of(view, "mine").size())),
             19, QNUI::GOLD);
    engine::HBoxContainer* tabs = row(body);
    // The names serve both as button text and as tab keys compared in this function, so a renamed
    // tab has to change in both places. They are string literals, so the captured pointer stays
    // valid.
    for (const char* name : {"BUY", "SELL", "MY LISTINGS"}) {
        // A tab press asks for a new view but draws at once from the present one; on_view() then
        // redraws BUY and MY LISTINGS when the answer comes.
        small(
            ui, tabs, name, [name] { QNV38HUD::market_menu(name, true); }, 140.0f, tab == name);
    }
    if (tab == "SELL") {
        QNV47MarketUI::sell_list(ui, view);
    } else if (tab == "MY LISTINGS") {
        listings_tab(ui, *p.economy, body);
    } else {
        // BUY is also the tab for an unknown name, so a wrong tab value still gives a usable
        // marketplace.
        buy_tab(ui, *p.economy, body);
    }
    footer(ui, body);
}

// The modal's heading and gate; false when the modal stops at the gate.
bool open(const Parts& p, const char* heading, const char* subtitle, const char* id) {
    if (p.ui == nullptr) {
        return false;
    }
    // The modal has to be open before the gate runs, because the gate writes its text and button
    // into the modal's body.
    p.ui->open_modal(heading, subtitle, id);
    // The gate comes first in the chain, so its message is shown even when there is no economy.
    // Callers may use the economy and the body without checking only after a true result.
    return QNV38HUD::gate(*p.ui) && p.economy != nullptr && p.ui->body;
}

// Holds the tab while no overlay exists. It is separate from the overlay's own tab, and its value
// is not carried over when an overlay appears.
std::string& fallback_tab() {
    static std::string tab = "BUY";
    return tab;
}

// Returns a reference so that market_menu() can assign through it, whichever of the two places is
// in use.
std::string& current_tab() {
    QNV38HUD* hud = QNV38HUD::instance();
    return hud != nullptr ? hud->tab : fallback_tab();
}

} // namespace

QNV38HUD* QNV38HUD::instance() {
    Parts p = parts();
    if (p.ui == nullptr || !p.ui->root) {
        return nullptr;
    }
    // Found by the node name that _ready() sets, so the two strings must stay equal. Otherwise
    // this returns null, and the redraw timer and the remembered tab are no longer reached.
    return dynamic_cast<QNV38HUD*>(p.ui->root->find_child("QNV38HUD"));
}

bool QNV38HUD::gate(QNUI& ui) {
    const Parts p = parts();
    const auto* network = engine::find<V7Network>();
    // An active session alone is not enough. Until the profile has arrived the modals would show
    // empty balances and claims, so the gate stays closed.
    if (network != nullptr && network->active() && p.ledger != nullptr && p.ledger->profile_ready) {
        return true;
    }
    if (engine::Node* body = ui.body.get()) {
        ui.label(body, GATE_TEXT, 18);
        ui.button(
            body, GATE_BUTTON,
            [] {
                if (QNUI* shell = parts().ui) {
                    shell->show_online();
                }
            },
            {320.0f, 56.0f}, true);
    }
    return false;
}

void QNV38HUD::market_menu(const std::string& tab, bool refresh) {
    const Parts p = parts();
    // Recorded before the gate, since later redraws from the overlay pass this value back in. The
    // argument may then be the overlay's own tab string, in which case the assignment changes
    // nothing.
    current_tab() = tab;
    if (!open(p, "MARKETPLACE", "Chrono Coins • taxă 5% • 10 listing-uri / player", "v38_market")) {
        return;
    }
    // The overlay's redraws pass false here. If they asked for a view as well, each arriving view
    // would request the next one without end.
    if (refresh) {
        p.economy->refresh();
    }
    draw_market(tab);
}

void QNV38HUD::daily(bool refresh) {
    const Parts p = parts();
    if (!open(p, "DAILY & WEEKLY", "Reset la 00:00 UTC • săptămâna începe luni • recompense moderate", "v38_daily")) {
        return;
    }
    if (refresh) {
        p.economy->refresh();
    }
    QNUI& ui = *p.ui;
    engine::Node* body = ui.body.get();
    const Variant& progress = engine::field(p.economy->state, "progress");
    // The request may already be on its way at this point. When its view arrives, on_view() draws
    // this modal again with the tasks in place of the waiting text.
    if (!progress.is_object() || progress.empty()) {
        ui.label(body, "Profilul se sincronizează…", 18);
        return;
    }
    for (const Variant& task : list_of(progress, "daily")) {
        const std::string id = engine::text_field(task, "id");
        std::string label = id;
        // TASKS and LABELS are parallel, so an entry added to one needs its partner at the same
        // index in the other. A task id not found there is shown as its raw id.
        for (size_t i = 0; i < V38Economy::TASKS.size(); ++i) {
            label = V38Economy::TASKS[i] == id ? std::string(V38Economy::LABELS[i]) : label;
        }
        const int64_t done = int_of(task, "progress");
        // A missing target counts as 1 and missing progress as 0, so an incomplete record cannot
        // be claimed. With a target of 3, progress 2 keeps the button off and 3 turns it on.
        const int64_t target = int_of(task, "target", 1);
        const bool claimed = engine::bool_field(task, "claimed");
        ui.label(body, label + format(" • %d / %d", done, target), 18, QNUI::ACCENT);
        small(
            ui, body, claimed ? "CLAIMED" : "CLAIM • 35 ◈ / 45 XP",
            [id] {
                send("daily_claim", Variant{{"id", id}});
            },
            330.0f, true)
            ->set_disabled(claimed || done < target);
    }
    const int64_t weekly = int_of(progress, "weekly");
    ui.label(body, format("WEEKLY • Complete 5 multiplayer activities • %d / 5", weekly), 18, QNUI::GOLD);
    // The button follows MAX_WEEKLY, while the 5 in the label above is fixed text; a change to the
    // limit has to be made in both.
    small(
        ui, body, "CLAIM WEEKLY • 150 ◈ / Rare item", [] { send("weekly_claim", Variant::object()); }, 380.0f, true)
        ->set_disabled(engine::bool_field(progress, "weekly_claimed") || weekly < V38Economy::MAX_WEEKLY);
    const Variant& last = engine::field(p.ledger != nullptr ? p.ledger->profile : Variant(), "v38_last_event");
    if (last.is_object() && !last.empty()) {
        char text[256];
        std::snprintf(text, sizeof text, "LAST RIFT • score %.1f • +%d Chrono Coins • %s",
                      engine::float_field(last, "score"), static_cast<int>(int_of(last, "coins")),
                      engine::text_field(last, "loot").c_str());
        ui.label(body, text, 17, QNUI::ACCENT);
    }
    ui.label(body,
             "DAILY LOGIN • 7-day cycle\n1: 25 coins • 2: Metal ×8 • 3: Medkit ×2\n4: 35 coins • 5: Rare boots • 6: 45 "
             "coins • 7: Epic boots",
             17);
    const Variant& login = engine::field(progress, "login");
    // The defaults -1 and 0 make an empty login record claimable, as -1 >= 0 is false. With today
    // at 120, a last_day of 120 means claimed and 119 means a claim is still open.
    const bool claimed_today = int_of(login, "last_day", -1) >= int_of(login, "today");
    small(
        ui, body, claimed_today ? "LOGIN CLAIMED TODAY" : format("CLAIM LOGIN • Day %d", int_of(login, "next", 1)),
        [] { send("login_claim", Variant::object()); }, 350.0f, true)
        ->set_disabled(claimed_today);
    small(
        ui, body, "FIND ACTIVITY", [] { QNV38HUD::finder(); }, 330.0f);
}

void QNV38HUD::finder(bool refresh) {
    const Parts p = parts();
    if (!open(p, "FIND ACTIVITY • ACTIVE NOW", "Număr real de participanți • Party sugerat, maximum 10",
              "v38_activity")) {
        return;
    }
    if (refresh) {
        p.economy->refresh();
    }
    QNUI& ui = *p.ui;
    engine::Node* body = ui.body.get();
    for (const Variant& entry : list_of(p.economy->state, "feed")) {
        const std::string id = engine::text_field(entry, "id");
        const std::string status = engine::text_field(entry, "status");
        engine::HBoxContainer* line = row(body);
        ui.label(line,
                 engine::text_field(entry, "name") + format(" • %d players • ", int_of(entry, "players")) + status, 18,
                 QNUI::ACCENT);
        // The arena is joinable only when its status is open or running. Other activities are
        // joinable unless busy or on cooldown, so a status such as "ended" closes the arena but
        // not them.
        const bool arena_closed = id == "arena" && status != "open" && status != "running";
        small(
            ui, line, "JOIN", [id] { QNV38HUD::join(id); }, 120.0f, true)
            ->set_disabled(status == "busy" || status == "cooldown" || arena_closed);
    }
    ui.label(body, "LOOKING FOR GROUP", 18, QNUI::GOLD);
    engine::OptionButton* category = choice(body, LFG_CATEGORIES, "World Event", {350.0f, 48.0f});
    const engine::NodeRef<engine::OptionButton> picked(category);
    // Each button gets its own copy of this helper and with it the reference to the picker. The
    // category is therefore the one selected at the press, or "World Event" if the picker is gone.
    auto social_request = [picked](const char* kind) {
        if (auto* social = engine::find<V37Social>()) {
            social->request(kind, Variant{{"category", chosen(picked.get(), "World Event")}});
        }
    };
    small(
        ui, body, "FIND PARTY • QUICK MATCH", [social_request] { social_request("quick_party"); }, 350.0f, true);
    small(
        ui, body, "LOOKING FOR GROUP", [social_request] { social_request("lfg"); }, 350.0f);
    small(
        ui, body, "STOP LOOKING",
        [] {
            if (auto* social = engine::find<V37Social>()) {
                social->request("lfg_leave", Variant::object());
            }
        },
        350.0f);
    if (const auto* social = engine::find<V37Social>()) {
        for (const Variant& entry : list_of(social->view, "lfg")) {
            const std::string name = engine::text_field(entry, "name");
            small(
                ui, body, name + " • " + engine::text_field(entry, "category"),
                [name] {
                    // The finder is closed before the profile is asked for; in the opposite order
                    // the closing could take down what the profile call had just opened.
                    if (QNUI* shell = parts().ui) {
                        shell->clear_modal();
                    }
                    if (auto* social = engine::find<V37Social>()) {
                        social->show_profile(name);
                    }
                },
                380.0f);
        }
    }
    small(
        ui, body, "REFRESH", [] { QNV38HUD::finder(true); }, 300.0f);
}

void QNV38HUD::join(const std::string& id) {
    Parts p = parts();
    // Feed ids are short keys, and the co-op side expects its own names for the kinds: "event" is
    // sent as "Temporal Invasion" and "boss" as "Rift Boss".
    if (id == "event" || id == "boss") {
        if (auto* coop = engine::find<V36Coop>()) {
            coop->request("event_join",
                          Variant{{"kind", id == "event" ? "Temporal Invasion" : "Rift Boss"}, {"from_feed", true}});
        }
    } else if (id == "obby") {
        if (p.ledger != nullptr) {
            p.ledger->request("v25_sky_enter");
        }
    } else if (id == "arena" && p.ledger != nullptr) {
        // The arena is joined only on the answer carrying this request's number: a refused send leaves nothing
        // listening, and an answer to another request is not taken for it. The listener comes first, as a host
        // answers its own player before the send returns.
        const int64_t seq = engine::clamped_int(engine::field(p.ledger->profile, "seq"), 0, INT64_MAX - 1, 0) + 1;
        // The id exists only after connect() returns, yet the callback needs it to disconnect
        // itself. The shared holder is created empty, captured, and then filled.
        auto listener = std::make_shared<engine::Signal<int64_t, bool, std::string>::Id>();
        *listener = p.ledger->operation_finished.connect(
            p.ledger->life(), [ledger = p.ledger, seq, listener](int64_t answered, bool ok, const std::string&) {
                if (answered != seq) {
                    return;
                }
                ledger->operation_finished.disconnect(*listener);
                // The arena is looked up when the answer comes, as it may have gone since the
                // press. A refused answer ends the listening too, but without a join.
                if (auto* arena = engine::find<V10Arena>(); arena != nullptr && ok) {
                    arena->request_join(arena->arena_kind);
                }
            });
        if (!p.ledger->request("v38_arena_gate")) {
            p.ledger->operation_finished.disconnect(*listener);
        }
    }
    // Reached by every branch, so the finder closes on a press even when the id is unknown or the
    // request was refused.
    if (p.ui != nullptr) {
        p.ui->clear_modal();
    }
}

void QNV38HUD::merchant(bool refresh) {
    const Parts p = parts();
    if (!open(p, "NEXUS MERCHANT", "Consumabile standard • cumpără resurse de bază • Chrono Coins", "v38_merchant")) {
        return;
    }
    if (refresh) {
        p.economy->refresh();
    }
    QNUI& ui = *p.ui;
    engine::Node* body = ui.body.get();
    ui.label(body, format("◈ %d Chrono Coins", int_of(p.economy->state, "coins")), 19, QNUI::GOLD);
    // Goes through the price list twice so that all BUY rows stand above all SELL rows, each group
    // in the order of the table.
    for (bool buying : {true, false}) {
        for (const V38Economy::Price& price : V38Economy::PRICES) {
            if (price.buy != buying) {
                continue;
            }
            const std::string item(price.item);
            small(
                ui, body,
                std::string(buying ? "BUY " : "SELL ") + QNV38Items::name_of("resource", item) +
                    format(" • %d ◈", price.coins),
                [item, buying] {
                    // One press trades one unit. The new balance appears when on_reply() redraws
                    // the modal.
                    send("merchant", Variant{{"item", item}, {"buy", buying}, {"qty", 1}, {"currency", "gold"}});
                },
                400.0f);
        }
    }
}

void QNV38HUD::cosmetics() {
    const Parts p = parts();
    if (!open(p, "RIFT COLLECTION", "Cosmetice și weapon skin din activități multiplayer", "v38_cosmetics")) {
        return;
    }
    QNUI& ui = *p.ui;
    // Without a ledger the reference holds an empty value for the rest of the function, so both
    // items read as off and not held.
    const Variant& profile = p.ledger != nullptr ? p.ledger->profile : Variant();
    for (const auto& [id, name] : QNV38Items::COLLECTIBLES) {
        // The first flag belongs to COSMETIC and the second to whatever else is in COLLECTIBLES,
        // so a third collectible would need a flag of its own here.
        const bool on = engine::bool_field(profile, id == QNV38Items::COSMETIC ? "v38_cosmetic" : "v38_skin");
        const int64_t held =
            engine::clamped_int(engine::field(engine::field(profile, "v38_collectibles"), id), 0, INT32_MAX, 0);
        const std::string key(id);
        small(
            ui, ui.body.get(), std::string(name) + (on ? " • ON" : " • OFF"),
            [key] {
                send("cosmetic", Variant{{"id", key}});
            },
            380.0f)
            ->set_disabled(held <= 0);
    }
}

// ------------------------------------------------------------------------------------------------ overlay

void QNV38HUD::_ready() {
    name = "QNV38HUD";
    set_anchors_and_offsets_preset(engine::LayoutPreset::FullRect);
    // The overlay covers the whole screen, so it has to let the mouse through; otherwise it would
    // take the clicks meant for what lies beneath it.
    mouse_filter = engine::MouseFilter::Ignore;
    // Processing must go on while the tree is paused, since _process() is what hides the button
    // then and what counts down the redraw wait.
    set_process_mode(engine::ProcessMode::Always);
    set_process(true);
    engine::Button* button = QNV35UI::icon(*this, ICON, TOOLTIP, [] { QNV38HUD::market_menu(); });
    button->name = "V38MarketButton";
    market_button = button;
    // Connected once, at this moment. If no economy is in the tree yet, modals are redrawn only by
    // the timer and by the player's own presses. The callbacks hold a bare this, hence the tie to
    // life().
    if (V38Economy* economy = engine::find<V38Economy>(*this)) {
        economy->replied.connect(life(), [this](int64_t, bool ok, const std::string&) { on_reply(ok); });
        economy->updated.connect(life(), [this] { on_view(); });
    }
    refresh_visibility();
}

void QNV38HUD::refresh_visibility() {
    const Game* game = engine::find<Game>(*this);
    const bool shown = game != nullptr && game->started && !game->paused && QNV26Maps::local_key(*game) == "nexus";
    if (is_visible() != shown) {
        set_visible(shown);
    }
    if (engine::Button* button = market_button.get(); button != nullptr && shown) {
        // Repeated each frame while shown, so the button keeps its slot when the layout changes.
        QNV35UI::position_icons(*button, ICON_SLOT);
    }
}

void QNV38HUD::_process(double delta) {
    refresh_visibility();
    if (redraw_in < 0.0) {
        return;
    }
    redraw_in -= delta;
    // Runs once per wait, because the counter then stays below 0 and the early return holds. At
    // 0.016 s a frame, a wait of 0.3 s ends on the 19th frame. If another menu is open by then,
    // the redraw is dropped.
    if (redraw_in < 0.0) {
        const Parts p = parts();
        if (p.ui != nullptr && p.ui->current_menu == "v38_market") {
            market_menu(tab, false);
        }
    }
}

void QNV38HUD::on_reply(bool ok) {
    const Parts p = parts();
    // A failed request leaves the modal as it is. The activity finder is absent from the list
    // below, so replies do not rebuild it.
    if (!ok || p.ui == nullptr) {
        return;
    }
    const std::string& menu = p.ui->current_menu;
    if (menu == "v38_market") {
        market_menu(tab, false);
    } else if (menu == "v38_daily") {
        daily(false);
    } else if (menu == "v38_merchant") {
        merchant(false);
    } else if (menu == "v38_cosmetics") {
        cosmetics();
    }
}

void QNV38HUD::on_view() {
    const Parts p = parts();
    if (p.ui == nullptr) {
        return;
    }
    const std::string& menu = p.ui->current_menu;
    // The SELL tab is not rebuilt by an arriving view, only by a successful reply, the redraw
    // timer or a press. The merchant and the collection are likewise left to on_reply().
    if (menu == "v38_market" && tab != "SELL") {
        market_menu(tab, false);
    } else if (menu == "v38_daily") {
        daily(false);
    } else if (menu == "v38_activity") {
        finder(false);
    }
}
