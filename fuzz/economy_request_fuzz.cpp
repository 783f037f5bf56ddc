// Fuzzes the economy's request wire against a fixture ledger of two players in the Nexus with open listings:
// each input is a run of requests and view requests, each choosing its peer, its number around the account's
// `v38_seq`, its kind (a known one or any text), its data (fields of any shape, or any JSON), the time since the
// last one and whether the write fails. Nothing may crash or throw, no `v38_seq` may fall, no balance may leave
// 0..1,000,000, a refused request or failed write leaves every account and the marketplace as they were (but
// for the requester's record of its number), and a view filter holds only known values.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/json.h"
#include "engine/net/multiplayer.h"
#include "fuzz/fuzz_bytes.h"
#include "fuzz/hosting_server.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_economy.h"

using engine::Variant;
using fuzz_support::Bytes;

namespace {

// The ledger keys of the two accounts. reset() binds ALICE to the server's own peer and BOB to
// REMOTE.
const std::string ALICE(64, 'a');
const std::string BOB(64, 'b');
constexpr int REMOTE = 7;

const char* const KINDS[] = {"list",     "buy",         "cancel",       "return_item", "merchant",
                             "cosmetic", "daily_claim", "weekly_claim", "login_claim", "nothing"};
const char* const FIELDS[] = {"item", "kind", "qty", "price", "id", "index", "buy", "currency"};
const char* const TEXTS[] = {"gear", "bullion", "weapon", "armor",         "market_1", "market_2", "wood",
                             "food", "gold",    "chrono", "v38_rift_aura", "event",    ""};

// Prints at most 4000 characters of the detail, then aborts so that the fuzzer records the input
// as a crash.
[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "economy_request_fuzz: %s\n%.4000s\n", what, detail.c_str());
    std::abort();
}

// The balance starts 500 short of 1,000,000, so a credit such as the 900 price of a listing
// reaches the upper bound. The v38_seq of 3 leaves room for numbers below it as well as above.
Variant fixture_account(const std::string& name, const std::string& piece) {
    return Variant{{"player_id", name},
                   {"display_name", name},
                   {"v32_map", "nexus"},
                   {"inventory", {{"wood", 9990}, {"food", 3}}},
                   {"gear", {{piece, 1}}},
                   {"equipped", Variant::object()},
                   {"weapons", Variant::array({"sword"})},
                   {"bullion", 2},
                   {"coins", 999'500},
                   {"v38_collectibles", {{"v38_rift_aura", 1}}},
                   {"v47_market_returns", Variant::array({{{"kind", "resource"}, {"item", "wood"}, {"qty", 40}}})},
                   {"v38_seq", 3}};
}

struct Server : fuzz_support::HostingServer {
    // The base class is constructed before these members, so the tree is ready to be searched
    // here.
    V38Economy* economy = tree->find<V38Economy>();
    const std::string piece = QNV15Equipment::item_id(3, "boots", "Legendary");

    // The server outlives each input, so what one input did to the accounts, market, players,
    // replies and cooldowns is rebuilt or emptied here. The clock is not put back.
    void reset() {
        world->accounts = Variant{{ALICE, fixture_account("alice", piece)}, {BOB, fixture_account("bob", piece)}};
        Variant listing{{"owner", BOB}, {"kind", "bullion"}, {"item", "bullion"}, {"qty", 1},
                        {"v47", true},  {"price", 900},      {"seller", "bob"},   {"name", "Bullion"}};
        world->v38_market = Variant{
            {"serial", 2}, {"listings", {{"market_1", listing}, {"market_2", listing}}}, {"log", Variant::array()}};
        // The second listing is a copy in which only the owner differs, so each player has one
        // listing of their own and one of the other's.
        world->v38_market["listings"]["market_2"]["owner"] = ALICE;
        world->peer_accounts = {{engine::net::SERVER_ID, ALICE}, {REMOTE, BOB}};
        world->persist_faults.at_step = nullptr;
        for (const int peer : {engine::net::SERVER_ID, REMOTE}) {
            network->players[peer] = Variant{{"position", Variant::array({-8.0, 0.17, -16.0})}};
        }
        economy->replies.clear();
        economy->filters.clear();
        economy->cooldowns.clear();
        economy->view_cooldowns.clear();
    }
};

Server& server() {
    // Built on the first call and kept for the whole run, so later inputs pay only for reset().
    static std::unique_ptr<Server> s = std::make_unique<Server>();
    return *s;
}

Variant field_value(Bytes& in) {
    if (in.byte() % 3 == 0) {
        return in.pick(TEXTS);
    }
    // Numbers are drawn with a limit of 2,000,000, twice the highest balance allowed.
    return fuzz_support::malformed(in, [](Bytes& b) { return fuzz_support::wire_coordinate(b, 2'000'000); });
}

Variant payload(Bytes& in) {
    Variant data = Variant::object();
    if (in.byte() % 4 == 0) {
        std::string text;
        // Up to 255 * 12 = 3060 bytes are taken as JSON text. Text that does not parse, or parses
        // to something other than an object, is still sent, as the id field.
        const size_t length = in.byte() * 12;
        for (size_t i = 0; i < length && !in.empty(); ++i) {
            text.push_back(static_cast<char>(in.byte()));
        }
        if (engine::parse_json(text, data, {size_t{1} << 16, 24}) && data.is_object()) {
            return data;
        }
        return Variant{{"id", text}};
    }
    const int count = in.byte() % 6;
    for (int i = 0; i < count; ++i) {
        // The same field can be picked twice and the later value wins, so the object may hold
        // fewer fields than count.
        data[in.pick(FIELDS)] = field_value(in);
    }
    return data;
}

// The ledger as a request may leave it when it is refused: accounts without the record of the last number.
std::string kept_state(const V9World& world) {
    // Works on a copy, so erasing the keys leaves the real ledger alone. The result is text that
    // can be compared before and after a request.
    Variant accounts = world.accounts;
    for (auto& [id, account] : accounts.items()) {
        for (const char* key : {"v38_seq", "v38_last_ok", "v38_last_message"}) {
            account.erase(key);
        }
    }
    return engine::canonical_json(Variant{{"accounts", accounts}, {"market", world.v38_market}});
}

void check_balances(const V9World& world) {
    for (const auto& [id, account] : world.accounts.items()) {
        const Variant& coins = engine::field(account, "coins");
        // The type is tested first, so a missing balance or one that became a float fails here
        // instead of being converted.
        if (!coins.is_number_integer() || coins.get<int64_t>() < 0 || coins.get<int64_t>() > V38Economy::MAX_COINS) {
            fail("a balance left its bounds", engine::to_json(account));
        }
    }
}

void view_request(Bytes& in, Server& s, int peer) {
    s.economy->_view(peer, payload(in));
    // Having no filter for the peer is accepted; only a stored one is checked.
    const auto filter = s.economy->filters.find(peer);
    if (filter == s.economy->filters.end()) {
        return;
    }
    const std::string category = engine::text_field(filter->second, "category");
    const std::string rarity = engine::text_field(filter->second, "rarity");
    // The default of -1 makes a filter without a usable page fail the range check below.
    const int64_t page = engine::int_field(filter->second, "page", -1);
    const bool known =
        std::find(V38Economy::CATEGORIES.begin(), V38Economy::CATEGORIES.end(), category) !=
            V38Economy::CATEGORIES.end() &&
        std::find(V38Economy::RARITIES.begin(), V38Economy::RARITIES.end(), rarity) != V38Economy::RARITIES.end();
    if (!known || page < 0 || page > V38Economy::MAX_PAGE) {
        fail("a view filter holds an unknown value", engine::to_json(filter->second));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Server& s = server();
    s.reset();
    Bytes in(data, size);
    for (int step = 0; step < 8 && !in.empty(); ++step) {
        const uint8_t mode = in.byte();
        // The bits of mode overlap with the peer choice: 4 is a view request from REMOTE, while 9
        // is a request from the server's peer with a random kind. Peer 9 is bound to no account.
        const int peer = mode % 3 == 0 ? engine::net::SERVER_ID : mode % 3 == 1 ? REMOTE : 9;
        // Each step moves the clock by 0 to 510,000 microseconds, so requests can fall close
        // together or further apart.
        s.clock->advance_usec(static_cast<int64_t>(in.byte()) * 2000);
        if ((mode & 4) != 0) {
            view_request(in, s, peer);
            continue;
        }
        // For the unbound peer this names BOB, whose number is then watched although the request
        // is not his.
        const std::string& owner = peer == engine::net::SERVER_ID ? ALICE : BOB;
        const int64_t old_seq = engine::int_field(s.world->accounts[owner], "v38_seq");
        // Gives old_seq - 2 to old_seq + 2. From 3 that is 1 to 5, which covers stale, repeated,
        // next and skipped numbers.
        const int64_t seq = old_seq + in.byte() % 5 - 2;
        std::string kind = in.pick(KINDS);
        if ((mode & 8) != 0) {
            kind.clear();
            for (size_t i = 0, n = in.byte() % 40; i < n; ++i) {
                kind.push_back(static_cast<char>(in.byte()));
            }
        }
        const Variant request_data = payload(in);
        const bool fails = (mode & 32) != 0;
        // Cleared at each request, as an earlier step of the same input may have set it.
        s.world->persist_faults.at_step = nullptr;
        if (fails) {
            s.world->persist_faults.at_step = [](engine::WriteVerifiedStep) { return false; };
        }
        // A profile and a view first, so that what building them takes into the account is already there.
        for (const int bound : {engine::net::SERVER_ID, REMOTE}) {
            s.world->_send_profile(bound);
        }
        s.economy->publish();
        // Taken after the profiles and views are built and just before the request, so any
        // difference later comes from the request alone.
        const std::string before = kept_state(*s.world);
        const size_t replies = s.economy->replies.size();
        // One way goes through packet encoding and the transport's receive path, the other calls
        // the handler directly with the same arguments.
        if ((mode & 64) != 0) {
            const auto packet =
                engine::net::encode_call("V38Economy", "_request", Variant::array({seq, kind, request_data}));
            s.network->multiplayer.deliver(peer, 0, packet.data(), packet.size());
        } else {
            s.economy->handle(peer, seq, kind, request_data);
        }
        if (engine::int_field(s.world->accounts[owner], "v38_seq") < old_seq) {
            fail("an account's v38_seq fell", owner);
        }
        check_balances(*s.world);
        // The size is compared first because the last reply may belong to an earlier step. A
        // request without a new reply counts as refused, so it must leave the ledger unchanged.
        const bool answered_ok = s.economy->replies.size() > replies && s.economy->replies.back().ok;
        if (!answered_ok && kept_state(*s.world) != before) {
            fail("a refused request changed the ledger", before + "\n" + kept_state(*s.world));
        }
    }
    // The server is shared between inputs, so a write fault must not outlast the one that set it.
    s.world->persist_faults.at_step = nullptr;
    return 0;
}
