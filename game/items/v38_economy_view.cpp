// V38Economy — the personal economy views the server publishes (one page of the marketplace, the player's own
// listings, what the player may sell, legacy returns, own trades, daily progress, the activity feed and the
// coins) and the activity feed itself. A view is sent only when its digest differs from the last one sent.
#include <algorithm>
#include <string>
#include <vector>

#include "addons/network/v7_network.h"
#include "engine/core/crypto.h"
#include "engine/core/json.h"
#include "engine/core/scene_tree.h"
#include "engine/net/multiplayer.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/v26_maps.h"
#include "game/items/v38_economy.h"
#include "game/items/v38_items.h"
#include "game/items/v47_market.h"
#include "game/online/v36_coop_standin.h"
#include "game/online/v9_world.h"

using engine::Variant;

namespace {

// The views travel under this name, so it has to equal the SINGLETON that the wire code registers
// "_state" under, or clients would not receive them.
constexpr const char* SINGLETON = "V38Economy";
// Besides being a display name, this is the event kind assumed when the co-op event carries none,
// so it is compared as a value as well as shown.
constexpr const char* INVASION = "Temporal Invasion";
constexpr const char* BOSS = "Rift Boss";

// The host is accepted before the peer list is read, so a host who plays gets views and is counted
// in the feed whatever that list holds.
bool peer_connected(const V7Network& network, int peer) {
    if (peer == engine::net::SERVER_ID) {
        return true;
    }
    const std::vector<int> peers = network.multiplayer.get_peers();
    return std::find(peers.begin(), peers.end(), peer) != peers.end();
}

// An absent filter key reads as "All", so an empty filter keeps every row; any other value must
// equal the row's field exactly.
bool matches(const Variant& filter, const char* key, const Variant& row, const char* field) {
    const std::string wanted = engine::text_field(filter, key, "All");
    return wanted == "All" || wanted == engine::text_field(row, field);
}

// The open listings of the marketplace as a view shows them: only whole current rows, without their owner;
// the player's own into mine, those the filter keeps into kept.
void split_listings(const Variant& market, const std::string& identity, const Variant& filter, Variant& mine,
                    std::vector<Variant>& kept) {
    for (const auto& [id, row] : engine::field(market, "listings").items()) {
        const Variant& v47 = engine::field(row, "v47");
        // The quantity is clamped to 0..2 rather than 0..1 so that a wrong one stays wrong: 5
        // becomes 2 and is skipped, while an upper bound of 1 would turn it into a valid 1. The
        // boolean test has to come before the get.
        if (!v47.is_boolean() || !v47.get<bool>() || engine::clamped_int(engine::field(row, "qty"), 0, 2, 0) != 1) {
            continue;
        }
        // The row belongs to the ledger's market, so the owner is erased from a copy; the
        // ownership test below still reads the untouched row.
        Variant shown = row;
        shown.erase("owner");
        if (engine::text_field(row, "owner") == identity) {
            // The player's own listings ignore the filter and may also land in kept. This push has
            // to copy, because shown is moved from further down.
            mine.push_back(shown);
        }
        if (matches(filter, "category", row, "category") && matches(filter, "rarity", row, "rarity")) {
            kept.push_back(std::move(shown));
        }
    }
    // Newest first; listings created at the same time keep the order of the table.
    std::stable_sort(kept.begin(), kept.end(), [](const Variant& a, const Variant& b) {
        return engine::float_field(a, "created") > engine::float_field(b, "created");
    });
}

void add_sellable(const Variant& account, const char* kind, const std::string& id, Variant& sellable) {
    const int64_t owned = V38Economy::owned(account, kind, id);
    if (owned > 0 && QNV47Market::eligible(account, kind, id)) {
        // Only gear has an upgrade level, read from the account and held to 0..3; weapons, armors
        // and bullion are described at level 0.
        const int64_t upgrade = std::string_view(kind) == "gear"
                                    ? engine::clamped_int(engine::field(engine::field(account, "gear"), id), 0, 3, 0)
                                    : 0;
        Variant row = QNV47Market::details(kind, id, upgrade);
        row["available"] = owned;
        sellable.push_back(std::move(row));
    }
}

// Gear is an object keyed by item id while weapons and armors are arrays of ids, hence the two
// loops. The row order is part of the view's digest, so it has to come out the same for an
// unchanged account.
Variant sellable_of(const Variant& account) {
    Variant sellable = Variant::array();
    for (const auto& [id, level] : engine::field(account, "gear").items()) {
        add_sellable(account, "gear", id, sellable);
    }
    for (const char* key : {"weapons", "armors"}) {
        const Variant& list = engine::field(account, key);
        // The conditional produces a temporary that the loop keeps alive, so a missing or
        // malformed list simply gives no rows. Entries that are not strings are skipped.
        for (const Variant& id : list.is_array() ? list : Variant::array()) {
            if (id.is_string()) {
                add_sellable(account, key == std::string_view("weapons") ? "weapon" : "armor", id.get<std::string>(),
                             sellable);
            }
        }
    }
    // Bullion is a single stack, so the same word serves as kind and as item id.
    add_sellable(account, "bullion", "bullion", sellable);
    return sellable;
}

Variant returns_of(const Variant& account) {
    Variant out = Variant::array();
    const Variant& returns = engine::field(account, "v47_market_returns");
    // The index sent is the row's position in the stored array, so it names that row only as long
    // as the array is not changed.
    for (size_t i = 0; returns.is_array() && i < returns.size(); ++i) {
        const Variant& row = returns[i];
        out.push_back(
            Variant{{"index", static_cast<int64_t>(i)},
                    {"name", QNV38Items::name_of(engine::text_field(row, "kind"), engine::text_field(row, "item"))},
                    {"qty", engine::clamped_int(engine::field(row, "qty"), 0, INT64_MAX, 0)}});
    }
    return out;
}

Variant own_log(const Variant& market, const std::string& identity) {
    Variant out = Variant::array();
    const Variant& log = engine::field(market, "log");
    for (const Variant& entry : log.is_array() ? log : Variant::array()) {
        // The log is read from its front and the walk ends once OWN_LOG matching entries are
        // found; entries of other players do not count towards that limit.
        if (out.size() >= V38Economy::OWN_LOG) {
            break;
        }
        if (engine::text_field(entry, "buyer_key") == identity || engine::text_field(entry, "seller_key") == identity) {
            // Both account keys are erased from the copy, so a player does not learn the key of
            // the other party to a trade.
            Variant shown = entry;
            shown.erase("buyer_key");
            shown.erase("seller_key");
            out.push_back(std::move(shown));
        }
    }
    return out;
}

Variant progress_of(const Variant& account) {
    // This is a copy, so dropping "seen" and adding "login" change the view and leave the account
    // as it was.
    Variant progress = engine::field(account, "v38_progress");
    progress.erase("seen");
    const Variant& login = engine::field(account, "v38_login");
    const int64_t cycle = engine::clamped_int(engine::field(login, "cycle"), 0, V38Economy::CYCLE_DAYS, 0);
    // The next day wraps after a full cycle: were CYCLE_DAYS 7, a cycle of 3 would give 3 % 7 + 1
    // = 4 and a cycle of 7 would give 1. A login without a last day shows -1.
    progress["login"] = Variant{{"last_day", engine::int_field(login, "last_day", -1)},
                                {"cycle", cycle},
                                {"today", V38Economy::day()},
                                {"next", cycle % V38Economy::CYCLE_DAYS + 1}};
    return progress;
}

std::string event_status(const V36Coop* coop, const char* kind, int64_t now) {
    if (coop == nullptr) {
        return "ready";
    }
    const std::string running = engine::text_field(coop->event, "kind", INVASION);
    // A running event is tested before the cooldown: its own row reads "active" and the other row
    // "busy". Only when nothing runs does the cooldown decide, with now in Unix seconds.
    if (coop->event_active()) {
        return running == kind ? "active" : "busy";
    }
    return now < coop->next_event ? "cooldown" : "ready";
}

} // namespace

// Each service may be absent and then contributes zeros or a resting status. The counts and
// statuses are part of every view, so one player entering the arena changes the digest of all
// players and sends their views again.
Variant V38Economy::feed() const {
    engine::SceneTree* tree = get_tree();
    const auto* coop = engine::find<V36Coop>(tree);
    const auto* arena = engine::find<V10Arena>(tree);
    const auto* network = engine::find<V7Network>(tree);
    // The participants belong to one event at a time, so they are credited below to the row whose
    // name equals this kind, and the other row shows 0.
    const std::string kind = coop != nullptr ? engine::text_field(coop->event, "kind", INVASION) : INVASION;
    const int64_t participants = coop != nullptr ? static_cast<int64_t>(coop->participants()) : 0;
    int64_t sky = 0;
    int64_t in_arena = 0;
    if (network != nullptr && tree != nullptr) {
        const QNV26Maps::Session session = QNV26Maps::session(*tree);
        for (const auto& [peer, row] : network->players) {
            // A player row may outlast its connection; such rows are not counted.
            if (!peer_connected(*network, peer)) {
                continue;
            }
            sky += QNV26Maps::peer_key(session, peer) == "sky" ? 1 : 0;
            in_arena += arena != nullptr && arena->arena_peer(peer) ? 1 : 0;
        }
    }
    const int64_t now = tree != nullptr ? tree->clock().unix_time_ms() / 1000 : 0;
    return Variant::array({
        Variant{{"id", "event"},
                {"name", INVASION},
                {"players", kind == INVASION ? participants : 0},
                {"status", event_status(coop, INVASION, now)}},
        Variant{{"id", "boss"},
                {"name", BOSS},
                {"players", kind == BOSS ? participants : 0},
                {"status", event_status(coop, BOSS, now)}},
        Variant{{"id", "obby"}, {"name", "OBBY Sky"}, {"players", sky}, {"status", "open"}},
        Variant{{"id", "arena"},
                {"name", "Arena"},
                {"players", in_arena},
                {"status", arena != nullptr ? arena->phase : std::string("idle")}},
    });
}

Variant V38Economy::view_of(int peer, Variant& account) {
    // This comes before the readers below, which expect the economy's keys to be present, and it
    // may write to the account, which is why the parameter is not const.
    ensure(account);
    engine::SceneTree* tree = get_tree();
    const V9World* world = engine::find<V9World>(tree);
    const auto filter_at = filters.find(peer);
    const Variant filter = filter_at != filters.end() ? filter_at->second : Variant::object();
    // Without a world the iterator is only a placeholder; the next statement tests world first, so
    // it is never compared or dereferenced.
    const auto bound =
        world != nullptr ? world->peer_accounts.find(peer) : std::map<int, std::string>::const_iterator();
    const std::string identity = world != nullptr && bound != world->peer_accounts.end() ? bound->second : "";
    // Marketplace rows and sellable items are filled in only on the nexus map. Elsewhere those
    // lists are empty, while returns, log, progress and coins are still sent.
    const bool nexus = tree != nullptr && QNV26Maps::peer_key(QNV26Maps::session(*tree), peer) == "nexus";
    Variant mine = Variant::array();
    std::vector<Variant> kept;
    if (nexus && world != nullptr) {
        split_listings(world->v38_market, identity, filter, mine, kept);
    }
    const int64_t count = static_cast<int64_t>(kept.size());
    // Rounds up and never falls below one: with a PAGE_SIZE of 10, 21 listings give 3 pages, and
    // none still give 1.
    const int64_t pages = std::max<int64_t>(1, (count + PAGE_SIZE - 1) / PAGE_SIZE);
    // The requested page is pulled back to the last existing one, so asking for page 5 of 3 shows
    // index 2. The stored filter keeps 5 and applies again if the market grows.
    const int64_t page =
        std::clamp<int64_t>(engine::clamped_int(engine::field(filter, "page"), 0, MAX_PAGE, 0), 0, pages - 1);
    Variant listings = Variant::array();
    for (int64_t i = page * PAGE_SIZE; i < std::min(count, (page + 1) * PAGE_SIZE); ++i) {
        listings.push_back(kept[static_cast<size_t>(i)]);
    }
    return Variant{{"listings", std::move(listings)},
                   {"mine", std::move(mine)},
                   {"sellable", nexus ? sellable_of(account) : Variant::array()},
                   {"returns", returns_of(account)},
                   {"log", world != nullptr ? own_log(world->v38_market, identity) : Variant::array()},
                   {"progress", progress_of(account)},
                   {"feed", feed()},
                   {"pages", pages},
                   {"page", page},
                   {"coins", engine::clamped_int(engine::field(account, "coins"), 0, MAX_COINS, 0)},
                   {"seq", engine::clamped_int(engine::field(account, "v38_seq"), 0, INT64_MAX, 0)}};
}

void V38Economy::publish(int only) {
    engine::SceneTree* tree = get_tree();
    auto* network = engine::find<V7Network>(tree);
    V9World* world = engine::find<V9World>(tree);
    if (network == nullptr || world == nullptr || !is_server()) {
        return;
    }
    // A copy is walked because _state on the host emits a signal inside the loop, and a listener
    // that changed the bindings would otherwise invalidate the iteration.
    const std::map<int, std::string> bound = world->peer_accounts;
    for (const auto& [peer, id] : bound) {
        // Zero stands for every bound peer; any other value limits the round to that one peer.
        if ((only != 0 && peer != only) || !peer_connected(*network, peer)) {
            continue;
        }
        Variant* account = world->find_account(id);
        if (account == nullptr) {
            continue;
        }
        const Variant view = view_of(peer, *account);
        const std::string digest = engine::sha256_hex(engine::canonical_json(view));
        if (hashes[peer] == digest) {
            continue;
        }
        // The digest is stored before delivery, so a publish started by a listener on the host
        // finds it in place and does not send the same view again.
        hashes[peer] = digest;
        ++views_sent;
        // The host takes its view through a direct call, since the registered "_state" handler
        // ignores calls on a server.
        if (peer == engine::net::SERVER_ID) {
            _state(view);
        } else {
            network->multiplayer.call(peer, SINGLETON, "_state", Variant::array({view}));
        }
    }
}
