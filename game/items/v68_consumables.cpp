// QNV68Consumables — what a server applies to an account, the booster multiplier and the requirement texts.
#include "game/items/v68_consumables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>

#include "addons/network/v7_network.h"
#include "engine/core/scene_tree.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/online/v9_world.h"

namespace QNV68Consumables {

namespace {

using engine::Variant;

// Applies one consumable to an account and answers with an empty string or the text of a refusal.
// `use` checks the held count, picks the effect by item id and takes the item off the inventory
// last, so a refused use costs no item. Health and boosters live on the account, while mana and
// the player's position come from the peer's row in the network add-on, and constructions from the
// world. `multiplier` later reads the boosters that `use` started, against the same `now`.
// Messages come from a language table that falls back to English and then to the key itself.
struct Item {
    const char* id;
    const char* name;
};
// `rare_material` gets its display name here, but `use` has no branch for it and answers "Invalid
// consumable."
constexpr std::array<Item, 7> ITEMS = {{
    {"rare_material", "Rare Material"},
    {"health_potion", "Health Potion"},
    {"mana_potion", "Mana Potion"},
    {"repair_kit", "Repair Kit"},
    {"xp_booster_small", "XP Booster +25% / 30 min"},
    {"xp_booster_medium", "XP Booster +50% / 60 min"},
    {"resource_booster", "Resource Booster +25% / 60 min"},
}};

// The cap for both health and mana, and also the value read when either field is missing, so a
// missing field counts as full.
constexpr double FULL = 100.0;
constexpr double POTION = 50.0;
constexpr double WHOLE_HP = 300.0;
constexpr double REPAIR_REACH = 5.0;

using Texts = std::map<std::string, std::string, std::less<>>;
const std::map<std::string, Texts, std::less<>>& languages() {
    static const std::map<std::string, Texts, std::less<>> table = {
        {"ro", {{"level", "Nivel %d necesar"}}},      {"en", {{"level", "Level %d required"}}},
        {"es", {{"level", "Nivel %d requerido"}}},    {"fr", {{"level", "Niveau %d requis"}}},
        {"de", {{"level", "Stufe %d erforderlich"}}}, {"ru", {{"level", "Требуется уровень %d"}}},
    };
    return table;
}

engine::SceneTree* tree() {
    return engine::SceneTree::current();
}

// Boosters run on the server's wall clock, read through the tree so that tests can set the date.
double now() {
    const engine::SceneTree* current = tree();
    return current != nullptr ? current->clock().unix_time() : engine::SystemClock().unix_time();
}

// `until` is exclusive: at exactly that second the booster has ended and a new one may start.
bool running(const Variant& booster, double at) {
    return booster.is_object() && at < engine::float_field(booster, "until");
}

// Both XP boosters share the `xp` slot, so a running small one blocks the medium one and the other
// way round; the resource booster has its own slot and can run beside them.
std::string start_booster(Variant& boosters, const std::string& id, double at) {
    const char* kind = id == "resource_booster" ? "resource" : "xp";
    if (running(engine::field(boosters, kind), at)) {
        return "This booster is already active.";
    }
    const double value = id == "xp_booster_medium" ? 0.50 : 0.25;
    const double minutes = id == "xp_booster_small" ? 30.0 : 60.0;
    // Replaces whatever ended booster the slot held. The medium XP booster started at 1000 stores
    // value 0.50 and until 1000 + 60 * 60 = 4600; the small one would store 0.25 and 2800.
    boosters[kind] = Variant{{"value", value}, {"until", at + minutes * 60.0}};
    return "";
}

std::string drink_health(Variant& account) {
    const double hp = engine::float_field(account, "hp", FULL);
    if (hp >= FULL) {
        return "Health is full.";
    }
    // From 30 the potion gives 80; from 70 it gives 100, and the surplus 20 is lost.
    account["hp"] = std::min(FULL, hp + POTION);
    return "";
}

// The peer's live row in the network add-on's player table, when it has one.
Variant* live_row(int peer) {
    auto* network = engine::find<V7Network>();
    if (network == nullptr) {
        return nullptr;
    }
    // The pointer reaches into the player table itself, so a write through it changes the live
    // row; a row that is not an object counts as none.
    const auto it = network->players.find(peer);
    return it != network->players.end() && it->second.is_object() ? &it->second : nullptr;
}

// The live mana is the network row's, not the account's; the account keeps a copy for the next sign-in.
std::string drink_mana(Variant& account, int peer) {
    Variant* row = live_row(peer);
    const double mana = row != nullptr ? engine::float_field(*row, "mana", FULL) : FULL;
    if (row == nullptr || mana >= FULL) {
        return "Mana is full.";
    }
    const double filled = std::min(FULL, mana + POTION);
    (*row)["mana"] = filled;
    account["mana"] = filled;
    return "";
}

using Point = std::array<double, 3>;

// Accepts an array of exactly three numbers. Any other shape gives no point, and the caller then
// treats the position as unknown instead of measuring from a made-up one.
std::optional<Point> point(const Variant& v) {
    if (!v.is_array() || v.size() != 3) {
        return std::nullopt;
    }
    Point p{};
    for (size_t i = 0; i < 3; ++i) {
        if (!engine::is_number(v[i])) {
            return std::nullopt;
        }
        p[i] = engine::to_float(v[i]);
    }
    return p;
}

double distance(const Point& a, const Point& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

std::optional<Point> live_position(int peer) {
    const Variant* row = live_row(peer);
    return row != nullptr ? point(engine::field(*row, "position")) : std::nullopt;
}

std::string peer_identity(const V9World& world, int peer) {
    const auto it = world.peer_accounts.find(peer);
    return it != world.peer_accounts.end() ? it->second : "";
}

// The nearest of the player's own damaged constructions within reach of its live position, or none.
Variant* repair_target(V9World& world, int peer) {
    const std::string identity = peer_identity(world, peer);
    const std::optional<Point> at = live_position(peer);
    // An empty identity has to stop here, because it would compare equal to a construction whose
    // owner text is empty.
    if (identity.empty() || !at || !world.structures.is_object()) {
        return nullptr;
    }
    Variant* best = nullptr;
    // Starts at the reach and shrinks to the nearest match so far. The comparison is strict, so a
    // construction exactly 5.0 away is out of reach and the first of two equally near ones is
    // kept.
    double best_distance = REPAIR_REACH;
    for (auto& [uid, row] : world.structures.items()) {
        // A row without `hp` reads as whole and is skipped, like one already at 300.
        if (engine::text_field(row, "owner") != identity || engine::float_field(row, "hp", WHOLE_HP) >= WHOLE_HP) {
            continue;
        }
        const std::optional<Point> pos = point(engine::field(row, "pos"));
        if (pos && distance(*pos, *at) < best_distance) {
            best = &row;
            best_distance = distance(*pos, *at);
        }
    }
    return best;
}

// Restores the construction to full whatever its damage. No world, no known position and no
// damaged construction nearby all give the same refusal.
std::string repair(int peer) {
    auto* world = engine::find<V9World>();
    Variant* target = world != nullptr ? repair_target(*world, peer) : nullptr;
    if (target == nullptr) {
        return "Approach your damaged construction to use the Repair Kit.";
    }
    (*target)["hp"] = WHOLE_HP;
    return "";
}

bool is_booster(const std::string& id) {
    return id == "xp_booster_small" || id == "xp_booster_medium" || id == "resource_booster";
}

std::string language() {
    const auto* localization = engine::find<Localization>();
    return localization != nullptr ? localization->locale : "en";
}

} // namespace

void install(engine::Variant& data) {
    // Null data goes on to be given its item table; any other value that is not an object is left
    // alone.
    if (!data.is_object() && !data.is_null()) {
        return;
    }
    Variant& items = records::ensure_key(data, "items", Variant::object());
    for (const Item& item : ITEMS) {
        items[item.id] = item.name;
    }
}

std::string use(engine::Variant& account, const std::string& id, int peer) {
    const int64_t count = records::held(account, id);
    if (count <= 0) {
        return "Item unavailable.";
    }
    // Writes below may add keys to the account, so no reference into it is held across them.
    records::ensure_key(account, "v68_boosters", Variant::object());
    std::string refusal;
    if (is_booster(id)) {
        refusal = start_booster(account["v68_boosters"], id, now());
    } else if (id == "health_potion") {
        refusal = drink_health(account);
    } else if (id == "mana_potion") {
        refusal = drink_mana(account, peer);
    } else if (id == "repair_kit") {
        refusal = repair(peer);
    } else {
        refusal = "Invalid consumable.";
    }
    if (!refusal.empty()) {
        return refusal;
    }
    // Reached after the effect has been applied. Using the last item leaves an entry of 0 in the
    // inventory, which the count test above refuses next time.
    account["inventory"][id] = count - 1;
    return "";
}

double multiplier(const engine::Variant& record, const std::string& kind) {
    const Variant& booster = engine::field(engine::field(record, "v68_boosters"), kind);
    if (!running(booster, now())) {
        return 1.0;
    }
    // A stored value of 0.25 gives 1.25. A negative value is raised to 0, so a booster can't push
    // the result below 1.
    return 1.0 + std::max(0.0, engine::float_field(booster, "value"));
}

std::string level_message(int level) {
    std::string message = text("level");
    // The two characters of "%d" are swapped for the number, so level 50 in English reads "Level
    // 50 required". A text without the marker is returned as it is.
    if (const auto at = message.find("%d"); at != std::string::npos) {
        message.replace(at, 2, std::to_string(level));
    }
    return message;
}

std::string text(const std::string& key) {
    const auto& table = languages();
    // The player's language is tried first, then English; a language missing from the table and a
    // key missing from its texts both move on to the next.
    for (const std::string& code : {language(), std::string("en")}) {
        if (const auto lang = table.find(code); lang != table.end()) {
            if (const auto found = lang->second.find(key); found != lang->second.end()) {
                return found->second;
            }
        }
    }
    return key;
}

} // namespace QNV68Consumables
