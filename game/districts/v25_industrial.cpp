// QNV25Industrial — the era's ground rules, the chapter migration and the Engineer's mission.
#include "game/districts/v25_industrial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/districts/v29_content.h"
#include "game/ui/ui.h"
#include "game/ui/v15_ui.h"
#include "game/world/terrain.h"

using engine::Variant;
using QNTerrain::L;
using QNTerrain::S;

namespace QNV25Industrial {

namespace {
// The value migrate() leaves in the flags; a state whose mark equals it is not examined again.
constexpr int64_t SCHEMA = 25;
constexpr int STOP_COUNT = static_cast<int>(STOPS.size());
constexpr const char* MENU = "v25_industrial";
constexpr glm::vec2 BUTTON{420.0f, 54.0f};

constexpr const char* ONLINE_TEXT =
    "Misiunea Inginerului se desfășoară în campania individuală. În online poți explora epoca deblocată.";
constexpr const char* NOT_ACCEPTED_TEXT = "Acceptă misiunea la Inginer înainte de inspecție.";
constexpr const char* DONE_TEXT = "INDUSTRIALĂ • Motorul viitorului încheiat • Falia spre Prezent este deschisă.";
constexpr const char* START_TEXT = "INDUSTRIALĂ • Vorbește cu Inginerul din piață.";
constexpr const char* PROGRESS_TEXT =
    "MOTORUL VIITORULUI • inspectează gara, portul și balonul: %d/3 • apoi revino la Inginer.";
constexpr const char* PAID_TEXT = "Motorul viitorului încheiat • +180 monede • falia spre Prezent este deschisă.";

// The half sizes are measured from the centre and the edge itself is outside: a centre of 132 with
// half size 13 covers x between 119 and 145.
bool inside(double x, double z, double cx, double cz, double half_x, double half_z) {
    return std::abs(x - cx) < half_x && std::abs(z - cz) < half_z;
}

// A value that is not a number counts as no era, so a damaged save cannot complete the chapter by
// it.
bool beyond_industrial(const Variant& era) {
    if (!engine::is_number(era)) {
        return false;
    }
    const int64_t value = engine::to_int(era, -1);
    return value == eras::PRESENT || value == eras::FUTURE;
}

bool visited_beyond(const Variant& visited) {
    if (!visited.is_array()) {
        return false;
    }
    for (const Variant& era : visited) {
        if (beyond_industrial(era)) {
            return true;
        }
    }
    return false;
}

// A stop index read from a save: 0..2, or -1 for anything else.
int stop_index(const Variant& entry) {
    return static_cast<int>(engine::is_number(entry) ? engine::clamped_int(entry, -1, STOP_COUNT, -1) : -1);
}

// The ellipse has its centre at (0, 110) and radii 170 and 24, the same figures the town's track()
// lays its rails by; change both together. The band is relative to the radii: at z 110 it runs
// from x 147.9 to 192.1, at x 0 on the far side only from z 130.88 to 137.12.
bool on_rail_band(double x, double z) {
    const double r = std::hypot(x / 170.0, (z - 110.0) / 24.0);
    return std::abs(r - 1.0) < 0.13;
}

// Call it after all changes to the state: the save comes first, then the signal to whoever shows
// the state.
void record(Game& game) {
    game.save_game(false);
    game.changed.emit();
}
} // namespace

// The steps build on each other, so their order matters: the hills are added to the flat, the
// shore blends that result, the harbour blends the shore's, and the cliff is added last, on top of
// everything before it.
double terrain_height(double x, double z) {
    double h = GROUND;
    // Taking the larger ratio makes the flat a rectangle, not an ellipse: e passes 1 beyond x ±205
    // or z ±215.
    const double e = std::max(std::abs(x) / 205.0, std::abs(z) / 215.0);
    if (e > 1.0) {
        h += S(1.0, 1.5, e) * (5.0 + 2.5 * std::sin(0.04 * x) * std::cos(0.04 * z));
    }
    const double s = std::max(std::abs(x) / 330.0, std::abs(z) / 314.0);
    h = L(h, -5.0, S(0.88, 1.02, s));
    if (std::abs(x - 65.0) < 70.0 && z > 238.0) {
        h = L(h, -4.2, S(238.0, 256.0, z));
    }
    if (z < -286.0) {
        h += 16.0 * S(-286.0, -314.0, z);
    }
    return h;
}

// The areas are independent, and the first hit answers.
bool reserved(const glm::vec3& p) {
    const double x = p.x;
    const double z = p.z;
    if (inside(x, z, -122.0, 160.0, 19.0, 28.0) || QNV29Content::reserved(ERA, p)) {
        return true;
    }
    if (inside(x, z, -137.0, 106.0, 13.0, 13.0) || inside(x, z, 132.0, 202.0, 13.0, 13.0)) {
        return true;
    }
    if (std::abs(x) < 95.0 && z > -112.0 && z < 35.0) {
        return true;
    }
    for (const glm::vec2& f : FACTORIES) {
        // The halls are 30 by 24, so half sizes of 22 and 18 keep 7 m free beside them and 6 m
        // before and behind.
        if (inside(x, z, f.x, f.y, 22.0, 18.0)) {
            return true;
        }
    }
    return on_rail_band(x, z) || inside(x, z, 44.0, -118.0, 12.0, 12.0) || inside(x, z, 94.0, 197.0, 17.0, 13.0) ||
           (std::abs(x - 65.0) < 69.0 && z > 227.0) || inside(x, z, 88.0, -28.0, 20.0, 21.0);
}

// Runs its test once per state. The mark is written even when the chapter stays open, so a later
// visit to a further era does not complete it through this path.
void migrate(Variant& s) {
    if (!s.is_object()) {
        return;
    }
    Variant& flags = records::object_at(s, "flags");
    const Variant& schema = engine::field(flags, "v25_progress_schema");
    if (engine::is_number(schema) && engine::to_int(schema) == SCHEMA) {
        return;
    }
    if (beyond_industrial(engine::field(s, "era")) || visited_beyond(engine::field(s, "visited"))) {
        flags["v25_industrial_complete"] = true;
    }
    flags["v25_progress_schema"] = SCHEMA;
}

// Each stop is ticked off in a small table, so repeats count once: a saved list of 0, 0, 2 and 7
// gives 2. A missing list or one of another type gives 0.
int stops(const Variant& flags) {
    const Variant& list = engine::field(flags, "v25_industrial_stops");
    if (!list.is_array()) {
        return 0;
    }
    std::array<bool, STOPS.size()> seen{};
    for (const Variant& entry : list) {
        const int i = stop_index(entry);
        // The upper test guards the array: stop_index passes STOP_COUNT itself as its upper limit,
        // and 3 is not a stop.
        if (i >= 0 && i < STOP_COUNT) {
            seen[static_cast<size_t>(i)] = true;
        }
    }
    return static_cast<int>(std::count(seen.begin(), seen.end(), true));
}

// Completion is tested first, because migrate() can complete the chapter of a state that never
// accepted the mission.
std::string description(const Variant& flags) {
    if (engine::bool_field(flags, "v25_industrial_complete")) {
        return DONE_TEXT;
    }
    if (!engine::bool_field(flags, "v25_industrial_started")) {
        return START_TEXT;
    }
    char buffer[192];
    // The text takes exactly one int and has its total of 3 written out, so a change to the number
    // of stops has to reach PROGRESS_TEXT too.
    std::snprintf(buffer, sizeof buffer, PROGRESS_TEXT, stops(flags));
    return buffer;
}

bool accept(Game& game) {
    Variant& flags = records::object_at(game.state, "flags");
    if (engine::bool_field(flags, "v25_industrial_complete") || engine::bool_field(flags, "v25_industrial_started")) {
        return false;
    }
    flags["v25_industrial_started"] = true;
    record(game);
    return true;
}

// The flag is the lock on the reward: it is set before paying, so a second call returns false and
// pays nothing. Coins stop at MAX_COINS, and the save comes after the payment so that it holds the
// flag and the goods together.
bool complete(Game& game) {
    Variant& flags = records::object_at(game.state, "flags");
    if (engine::bool_field(flags, "v25_industrial_complete") || stops(flags) < STOP_COUNT) {
        return false;
    }
    flags["v25_industrial_complete"] = true;
    engine::add_clamped(game.state, "coins", STOP_COINS, 0, records::MAX_COINS);
    game.add_item("metal", STOP_METAL);
    game.add_item("ammo", STOP_AMMO);
    record(game);
    game.say(PAID_TEXT);
    return true;
}

namespace {
// An inspection counts once, and a repeated one only says the current objective again. An index of
// 3 or more is not stored either, but still gets that line.
void inspect(Game& game, int64_t index) {
    Variant& flags = records::object_at(game.state, "flags");
    if (!engine::bool_field(flags, "v25_industrial_started") && !engine::bool_field(flags, "v25_industrial_complete")) {
        game.say(NOT_ACCEPTED_TEXT);
        return;
    }
    if (index < STOP_COUNT && !records::holds_number(flags["v25_industrial_stops"], index)) {
        records::list_at(flags, "v25_industrial_stops").push_back(index);
        record(game);
    }
    game.say(description(flags));
}

// The modal is opened before its body is read, as the rows belong to it. With the mission under
// way and fewer than three stops inspected, the text stands alone without a button.
void engineer(Game& game, QNUI& ui) {
    const Variant& flags = engine::field(game.state, "flags");
    ui.open_modal("INGINERUL • MOTORUL VIITORULUI", "Gara, portul și balonul leagă noua epocă de Prezent.", MENU);
    engine::Node* rows = ui.body.get();
    if (rows == nullptr) {
        return;
    }
    QNV15UI::paragraph(ui, description(flags));
    // The button handlers run after this function has returned, so they copy pointers; the game
    // and the UI must outlive the modal.
    QNUI* shell = &ui;
    Game* owner = &game;
    if (engine::bool_field(flags, "v25_industrial_complete")) {
        return;
    }
    if (!engine::bool_field(flags, "v25_industrial_started")) {
        ui.button(
            rows, "ACCEPTĂ MISIUNEA",
            [owner, shell] {
                accept(*owner);
                shell->clear_modal();
            },
            BUTTON, true);
    } else if (stops(flags) >= STOP_COUNT) {
        ui.button(
            rows, "ÎNCHEIE • DESCHIDE FALIA SPRE PREZENT",
            [owner, shell] {
                complete(*owner);
                shell->clear_modal();
            },
            BUTTON, true);
    }
}
} // namespace

// The online check comes first, so a connected game changes no flags here.
void interact(Game& game, QNUI* ui, int64_t index) {
    if (game_context::connected(game)) {
        game.say(ONLINE_TEXT);
        return;
    }
    if (index >= 0) {
        inspect(game, index);
    } else if (ui != nullptr) {
        engineer(game, *ui);
    }
}

} // namespace QNV25Industrial
