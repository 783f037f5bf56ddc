// V38Economy — funds, the UTC clock, activities and the claims. Every key read here comes from ledgers that older
// versions wrote, so each goes through the safe readers and `ensure` replaces what has the wrong shape.
#include "game/items/v38_economy.h"

#include <algorithm>
#include <limits>

#include "engine/core/clock.h"
#include "engine/core/scene_tree.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/items/v38_items.h"
#include "game/items/v47_progress.h"

using engine::Variant;

namespace {

// The largest representable count, used as the upper bound wherever a stored number has no cap of
// its own.
constexpr int64_t MAX_COUNT = std::numeric_limits<int64_t>::max();
// The third daily task rotates through these by day number. The names must also appear in TASKS,
// or target_of falls back to a target of 1.
constexpr std::array<std::string_view, 3> THIRD_TASKS{"obby", "trade", "eras"};
constexpr int64_t ERAS = 6;

constexpr int64_t DAILY_COINS = 35;
constexpr double DAILY_XP = 45.0;
constexpr int64_t WEEKLY_COINS = 150;
constexpr double WEEKLY_XP = 150.0;
constexpr int64_t DUPLICATE_CRYSTALS = 3;

// Division rounded down, so days before the epoch count as negative ones.
int64_t floor_div(int64_t a, int64_t b) {
    // C++ division truncates toward zero, so a negative remainder means the quotient is one too
    // high: -1 / 86400 gives 0 and becomes -1. The divisor must be positive.
    return a / b - (a % b < 0 ? 1 : 0);
}

// A count as stored, never below 0; a count of another shape reads as 0.
int64_t count_of(const Variant& value) {
    return engine::clamped_int(value, 0, MAX_COUNT, 0);
}

// value becomes the larger of itself and the smaller of cap and value + amount.
void raise(Variant& holder, const std::string& key, int64_t amount, int64_t cap) {
    const int64_t current = count_of(engine::field(holder, key));
    // With the coin cap of 1,000,000, a balance of 999,990 plus 25 ends at 1,000,000. A balance
    // already at 1,200,000 stays there, because the outer max keeps the larger value instead of
    // cutting it down to the cap.
    holder[key] = std::max(current, std::min(cap, engine::saturating_add(current, amount)));
}

// A collectible that is switched on counts as in use. owned relies on this to keep it out of
// trades until its owner switches it off.
bool switched_on(const Variant& account, std::string_view id) {
    return (id == QNV38Items::COSMETIC && engine::bool_field(account, "v38_cosmetic")) ||
           (id == QNV38Items::SKIN && engine::bool_field(account, "v38_skin"));
}

// TASKS and TARGETS are parallel arrays matched by index, so a task added to one needs its target
// at the same place in the other. An id outside the table gets 1.
int64_t target_of(std::string_view task) {
    for (size_t i = 0; i < V38Economy::TASKS.size(); ++i) {
        if (V38Economy::TASKS[i] == task) {
            return V38Economy::TARGETS[i];
        }
    }
    return 1;
}

Variant fresh_task(std::string_view task) {
    return Variant{{"id", task}, {"target", target_of(task)}, {"progress", 0}, {"claimed", false}};
}

// Three task rows, each a map with a text id: anything else is rebuilt as if the day had changed.
bool sound_daily(const Variant& daily) {
    return daily.is_array() && daily.size() == 3 && std::all_of(daily.begin(), daily.end(), [](const Variant& row) {
               return row.is_object() && engine::field(row, "id").is_string();
           });
}

// A row's target at least 1 (the table's when unreadable), its progress within 0..target, `claimed` a flag.
void repair_task(Variant& row) {
    const std::string id = engine::text_field(row, "id");
    // The target is repaired first because the next line limits progress by it. A party_kills row
    // with an unreadable target and a progress of 25 becomes 20 of 20.
    const int64_t target = engine::clamped_int(engine::field(row, "target"), 1, MAX_COUNT, target_of(id));
    row["target"] = target;
    row["progress"] = engine::clamped_int(engine::field(row, "progress"), 0, target, 0);
    row["claimed"] = engine::bool_field(row, "claimed");
}

// Drops all three rows, claimed or not, and empties the list of visited eras. The week's `seen`
// tokens stay, which is why era puts the day into its token.
void reset_day(Variant& progress, int64_t today) {
    progress["day"] = today;
    // Adding 3 before the second remainder keeps the index within 0..2 for negative days too: day
    // 20000 gives 2, so `eras`, and day -1 also gives -1 + 3 = 2.
    const std::string_view third = THIRD_TASKS[static_cast<size_t>(((today % 3) + 3) % 3)];
    progress["daily"] = Variant::array({fresh_task("event"), fresh_task("party_kills"), fresh_task(third)});
    progress["eras"] = Variant::array();
}

// Count, claim flag and tokens are cleared together, so a token used last week can count again in
// the new one.
void reset_week(Variant& progress, int64_t this_week) {
    progress["week"] = this_week;
    progress["weekly"] = 0;
    progress["weekly_claimed"] = false;
    progress["seen"] = Variant::object();
}

// A gear piece owned at upgrade 0, else the duplicate's crystals.
void give_piece(Variant& account, const std::string& piece, const std::string& duplicate) {
    Variant& gear = records::object_at(account, "gear");
    // An owned piece is left alone, so its upgrade level is not overwritten with 0. The crystals
    // still obey the stack cap of add_resource.
    if (gear.contains(piece)) {
        V38Economy::add_resource(account, duplicate, DUPLICATE_CRYSTALS);
    } else {
        gear[piece] = 0;
    }
}

// login_claim passes 1..7, so the default case is day 7. Days 5 and 7 give different boots, and
// each turns into crystals when that piece is already owned.
void pay_login_day(Variant& account, int64_t cycle_day) {
    switch (cycle_day) {
    case 1:
        V38Economy::credit(account, 25);
        break;
    case 2:
        V38Economy::add_resource(account, "metal", 8);
        break;
    case 3:
        V38Economy::add_resource(account, "medical_supplies", 2);
        break;
    case 4:
        V38Economy::credit(account, 35);
        break;
    case 5:
        give_piece(account, QNV15Equipment::item_id(1, "boots", "Rare"), "crystal");
        break;
    case 6:
        V38Economy::credit(account, 45);
        break;
    default:
        give_piece(account, QNV15Equipment::item_id(1, "boots", "Epic"), "crystal");
        break;
    }
}

} // namespace

bool V38Economy::worn(const Variant& account, const std::string& id) {
    const Variant& equipped = engine::field(account, "equipped");
    return equipped.is_object() && std::any_of(equipped.begin(), equipped.end(),
                                               [&](const Variant& piece) { return engine::to_text(piece) == id; });
}

void V38Economy::credit(Variant& account, int64_t amount) {
    if (!account.is_object()) {
        account = Variant::object();
    }
    // The amount is cut at the cap without any notice to the caller. Code that must refuse instead
    // of losing coins, such as the marketplace sale, compares with MAX_COINS itself before it
    // writes.
    raise(account, "coins", amount, MAX_COINS);
}

void V38Economy::add_resource(Variant& account, const std::string& item, int64_t amount) {
    raise(records::object_at(account, "inventory"), item, amount, MAX_STACK);
}

int64_t V38Economy::day_at(int64_t unix_seconds) {
    return floor_div(unix_seconds, SECONDS_PER_DAY);
}

int64_t V38Economy::day() {
    const engine::SceneTree* tree = engine::SceneTree::current();
    const int64_t ms = tree != nullptr ? tree->clock().unix_time_ms() : engine::SystemClock().unix_time_ms();
    // The clock gives milliseconds, so the divisor is 86,400,000. Tasks, logins and era tokens all
    // take their day from here and therefore change together at 00:00 UTC.
    return floor_div(ms, SECONDS_PER_DAY * 1000);
}

int64_t V38Economy::week_of(int64_t day) {
    // The shift by 3 moves the boundary to Monday: day 3, a Sunday, gives 6 / 7 = 0, and day 4, a
    // Monday, gives 7 / 7 = 1.
    return floor_div(day + 3, 7);
}

int64_t V38Economy::week() {
    return week_of(day());
}

// Runs at the start of activity, of era and of each claim, so the code after it can index
// v38_progress and v38_login directly. Running it again on the same day changes nothing further.
void V38Economy::ensure(Variant& account) {
    records::ensure_key(account, "armors", Variant::array({"explorer"}));
    records::ensure_key(account, "armor", "explorer");
    Variant& progress = records::object_at(account, "v38_progress");
    const int64_t today = day();
    // The test is for a different day, not a later one, so a clock set back also starts a fresh
    // set of tasks. Unsound rows are replaced here, before the repair loop below indexes into
    // them.
    if (engine::int_field(progress, "day", -1) != today || !sound_daily(engine::field(progress, "daily"))) {
        reset_day(progress, today);
    }
    for (Variant& row : progress["daily"]) {
        repair_task(row);
    }
    records::list_at(progress, "eras");
    const int64_t this_week = week_of(today);
    if (engine::int_field(progress, "week", -1) != this_week) {
        reset_week(progress, this_week);
    }
    progress["weekly"] = engine::clamped_int(engine::field(progress, "weekly"), 0, MAX_WEEKLY, 0);
    records::ensure_key(progress, "weekly_claimed", false);
    records::object_at(progress, "seen");
    Variant& login = records::object_at(account, "v38_login");
    // -1 stands for no login claimed yet. It lies below day 0, so the first claim passes the
    // comparison in login_claim.
    login["last_day"] = engine::clamped_int(engine::field(login, "last_day"), -1, MAX_COUNT, -1);
    // The cycle holds the last day paid, 1..7, with 0 before the first claim.
    login["cycle"] = engine::clamped_int(engine::field(login, "cycle"), 0, CYCLE_DAYS, 0);
    records::object_at(account, "v38_collectibles");
}

void V38Economy::activity(Variant& account, const std::string& kind, const std::string& token, int64_t amount) {
    ensure(account);
    Variant& progress = account["v38_progress"];
    if (!token.empty()) {
        Variant& seen = progress["seen"];
        // The kind is part of the key, so the same token under two kinds counts once for each. A
        // repeated key returns before either the daily rows or the week are touched.
        const std::string key = kind + ":" + token;
        if (seen.contains(key)) {
            return;
        }
        seen[key] = true;
        // Keeps the stored map at 256 entries or fewer by removing from its front. A token that
        // drops out is no longer recognised as seen.
        while (seen.size() > MAX_SEEN) {
            seen.erase(seen.begin());
        }
    }
    // An arena match advances the `obby` task. Only the daily rows use the mapped name, while the
    // token key above and the weekly check below keep the original kind.
    const std::string counted = kind == "arena" ? "obby" : kind;
    for (Variant& row : progress["daily"]) {
        if (engine::text_field(row, "id") != counted) {
            continue;
        }
        const int64_t target = engine::int_field(row, "target");
        // Negative amounts count as 0, so progress cannot fall, and it stops at the target: 18 of
        // 20 party kills plus 5 gives 20.
        row["progress"] =
            std::min(target, engine::saturating_add(engine::int_field(row, "progress"), std::max<int64_t>(amount, 0)));
    }
    if (records::listed(WEEKLY_KINDS, kind)) {
        // The week counts activities, not amounts, so a call with an amount of 10 still adds 1.
        progress["weekly"] = std::min(MAX_WEEKLY, engine::int_field(progress, "weekly") + 1);
    }
}

void V38Economy::era(Variant& account, int64_t era) {
    if (era < 0 || era >= ERAS) {
        return;
    }
    ensure(account);
    Variant& eras = account["v38_progress"]["eras"];
    // A second visit on the same day stops here. The list is emptied by reset_day, so the era
    // becomes new again tomorrow.
    if (records::holds_number(eras, era)) {
        return;
    }
    eras.push_back(era);
    // The token holds day and era, as in `20000:3`, because `seen` lasts a whole week. Without the
    // day, an era visited on Monday would not count again on Tuesday.
    activity(account, "eras", std::to_string(day()) + ":" + std::to_string(era));
}

// Anything in use reads as 0: worn armor or gear, the weapon in hand, a collectible switched on.
// Armor, gear and weapons are unique, so they give 0 or 1, while the other kinds give the stored
// count.
int64_t V38Economy::owned(const Variant& account, std::string_view kind, const std::string& id) {
    if (kind == "bullion") {
        return id == "bullion" ? count_of(engine::field(account, "bullion")) : 0;
    }
    if (kind == "armor") {
        return records::holds(engine::field(account, "armors"), id) &&
                       id != engine::text_field(account, "armor", "explorer")
                   ? 1
                   : 0;
    }
    if (kind == "resource") {
        return engine::has_field(engine::field(QNV38Items::game_data(), "items"), id) ? records::held(account, id) : 0;
    }
    if (kind == "gear") {
        return engine::has_field(engine::field(account, "gear"), id) && !QNV15Equipment::row(id).is_null() &&
                       !worn(account, id)
                   ? 1
                   : 0;
    }
    if (kind == "weapon") {
        // The starter weapons are excluded even when they lie unused, so trading cannot strip an
        // account of them.
        return records::holds(engine::field(account, "weapons"), id) &&
                       engine::has_field(engine::field(QNV38Items::game_data(), "weapons"), id) &&
                       id != engine::text_field(account, "weapon") && !records::listed(STARTER_WEAPONS, id)
                   ? 1
                   : 0;
    }
    if (kind == "collectible") {
        return QNV38Items::collectible(id) && !switched_on(account, id)
                   ? count_of(engine::field(engine::field(account, "v38_collectibles"), id))
                   : 0;
    }
    return 0;
}

namespace {

int64_t quantity_of(const Variant& row) {
    return count_of(engine::field(row, "qty"));
}

// Whether stored + qty stays within cap.
bool fits(const Variant& stored, int64_t qty, int64_t cap) {
    // The saturating sum keeps a huge quantity from wrapping to a negative number that would pass
    // the comparison.
    return engine::saturating_add(count_of(stored), qty) <= cap;
}

void remove_text(Variant& list, const std::string& id) {
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->is_string() && it->get_ref<const std::string&>() == id) {
            // Erasing invalidates the iterator, so the loop must end here. Only the first match
            // goes.
            list.erase(it);
            return;
        }
    }
}

// count under key of holder moved by delta, never below 0.
void shift(Variant& holder, const std::string& key, int64_t delta) {
    // There is no upper cap here. Staying within the limits depends on can_receive having been
    // asked before give.
    holder[key] = std::max<int64_t>(0, engine::saturating_add(count_of(engine::field(holder, key)), delta));
}

} // namespace

bool V38Economy::can_receive(const Variant& account, const Variant& row) {
    const std::string kind = engine::text_field(row, "kind");
    const std::string item = engine::text_field(row, "item");
    const int64_t qty = quantity_of(row);
    if (kind == "bullion") {
        return fits(engine::field(account, "bullion"), qty, MAX_BULLION);
    }
    if (kind == "armor") {
        // Armor, gear and weapons can be held once only, so a second copy is refused whatever the
        // quantity says.
        return !records::holds(engine::field(account, "armors"), item);
    }
    if (kind == "resource") {
        return fits(engine::field(engine::field(account, "inventory"), item), qty, MAX_STACK);
    }
    if (kind == "gear") {
        return !engine::has_field(engine::field(account, "gear"), item);
    }
    if (kind == "weapon") {
        return !records::holds(engine::field(account, "weapons"), item);
    }
    return fits(engine::field(engine::field(account, "v38_collectibles"), item), qty, MAX_COLLECTIBLE);
}

void V38Economy::take(Variant& account, const Variant& row) {
    const std::string kind = engine::text_field(row, "kind");
    const std::string item = engine::text_field(row, "item");
    const int64_t qty = quantity_of(row);
    if (kind == "bullion") {
        shift(account, "bullion", -qty);
    } else if (kind == "armor") {
        remove_text(records::list_at(account, "armors"), item);
    } else if (kind == "resource") {
        shift(records::object_at(account, "inventory"), item, -qty);
    } else if (kind == "gear") {
        // The upgrade level disappears with the entry. A caller that wants to keep it must copy it
        // into the row before calling take, as list_item does.
        records::object_at(account, "gear").erase(item);
    } else if (kind == "weapon") {
        remove_text(records::list_at(account, "weapons"), item);
    } else if (kind == "collectible") {
        shift(records::object_at(account, "v38_collectibles"), item, -qty);
    }
}

void V38Economy::give(Variant& account, const Variant& row) {
    const std::string kind = engine::text_field(row, "kind");
    const std::string item = engine::text_field(row, "item");
    const int64_t qty = quantity_of(row);
    if (kind == "bullion") {
        shift(account, "bullion", qty);
    } else if (kind == "armor") {
        records::list_at(account, "armors").push_back(item);
    } else if (kind == "resource") {
        shift(records::object_at(account, "inventory"), item, qty);
    } else if (kind == "gear") {
        // The level travels in the row and is bounded again on arrival. A row without one gives
        // the piece at level 0.
        records::object_at(account, "gear")[item] =
            engine::clamped_int(engine::field(row, "upgrade"), 0, QNV15Equipment::MAX_UPGRADE, 0);
    } else if (kind == "weapon") {
        records::list_at(account, "weapons").push_back(item);
    } else if (kind == "collectible") {
        shift(records::object_at(account, "v38_collectibles"), item, qty);
    }
}

std::string V38Economy::daily_claim(Variant& account, const Variant& data) {
    // The reset may happen inside this call. A task finished yesterday but not claimed is gone by
    // then, and its id is either a fresh row at 0 or unknown today.
    ensure(account);
    const std::string id = engine::text_field(data, "id");
    for (Variant& row : account["v38_progress"]["daily"]) {
        if (engine::text_field(row, "id") != id) {
            continue;
        }
        if (engine::int_field(row, "progress") < engine::int_field(row, "target") ||
            engine::bool_field(row, "claimed")) {
            return DAILY_REFUSED;
        }
        // The flag is set before the payment, and a second claim on the same day is refused by the
        // check above.
        row["claimed"] = true;
        credit(account, DAILY_COINS);
        QNV47Progress::award(account, DAILY_XP, "mission");
        return "";
    }
    return UNKNOWN_DAILY;
}

std::string V38Economy::weekly_claim(Variant& account) {
    ensure(account);
    Variant& progress = account["v38_progress"];
    if (engine::int_field(progress, "weekly") < MAX_WEEKLY || engine::bool_field(progress, "weekly_claimed")) {
        return WEEKLY_REFUSED;
    }
    // The crystal item is only the substitute when the gloves are already owned. The coins and the
    // experience are paid in both cases.
    give_piece(account, QNV15Equipment::item_id(2, "gloves", "Rare"), std::string(QNV38Items::CRYSTAL));
    account["v38_progress"]["weekly_claimed"] = true;
    credit(account, WEEKLY_COINS);
    QNV47Progress::award(account, WEEKLY_XP, "mission");
    return "";
}

std::string V38Economy::login_claim(Variant& account) {
    ensure(account);
    Variant& login = account["v38_login"];
    const int64_t today = day();
    // Using >= also refuses a claim when the clock has moved back behind the last paid day.
    if (engine::int_field(login, "last_day", -1) >= today) {
        return LOGIN_TAKEN;
    }
    // The stored day advances by one and wraps: 0 gives 1, 6 gives 7, and 7 gives 7 % 7 + 1 = 1.
    // Skipped days do not restart the cycle.
    const int64_t cycle = engine::int_field(login, "cycle") % CYCLE_DAYS + 1;
    login["cycle"] = cycle;
    login["last_day"] = today;
    pay_login_day(account, cycle);
    return "";
}
