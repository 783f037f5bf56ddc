// V38Economy — the request kinds of the economy wire: the marketplace (list, buy, cancel, the hand-back of legacy
// returns), the Nexus merchant and the rift collectibles' switches, after the checks every kind shares. Each kind
// checks everything before it changes anything; the wire still rolls every account and the marketplace back on an
// error.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/records.h"
#include "game/core/v26_maps.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_items.h"
#include "game/items/v47_market.h"
#include "game/online/v34_trade_standin.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v9_world.h"
#include "game/scenery/v39_nexus.h"

using engine::Variant;

namespace {

// A number of the request's data only when it is an integer; anything else reads as the fallback.
int64_t data_int(const Variant& data, const char* key, int64_t fallback) {
    const Variant& value = engine::field(data, key);
    // The bounds are a quarter of the integer range, which leaves room to add or subtract such
    // numbers without overflow.
    return value.is_number_integer() ? engine::clamped_int(value, INT64_MIN / 4, INT64_MAX / 4, fallback) : fallback;
}

bool one_of(const std::string& kind, std::initializer_list<std::string_view> kinds) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Item and direction must both match, so each item trades one way only: `food` can be bought but
// not sold, and `wood` the reverse. The result points into the constant table and stays valid.
const V38Economy::Price* price_of(const std::string& item, bool buy) {
    for (const V38Economy::Price& row : V38Economy::PRICES) {
        if (row.item == item && row.buy == buy) {
            return &row;
        }
    }
    return nullptr;
}

// The peer currently signed in with the account identity, 0 when none.
int peer_of(const V9World& world, const std::string& id) {
    for (const auto& [peer, bound] : world.peer_accounts) {
        if (bound == id) {
            return peer;
        }
    }
    return 0;
}

// An empty text means the peer is not bound to an account.
std::string identity_of(const V9World& world, int peer) {
    const auto bound = world.peer_accounts.find(peer);
    return bound == world.peer_accounts.end() ? std::string() : bound->second;
}

// Counts over the whole market by owner identity, not by peer, so the limit on listings still
// holds after the player reconnects.
size_t listings_of(const Variant& market, const std::string& owner) {
    size_t count = 0;
    for (const auto& [id, row] : engine::field(market, "listings").items()) {
        count += engine::text_field(row, "owner") == owner ? 1 : 0;
    }
    return count;
}

Variant resource_row(const std::string& item, int64_t qty) {
    return Variant{{"kind", "resource"}, {"item", item}, {"qty", qty}};
}

// Bundles what one request needs. It holds references only, so it must not outlive the mutate_kind
// call that builds it.
struct Context {
    V38Economy& economy;
    V9World& world;
    V7Network& network;
    engine::SceneTree& tree;
    int peer;
    Variant& account;
    const Variant& data;
};

std::string list_item(Context& c) {
    const std::string item = engine::text_field(c.data, "item");
    const std::string kind = engine::text_field(c.data, "kind");
    const int64_t qty = data_int(c.data, "qty", 0);
    const int64_t price = data_int(c.data, "price", 0);
    // A missing or non-integer quantity or price reads as 0 and is refused here.
    if (qty != 1 || price < V38Economy::MIN_PRICE || price > V38Economy::MAX_PRICE) {
        return V38Economy::BAD_LISTING;
    }
    if (!QNV47Market::eligible(c.account, kind, item)) {
        return V38Economy::NOT_ELIGIBLE;
    }
    const std::string owner = identity_of(c.world, c.peer);
    if (listings_of(c.world.v38_market, owner) >= V38Economy::MAX_LISTINGS) {
        return V38Economy::TOO_MANY;
    }
    // eligible does not replace this test: owned is what turns down an item that is equipped or no
    // longer there.
    if (V38Economy::owned(c.account, kind, item) < qty) {
        return V38Economy::UNAVAILABLE;
    }
    Variant& market = c.world.v38_market;
    // Ids come from a running number kept in the market, not from the count of listings, so
    // removing a listing does not free its id for another.
    const int64_t serial = engine::add_clamped(market, "serial", 1, 0, INT64_MAX);
    const std::string id = "market_" + std::to_string(serial);
    // Must be read before take, which erases the gear entry together with its level.
    const int64_t upgrade =
        kind == "gear" ? engine::clamped_int(engine::field(engine::field(c.account, "gear"), item), 0, 3, 0) : 0;
    Variant listing = QNV47Market::details(kind, item, upgrade);
    listing["id"] = id;
    listing["owner"] = owner;
    listing["seller"] = engine::text_field(c.account, "display_name", "Player");
    listing["price"] = price;
    listing["created"] = c.tree.clock().unix_time();
    listing["v47"] = true;
    // take works from the listing itself, so what leaves the account is the same row that
    // buy_or_cancel later passes to give. While listed, the item exists only in the market.
    V38Economy::take(c.account, listing);
    records::object_at(market, "listings")[id] = std::move(listing);
    return "";
}

std::string buy_or_cancel(Context& c, bool buy) {
    const std::string id = engine::text_field(c.data, "id");
    Variant& listings = records::object_at(c.world.v38_market, "listings");
    // The presence test comes first because indexing a missing key would create it. A listing that
    // was bought or withdrawn a moment earlier ends here.
    if (!engine::has_field(listings, id) || !listings[id].is_object()) {
        return V38Economy::GONE;
    }
    // A copy, so the row stays whole while the market around it is changed, up to the erase at the
    // end.
    const Variant listing = listings[id];
    const std::string owner = engine::text_field(listing, "owner");
    // The owner's account must be found for a cancel as well, although only a purchase writes to
    // it.
    Variant* seller = c.world.find_account(owner);
    if (seller == nullptr) {
        return V38Economy::NO_OWNER;
    }
    const bool own = owner == identity_of(c.world, c.peer);
    if (!buy && !own) {
        return V38Economy::NOT_YOURS;
    }
    if (buy && own) {
        return V38Economy::OWN_LISTING;
    }
    // This also applies to a cancel: an owner who has since acquired the same unique item cannot
    // take the listing back, and it stays in the market.
    if (!V38Economy::can_receive(c.account, listing)) {
        return V38Economy::CANNOT_RECEIVE;
    }
    if (buy) {
        const int seller_peer = peer_of(c.world, owner);
        const auto* coop = engine::find<V36Coop>(&c.tree);
        // A seller who is offline has peer 0 and does not block the sale. Only one who is
        // connected and downed does.
        if (seller_peer != 0 && coop != nullptr && coop->is_downed(seller_peer)) {
            return V38Economy::SELLER_DOWN;
        }
        // Validity is tested for purchases only, so an owner can still withdraw a listing that no
        // longer qualifies.
        if (!QNV47Market::listing_valid(listing, *seller)) {
            return V38Economy::NOT_VALID;
        }
        const int64_t price = engine::clamped_int(engine::field(listing, "price"), 0, V38Economy::MAX_PRICE, 0);
        const int64_t tax = QNV47Market::fee(price);
        // The tax is taken from the seller's share and credited to nobody. At a price of 1000 the
        // buyer pays 1000 and the seller gets 1000 less the fee.
        const int64_t buyer_coins = engine::clamped_int(engine::field(c.account, "coins"), 0, INT64_MAX / 4, 0);
        const int64_t seller_coins = engine::clamped_int(engine::field(*seller, "coins"), 0, INT64_MAX / 4, 0);
        // Both sides are tested before either balance is written. A seller who would end above
        // 1,000,000 coins blocks the sale, so no part of the payment is lost to the cap.
        if (buyer_coins < price || seller_coins + price - tax > V38Economy::MAX_COINS) {
            return V38Economy::NO_FUNDS;
        }
        c.account["coins"] = buyer_coins - price;
        (*seller)["coins"] = seller_coins + price - tax;
        Variant& log = records::list_at(c.world.v38_market, "log");
        // The newest sale goes to the front, so trimming from the end below removes the oldest and
        // keeps 40.
        log.insert(log.begin(), Variant{{"id", id},
                                        {"item", engine::text_field(listing, "name")},
                                        {"buyer", engine::text_field(c.account, "display_name", "Player")},
                                        {"buyer_key", identity_of(c.world, c.peer)},
                                        {"seller_key", owner},
                                        {"seller", engine::text_field(listing, "seller")},
                                        {"price", price},
                                        {"tax", tax},
                                        {"time", c.tree.clock().unix_time_ms() / 1000}});
        while (log.size() > V38Economy::LOG_KEPT) {
            log.erase(log.end() - 1);
        }
    }
    // Shared by both paths: the caller is the buyer in a purchase and the owner in a cancel, so
    // the item goes to the right account either way.
    V38Economy::give(c.account, listing);
    c.world.v38_market["listings"].erase(id);
    return "";
}

std::string return_item(Context& c) {
    // The index defaults to -1, so a request without a usable one is refused instead of reaching
    // the first entry.
    const int64_t index = data_int(c.data, "index", -1);
    Variant& returns = records::list_at(c.account, "v47_market_returns");
    if (index < 0 || index >= static_cast<int64_t>(returns.size()) || !returns[index].is_object()) {
        return V38Economy::GONE;
    }
    Variant& stored = returns[static_cast<size_t>(index)];
    // The copy carries the trimmed quantity, while the stored entry keeps its full amount until
    // the hand-back has passed every check.
    Variant copy = stored;
    const std::string kind = engine::text_field(copy, "kind");
    const std::string item = engine::text_field(copy, "item");
    const int64_t qty = engine::clamped_int(engine::field(copy, "qty"), 0, INT64_MAX / 4, 0);
    int64_t give = qty;
    if (kind == "resource") {
        // Stacks can come back in parts: with 9990 held and 20 waiting, 9 are given and 11 stay. A
        // full stack leaves 0, which is refused below. Kinds other than resources and collectibles
        // must fit whole.
        give = std::min(qty, V38Economy::MAX_STACK - records::held(c.account, item));
    } else if (kind == "collectible") {
        const int64_t held = engine::clamped_int(engine::field(engine::field(c.account, "v38_collectibles"), item), 0,
                                                 V38Economy::MAX_COLLECTIBLE, 0);
        give = std::min(qty, V38Economy::MAX_COLLECTIBLE - held);
    }
    copy["qty"] = give;
    if (give <= 0 || !V38Economy::can_receive(c.account, copy)) {
        return V38Economy::CANNOT_RECEIVE;
    }
    V38Economy::give(c.account, copy);
    if (qty - give > 0) {
        stored["qty"] = qty - give;
    } else {
        // Removing an entry moves the later ones down by one, so an index read before this call
        // may then point to another item.
        returns.erase(returns.begin() + index);
    }
    return "";
}

std::string merchant(Context& c) {
    // The position comes from the server's player table, not from the request. mutate has already
    // made sure the peer is in it, so the lookup does not add an entry.
    const glm::dvec3 at = engine::to_vec3(engine::field(c.network.players[c.peer], "position"));
    const bool finite = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
    // The finite test is needed because a comparison with NaN is false: the distance would not
    // count as too far and the request would pass.
    if (!finite ||
        (glm::distance(at, V38Economy::MERCHANT) > V38Economy::MERCHANT_REACH_M && !QNV39Nexus::merchant(at))) {
        return V38Economy::TOO_FAR;
    }
    const std::string item = engine::text_field(c.data, "item");
    const int64_t qty = data_int(c.data, "qty", 1);
    const Variant& buy_field = engine::field(c.data, "buy");
    // Only a boolean true buys. A missing field or one of another type means a sale.
    const bool buy = buy_field.is_boolean() && buy_field.get<bool>();
    const V38Economy::Price* price = price_of(item, buy);
    if (price == nullptr || qty < 1 || qty > V38Economy::MERCHANT_MAX_QTY) {
        return V38Economy::BASICS_ONLY;
    }
    // Stays small, as the quantity is at most 99 and the highest price is 18: 99 medical_supplies
    // cost 1782.
    const int64_t total = price->coins * qty;
    const Variant row = resource_row(item, qty);
    if (buy) {
        const std::string currency = engine::text_field(c.data, "currency", "gold");
        if (currency != "gold" && currency != "chrono") {
            return V38Economy::BAD_CURRENCY;
        }
        // The price is the same number in either currency; only the balance it is taken from
        // differs. A sale ignores the currency and pays into `coins`.
        const char* key = currency == "gold" ? "coins" : "v68_chrono_coins";
        const int64_t balance = engine::clamped_int(engine::field(c.account, key), 0, INT64_MAX / 4, 0);
        if (balance < total || !V38Economy::can_receive(c.account, row)) {
            return V38Economy::BUY_REFUSED;
        }
        c.account[key] = balance - total;
        V38Economy::give(c.account, row);
        return "";
    }
    const int64_t coins = engine::clamped_int(engine::field(c.account, "coins"), 0, INT64_MAX / 4, 0);
    // The whole sale is refused when it would pass the cap: 30 metal bring 60 coins, so a balance
    // of 999,950 is turned away and the metal is kept.
    if (V38Economy::owned(c.account, "resource", item) < qty || coins + total > V38Economy::MAX_COINS) {
        return V38Economy::SELL_REFUSED;
    }
    V38Economy::take(c.account, row);
    c.account["coins"] = coins + total;
    return "";
}

std::string cosmetic(Context& c) {
    const std::string id = engine::text_field(c.data, "id");
    // Any id other than COSMETIC selects the skin flag here, but nothing is written until the id
    // has proved to be a collectible the account holds.
    const char* field = id == QNV38Items::COSMETIC ? "v38_cosmetic" : "v38_skin";
    const int64_t held =
        engine::clamped_int(engine::field(engine::field(c.account, "v38_collectibles"), id), 0, INT64_MAX, 0);
    if (!QNV38Items::collectible(id) || held <= 0) {
        return V38Economy::NOT_HELD;
    }
    // Each request flips the flag, so the same request switches on and then off. While it is on,
    // owned reports 0 and the collectible cannot be traded.
    c.account[field] = !engine::bool_field(c.account, field);
    return "";
}

} // namespace

std::string V38Economy::mutate(int peer, Variant& account, const std::string& kind, const Variant& data) {
    ensure(account);
    engine::SceneTree* tree = get_tree();
    const auto* coop = engine::find<V36Coop>(tree);
    const auto* trade = engine::find<V34Trade>(tree);
    const auto* arena = engine::find<V10Arena>(tree);
    const auto* network = engine::find<V7Network>(tree);
    // The network must exist and know the peer, but the co-op, trade and arena nodes are optional:
    // one that is absent from the tree sets no restriction.
    const bool free = network != nullptr && network->players.contains(peer) &&
                      (coop == nullptr || (coop->usable(peer) && !coop->event_member(peer))) &&
                      (trade == nullptr || !trade->active(peer)) && (arena == nullptr || !arena->arena_peer(peer));
    if (!free) {
        return NOT_FREE;
    }
    // Only these five kinds are tied to the place. The three claims and the cosmetic switch work
    // on any map once the player is free.
    if (one_of(kind, {"list", "buy", "cancel", "merchant", "return_item"}) &&
        QNV26Maps::peer_key(QNV26Maps::session(*tree), peer) != "nexus") {
        return NEXUS_ONLY;
    }
    return mutate_kind(peer, account, kind, data);
}

std::string V38Economy::mutate_kind(int peer, Variant& account, const std::string& kind, const Variant& data) {
    auto* world = engine::find<V9World>(get_tree());
    auto* network = engine::find<V7Network>(get_tree());
    if (world == nullptr || network == nullptr) {
        return UNKNOWN_KIND;
    }
    Context c{*this, *world, *network, *get_tree(), peer, account, data};
    if (kind == "list") {
        return list_item(c);
    }
    if (kind == "buy" || kind == "cancel") {
        return buy_or_cancel(c, kind == "buy");
    }
    if (kind == "return_item") {
        return return_item(c);
    }
    if (kind == "merchant") {
        return merchant(c);
    }
    if (kind == "cosmetic") {
        return cosmetic(c);
    }
    if (kind == "daily_claim") {
        return daily_claim(account, data);
    }
    if (kind == "weekly_claim") {
        return weekly_claim(account);
    }
    if (kind == "login_claim") {
        return login_claim(account);
    }
    // Reached by a kind that matches nothing above. The same answer is given when the world or the
    // network is absent, before any kind is tried.
    return UNKNOWN_KIND;
}
