// V38Economy — the economy of online accounts: the caps on funds, the six kinds of tradable rows it counts, checks,
// takes and gives, the UTC day and week, the daily and weekly tasks and the 7-day login cycle with its three claims.
// It works on account maps only and never saves: callers take a snapshot, call it, and commit or roll back through
// the online ledger. It is an autoload of every process, the service the economy belongs to; its rules are static,
// as request handlers call them on account maps with no node at hand. The day is read from the clock of the
// running tree, so tests set the date.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/node.h"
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
};
