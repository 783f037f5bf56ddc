// V38Economy — the economy of online accounts: the caps on funds, the six kinds of tradable rows it counts, checks,
// takes and gives, the UTC day and week, the daily and weekly tasks and the 7-day login cycle with its three claims.
// Those rules work on account maps only and never save; they are static, as request handlers call them on account
// maps with no node at hand. The day is read from the clock of the running tree, so tests set the date.
// It is also an autoload of every process with the economy's own numbered request wire (v38_economy_wire.cpp):
// the client's one request in flight and its resend, the server's guards, snapshot of the accounts a kind may
// change and the marketplace, rollback and durable write; the request kinds with the marketplace and the merchant
// (v38_economy_kinds.cpp); and the personal views published to every player with the activity feed
// (v38_economy_view.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/node.h"
#include "engine/core/signal.h"
#include "engine/core/variant.h"

class V38Economy : public engine::Node {
    BEHAVIOUR_CLASS(V38Economy, engine::Node)

    static constexpr int64_t MAX_COINS = 1'000'000;
    static constexpr int64_t MAX_STACK = 9999;
    static constexpr int64_t MAX_BULLION = 9999;
    static constexpr int64_t MAX_COLLECTIBLE = 99;
    static constexpr size_t MAX_SEEN = 256;
    static constexpr int64_t MAX_WEEKLY = 5;
    static constexpr int64_t SECONDS_PER_DAY = 86400;
    static constexpr int64_t CYCLE_DAYS = 7;

    // The daily tasks, their shown labels and targets: each day holds the first two and one of the last three.
    static constexpr std::array<std::string_view, 5> TASKS{"event", "party_kills", "obby", "trade", "eras"};
    static constexpr std::array<std::string_view, 5> LABELS{"Complete 1 World Event", "Defeat 20 enemies with a Party",
                                                            "Complete 1 OBBY / Arena", "Trade with another player",
                                                            "Visit 2 different eras"};
    static constexpr std::array<int64_t, 5> TARGETS{1, 20, 1, 1, 2};
    // The kinds of activity that count toward the week.
    static constexpr std::array<std::string_view, 4> WEEKLY_KINDS{"event", "obby", "quest", "arena"};
    // The kinds of tradable rows.
    static constexpr std::array<std::string_view, 6> KINDS{"bullion", "armor",  "resource",
                                                           "gear",    "weapon", "collectible"};
    static constexpr std::array<std::string_view, 4> STARTER_WEAPONS{"sword", "axe", "bow", "staff"};

    static constexpr const char* UNKNOWN_DAILY = "Daily necunoscut.";
    static constexpr const char* DAILY_REFUSED = "Obiectiv incomplet sau recompensă primită deja.";
    static constexpr const char* WEEKLY_REFUSED =
        "Finalizează 5 activități; recompensa se acordă o singură dată pe săptămână.";
    static constexpr const char* LOGIN_TAKEN = "Ai primit deja recompensa de azi.";

    // Coins become the larger of the balance and the smaller of the cap and balance + amount: a negative amount
    // or a balance above the cap changes nothing.
    static void credit(engine::Variant& account, int64_t amount);
    // The inventory stack of item, by the same rule under the stack cap.
    static void add_resource(engine::Variant& account, const std::string& item, int64_t amount);

    // Whole UTC days since the Unix epoch of the running tree's clock (the system's outside a tree).
    static int64_t day();
    static int64_t day_at(int64_t unix_seconds);
    // The week number, which changes at Monday 00:00 UTC (day 0 was a Thursday).
    static int64_t week();
    static int64_t week_of(int64_t day);

    // Creates missing or mistyped keys and performs the daily and weekly resets that are due.
    static void ensure(engine::Variant& account);
    // Counts one activity toward the daily tasks and the week; a non-empty token counts once a week.
    static void activity(engine::Variant& account, const std::string& kind, const std::string& token = "",
                         int64_t amount = 1);
    // Records an era (0..5) visited today and counts it for the `eras` task once a day.
    static void era(engine::Variant& account, int64_t era);

    // Whether a slot of the account's `equipped` holds the gear piece.
    static bool worn(const engine::Variant& account, const std::string& id);
    // The quantity of a kind and id the account may trade away; 0 for anything outside the tables.
    static int64_t owned(const engine::Variant& account, std::string_view kind, const std::string& id);
    // Whether the account can take a trade row {"kind", "item", "qty", "upgrade"} within its caps.
    static bool can_receive(const engine::Variant& account, const engine::Variant& row);
    // Moves a row out of or into the account; neither checks (owned and can_receive come first).
    static void take(engine::Variant& account, const engine::Variant& row);
    static void give(engine::Variant& account, const engine::Variant& row);

    // The claims: "" on success, else the refusal, which leaves the account as it was.
    static std::string daily_claim(engine::Variant& account, const engine::Variant& data);
    static std::string weekly_claim(engine::Variant& account);
    static std::string login_claim(engine::Variant& account);

    // ---- The request wire (v38_economy_wire.cpp) ----
    static constexpr size_t REQUEST_DATA_MAX = 2048;
    static constexpr size_t VIEW_DATA_MAX = 256;
    static constexpr int64_t REQUEST_SPACING_MS = 180;
    static constexpr int64_t VIEW_SPACING_MS = 250;
    static constexpr double RESEND_S = 2.0;
    static constexpr double PUBLISH_S = 2.0;
    static constexpr const char* CONFIRMED = "Confirmat și salvat pe server.";
    static constexpr const char* STALE = "Cerere veche.";
    static constexpr const char* COLOSSEUM_CLOSED = "Schimburile și piața sunt închise în Colosseum.";
    static constexpr const char* SIEGE_CLOSED = "Schimburile și piața sunt închise în Castle Siege.";
    static constexpr const char* TOO_FAST = "Așteaptă un moment între tranzacții.";
    static constexpr const char* SAVE_FAILED = "Salvarea a eșuat; banii și obiectele au fost restabilite.";

    // Client: the view the server last published (EconomyViewRecord), the filter sent with view requests, the
    // request awaiting its answer ({seq, kind, data}; null when none) and the seconds since it was sent.
    engine::Variant state = start_view();
    engine::Variant query = engine::Variant{{"category", "All"}, {"rarity", "All"}, {"page", 0}};
    engine::Variant pending;
    double retry = 0.0;
    // Server, per peer: the view filter, the digest of the last view sent, and the tree-clock ms of the last
    // request that reached the rate limit and of the last accepted view request; the seconds since the last
    // timed publication.
    std::map<int, engine::Variant> filters;
    std::map<int, std::string> hashes;
    std::map<int, int64_t> cooldowns;
    std::map<int, int64_t> view_cooldowns;
    double clock = 0.0;
    // Server: how many views went out, to any peer, and the latest REPLIES_KEPT answers, oldest first.
    int64_t views_sent = 0;
    static constexpr size_t REPLIES_KEPT = 64;
    struct Reply {
        int peer = 0;
        int64_t seq = 0;
        bool ok = false;
        std::string message;
    };
    std::vector<Reply> replies;

    engine::Signal<> updated;
    engine::Signal<int64_t, bool, std::string> replied;

    static engine::Variant start_view();
    // Sends one request; the number used, or −1 (nothing sent) offline, without a profile or while one waits.
    int64_t request(const std::string& kind, const engine::Variant& data = engine::Variant::object());
    // Server: one numbered request of a peer, answered through reply.
    void handle(int peer, int64_t seq, const std::string& kind, const engine::Variant& data);
    void reply(int peer, int64_t seq, bool ok, const std::string& message);
    // Client: the server's answer; a failure is shown.
    void _reply(int64_t seq, bool ok, const std::string& message);
    // Merges data into query and asks for a fresh view.
    void refresh(const engine::Variant& data = engine::Variant::object());
    // Server: a view request of a peer.
    void _view(int peer, const engine::Variant& data);
    // Client: a published view.
    void _state(const engine::Variant& view);
    // Forgets everything of the session and returns to the start view.
    void reset();
    // Server: forgets a peer that left.
    void forget(int peer);

    // ---- Request kinds (v38_economy_kinds.cpp) ----
    static constexpr std::array<std::string_view, 4> CATEGORIES{"All", "Weapons", "Armor", "Bullion"};
    static constexpr std::array<std::string_view, 3> RARITIES{"All", "Mythic", "Legendary"};
    inline static const glm::dvec3 MERCHANT{-8.0, 0.17, -16.0};
    static constexpr double MERCHANT_REACH_M = 6.0;
    static constexpr int64_t MIN_PRICE = 900;
    static constexpr int64_t MAX_PRICE = 1'000'000;
    static constexpr size_t MAX_LISTINGS = 10;
    static constexpr size_t LOG_KEPT = 40;
    static constexpr int64_t MERCHANT_MAX_QTY = 99;
    struct Price {
        std::string_view item;
        bool buy;
        int64_t coins;
    };
    static constexpr std::array<Price, 8> PRICES{{{"food", true, 5},
                                                  {"medical_supplies", true, 18},
                                                  {"ammo", true, 2},
                                                  {"wood", false, 1},
                                                  {"stone", false, 1},
                                                  {"metal", false, 2},
                                                  {"fiber", false, 1},
                                                  {"mechanical_parts", false, 2}}};
    static constexpr const char* UNKNOWN_KIND = "Acțiune economică necunoscută.";
    static constexpr const char* NOT_FREE = "Încheie lupta, vehiculul sau schimbul înainte de economie.";
    static constexpr const char* NEXUS_ONLY = "Marketplace și comerciantul sunt în Temporal Nexus.";
    static constexpr const char* BAD_LISTING = "One unit per listing. Invalid asking price.";
    static constexpr const char* NOT_ELIGIBLE =
        "Only unequipped, unbound Mythic/Legendary weapons or armor and backpack bullion can be sold.";
    static constexpr const char* TOO_MANY = "Maximum 10 listing-uri active.";
    static constexpr const char* UNAVAILABLE = "Obiect indisponibil, echipat sau cantitate insuficientă.";
    static constexpr const char* GONE = "Listing cumpărat sau retras deja.";
    static constexpr const char* NO_OWNER = "Proprietarul listing-ului nu este disponibil.";
    static constexpr const char* NOT_YOURS = "Poți retrage doar propriul listing.";
    static constexpr const char* OWN_LISTING = "Folosește Cancel pentru propriul listing.";
    static constexpr const char* CANNOT_RECEIVE = "Inventar plin sau obiect unic deja deținut.";
    static constexpr const char* SELLER_DOWN = "Vânzătorul este doborât; încearcă după revenire.";
    static constexpr const char* NOT_VALID = "Listing is not eligible for Marketplace V2.";
    static constexpr const char* NO_FUNDS = "Chrono Coins insuficiente sau balanța vânzătorului plină.";
    static constexpr const char* TOO_FAR = "Apropie-te de comerciantul Nexus.";
    static constexpr const char* BASICS_ONLY = "Comerciantul acceptă doar obiecte de bază.";
    static constexpr const char* BAD_CURRENCY = "Invalid currency.";
    static constexpr const char* BUY_REFUSED = "Coins insuficiente sau inventar plin.";
    static constexpr const char* SELL_REFUSED = "Resurse insuficiente sau balanță plină.";
    static constexpr const char* NOT_HELD = "Nu deții acest cosmetic.";

    // Server: the checks common to every kind, then the kind; "" or the error.
    std::string mutate(int peer, engine::Variant& account, const std::string& kind, const engine::Variant& data);

    // ---- Views and the feed (v38_economy_view.cpp) ----
    static constexpr int64_t PAGE_SIZE = 24;
    static constexpr int64_t MAX_PAGE = 100;
    static constexpr size_t OWN_LOG = 8;
    // Server: the views of every connected player with an account (or only of peer `only`), each sent when it
    // differs from the last one sent to that peer.
    void publish(int only = 0);
    // The view of one peer's account as publish computes it.
    engine::Variant view_of(int peer, engine::Variant& account);
    // Server: the four activity rows.
    engine::Variant feed() const;

protected:
    void _ready() override;
    void _process(double delta) override;

private:
    bool wire_connected = false;
    // Registers the four calls and follows the session's end once the add-on is in the tree.
    void connect_wire();
    bool is_server() const;
    int64_t now_ms() const;
    void send_pending();
    std::string mutate_kind(int peer, engine::Variant& account, const std::string& kind, const engine::Variant& data);
};
