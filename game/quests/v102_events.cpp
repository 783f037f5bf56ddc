// QNV102Events — the world event of an era: its record, its site, its waves and its chest.
#include "game/quests/v102_events.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "addons/network/v7_network.h"
#include "engine/core/random.h"
#include "engine/core/scene_tree.h"
#include "engine/physics/physics_space.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/game.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/geometry/visual.h"
#include "game/items/v102_loot.h"
#include "game/player/player.h"
#include "game/world/population.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// The phases an event record may hold. A saved phase outside this list is turned back into
// "waiting" by clean.
constexpr std::array<const char*, 5> PHASES{"waiting", "available", "wave", "elite", "reward"};
constexpr const char* BREACH_COLOR = "a692ff";
constexpr const char* SUPPLY_COLOR = "79c9ee";
constexpr const char* KEEP_SUPPLY = "v102_keep_supply";
constexpr glm::vec3 KEEP_SUPPLY_AT{-7.0f, 0.3f, -43.0f};
constexpr const char* KEEP_SUPPLY_NAME = "Proviziile castelului";
constexpr const char* REWARD_NAME = "Recompensă temporală";
constexpr double MAX_TIME = 1e12;
constexpr int64_t MAX_SERIAL = 1'000'000;
constexpr float SITE_LIFT = 0.15f;
constexpr float SITE_RAY_UP = 4.0f;
constexpr float SITE_RAY_DOWN = 1.0f;
constexpr float SITE_FIT = 0.3f;
constexpr float ENEMY_LIFT = 0.1f;

bool known_phase(const std::string& phase) {
    return std::ranges::find(PHASES, phase) != PHASES.end();
}

// NaN and infinity give the fallback, since comparing against them would leave an event stuck.
// Finite values are held between 0 and MAX_TIME, so a negative time becomes 0.
double clean_time(const Variant& value, double fallback) {
    const double t = engine::to_float(value, fallback);
    return std::isfinite(t) ? std::clamp(t, 0.0, MAX_TIME) : fallback;
}

Game* game_of(const QNWorld* w) {
    return w != nullptr ? engine::find<Game>(*w) : nullptr;
}

double surface(const QNWorld& w, double x, double z) {
    engine::SceneTree* tree = w.get_tree();
    return tree != nullptr ? QNTerrain::surface_height(tree->service<QNTerrainState>(), x, z) : 0.0;
}

// The pattern must hold exactly one %d, which is why the value is cast to int. Results longer than
// 127 characters are cut.
std::string fill(const char* pattern, int64_t a) {
    std::array<char, 128> out{};
    std::snprintf(out.data(), out.size(), pattern, static_cast<int>(a));
    return out.data();
}

} // namespace

std::string QNV102Events::key(int era) {
    return "v102_events_" + std::to_string(era);
}

// Anything but an object becomes a fresh waiting record without a site, and point relies on that
// to report nothing. An object is rebuilt field by field, so unknown fields are dropped and bad
// ones replaced.
Variant QNV102Events::clean(const Variant& record, double now) {
    if (!record.is_object()) {
        return Variant{{"serial", 0}, {"next_at", now + FIRST_DELAY}, {"phase", "waiting"}};
    }
    const std::string phase = engine::text_field(record, "phase");
    const std::string kind = engine::text_field(record, "kind");
    Variant enemies = Variant::array();
    const Variant& listed = engine::field(record, "enemies");
    for (const Variant& id : listed.is_array() ? listed : Variant::array()) {
        // Entries that are not text are skipped, and ids past the fourth are ignored.
        if (id.is_string() && static_cast<int64_t>(enemies.size()) < MAX_EVENT_ENEMIES) {
            enemies.push_back(id);
        }
    }
    const Variant& site = engine::field(record, "site");
    const glm::vec3 at = engine::to_vec3(site);
    const bool finite = std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
    Variant out{{"serial", engine::clamped_int(engine::field(record, "serial"), 0, MAX_SERIAL, 0)},
                {"next_at", clean_time(engine::field(record, "next_at"), now + FIRST_DELAY)},
                {"phase", known_phase(phase) ? phase : "waiting"},
                {"kind", kind == "supply" ? "supply" : "breach"},
                {"site", engine::from_vec3(finite ? at : glm::vec3(0.0f))},
                {"id", engine::text_field(record, "id")},
                {"wave", engine::clamped_int(engine::field(record, "wave"), 0, 3, 0)},
                {"enemies", enemies},
                {"expires", clean_time(engine::field(record, "expires"), now + BREACH_WAIT)}};
    // The id names both the enemies and the reward chest, so a phase in progress cannot be resumed
    // without one and the record goes back to waiting.
    if (engine::text_field(out, "id").empty() && out["phase"] != Variant("waiting")) {
        out["phase"] = "waiting";
    }
    return out;
}

// Integer division rounds down: wave 1 gives (2 + 1) / 2 = 1, wave 2 gives (3 + 1) / 2 = 2 and
// wave 3 gives (4 + 1) / 2 = 2.
int64_t QNV102Events::wave_size(int64_t wave) {
    if (wave >= ELITE_WAVE) {
        return 1;
    }
    return (std::min(MAX_EVENT_ENEMIES, wave + 1) + 1) / 2;
}

std::string QNV102Events::enemy_kind(int era, int64_t wave) {
    if (era == 0) {
        return wave >= ELITE_WAVE ? "heavy_sentinel" : "robot";
    }
    if (wave >= ELITE_WAVE) {
        return "alpha_raptor";
    }
    return wave == 3 ? "fast_raptor" : "raptor";
}

// The seed depends only on era and serial, so the same player position gives the same points
// again; era 1 with serial 2 seeds 10219 + 541 + 1438 = 12198. The angle is drawn before the
// distance, and swapping them would change every site. Heights stay 0 here and are filled in by
// choose_site.
std::vector<glm::vec3> QNV102Events::candidates(int era, int64_t serial, const glm::vec3& player) {
    engine::Rng rng(static_cast<uint64_t>(10219 + era * 541 + serial * 719));
    std::vector<glm::vec3> out;
    out.reserve(SITE_TRIES);
    for (int i = 0; i < SITE_TRIES; ++i) {
        const double angle = rng.range_float(0.0, 2.0 * std::numbers::pi);
        const double distance = rng.range_float(SITE_NEAR, SITE_FAR);
        out.emplace_back(player.x + static_cast<float>(std::cos(angle) * distance), 0.0f,
                         player.z + static_cast<float>(std::sin(angle) * distance));
    }
    return out;
}

void QNV102Events::setup(QNWorld& world, int era_index) {
    w = &world;
    era = era_index;
    Game* game = game_of(w);
    if (game == nullptr) {
        return;
    }
    set_process(true);
    Variant& temporal = records::object_at(game->state, "temporal");
    // The repaired record is written back before anything reads it, so restore can count on a site
    // and an id for an event in progress.
    temporal[key(era)] = clean(engine::field(temporal, key(era)), now());
    if (engine::text_field(record(), "phase") != "waiting") {
        restore();
    }
    if (era == 1) {
        QNV102Loot::chest(world, KEEP_SUPPLY, KEEP_SUPPLY_AT, "Rare", KEEP_SUPPLY_NAME);
    }
}

// Unlike record, this creates a missing entry. The pointer leads into the save itself, so advance,
// finish and spawn_wave fetch it again after calling other methods instead of keeping the earlier
// one.
Variant* QNV102Events::stored() {
    Game* game = game_of(w);
    if (game == nullptr) {
        return nullptr;
    }
    Variant& temporal = records::object_at(game->state, "temporal");
    if (!engine::field(temporal, key(era)).is_object()) {
        temporal[key(era)] = clean(Variant(), now());
    }
    return &temporal[key(era)];
}

const Variant& QNV102Events::record() const {
    static const Variant none = Variant::object();
    const Game* game = game_of(w);
    if (game == nullptr) {
        return none;
    }
    const Variant& row = engine::field(engine::field(game->state, "temporal"), key(era));
    return row.is_object() ? row : none;
}

// The saved next_at and expires are points on this world clock, not on the real one, so they stay
// meaningful after loading.
double QNV102Events::now() const {
    const Game* game = game_of(w);
    return game != nullptr ? engine::float_field(game->state, "world_time") : 0.0;
}

bool QNV102Events::allowed() const {
    const Game* game = game_of(w);
    if (game == nullptr) {
        return false;
    }
    const auto* network = engine::find<V7Network>(*game);
    const auto* arena = engine::find<V10Arena>(*game);
    return (network == nullptr || !network->active()) && (arena == nullptr || !arena->local_active);
}

// Only a network session hides an event here. In the arena a started event still counts as active,
// although allowed stops it from advancing.
bool QNV102Events::active() const {
    const std::string phase = engine::text_field(record(), "phase", "waiting");
    const Game* game = game_of(w);
    const auto* network = game != nullptr ? engine::find<V7Network>(*game) : nullptr;
    return phase != "waiting" && (network == nullptr || !network->active());
}

// A finished event leaves its site in the record, so a value here does not prove that an event is
// on; active tells that.
std::optional<glm::vec3> QNV102Events::point() const {
    if (!engine::has_field(record(), "site")) {
        return std::nullopt;
    }
    return engine::to_vec3(engine::field(record(), "site"));
}

std::string QNV102Events::title() const {
    const Variant& row = record();
    // The kind is tested first because a supply drop is in the reward phase from its start and
    // would otherwise get the breach's chest title.
    if (engine::text_field(row, "kind") == "supply") {
        return "RIFT SUPPLY DROP";
    }
    const std::string phase = engine::text_field(row, "phase");
    if (phase == "wave") {
        return fill("TEMPORAL BREACH • VAL %d/3", engine::int_field(row, "wave"));
    }
    if (phase == "elite") {
        return "TEMPORAL BREACH • ELITĂ";
    }
    if (phase == "reward") {
        return "TEMPORAL BREACH • CUFĂR EPIC";
    }
    return "TEMPORAL BREACH";
}

// Nothing accumulates while the game is paused, not started or not allowed, so no burst of steps
// follows when play resumes.
void QNV102Events::_process(double delta) {
    const Game* game = game_of(w);
    if (game == nullptr || !game->started || game->paused || !allowed()) {
        return;
    }
    if (engine::Node3D* shown = marker.get()) {
        shown->set_rotation(shown->rotation() + glm::vec3(0.0f, static_cast<float>(MARKER_TURN * delta), 0.0f));
        const QNPlayer* p = w->player.get();
        shown->set_visible(p != nullptr &&
                           glm::distance(p->global_position(), shown->global_position()) <= MARKER_RANGE);
    }
    clock += delta;
    // The remainder carries over to keep the pace independent of the frame rate: from a clock of
    // 0, a delta of 0.6 runs two steps and leaves 0.1.
    while (clock >= STEP) {
        clock -= STEP;
        advance();
    }
}

// Moves the event by at most one phase per call. A breach goes from waiting through available,
// waves 1 to 3 and elite to reward, then back to waiting; a supply drop goes from waiting straight
// to reward.
void QNV102Events::advance() {
    Variant* row = stored();
    Game* game = game_of(w);
    if (row == nullptr || !allowed()) {
        return;
    }
    const std::string phase = engine::text_field(*row, "phase");
    const double t = now();
    if (phase == "waiting") {
        if (t >= engine::float_field(*row, "next_at")) {
            // Even serials start a breach and odd ones a supply drop. start_event raises the
            // serial, so the two alternate, beginning with a breach at serial 0.
            start_event(engine::int_field(*row, "serial") % 2 == 0 ? "breach" : "supply");
        }
        return;
    }
    // Only an unapproached breach can expire. The test comes before the distance test, so a player
    // who arrives too late does not set it off.
    if (phase == "available" && t > engine::float_field(*row, "expires")) {
        finish();
        return;
    }
    if (phase == "reward") {
        // This is the id place_reward gives the chest. The event stays in its reward phase until a
        // flag of that name is set in the save.
        if (engine::bool_field(engine::field(game->state, "flags"), engine::text_field(*row, "id") + "_reward")) {
            finish();
        }
        return;
    }
    if (phase == "available") {
        const QNPlayer* p = w->player.get();
        if (p != nullptr && glm::distance(p->global_position(), engine::to_vec3((*row)["site"])) <= TRIGGER) {
            (*row)["phase"] = "wave";
            (*row)["wave"] = 1;
            // The phase and wave must already be in the record, because spawn_wave reads them from
            // there.
            spawn_wave();
            game->say(title(), ANNOUNCE_COLOR);
            game->save_game(false);
        }
        return;
    }
    if (living_enemies() > 0) {
        return;
    }
    // The whole wave is dead by now, so only its registry entries are dropped, without searching
    // for creatures to free. The next spawn_wave replaces the id list.
    forget_enemies(false);
    row = stored();
    // The local phase is still the one read at the top. Waves 1 and 2 lead to the next wave, wave
    // 3 leads to the elite with the wave field left at 3, and the elite leads to the chest.
    if (phase == "elite") {
        (*row)["phase"] = "reward";
        place_reward();
        game->sound("Reward");
    } else if (engine::int_field(*row, "wave") < 3) {
        (*row)["wave"] = engine::int_field(*row, "wave") + 1;
        spawn_wave();
    } else {
        (*row)["phase"] = "elite";
        spawn_wave();
    }
    game->say(title(), ANNOUNCE_COLOR);
    committed();
}

// Refuses while an event is active or events are not allowed. A site given by the caller is used
// as it is; only searched sites go through accepts.
bool QNV102Events::start_event(const std::string& kind, std::optional<glm::vec3> site) {
    Game* game = game_of(w);
    Variant* row = stored();
    if (game == nullptr || row == nullptr || active() || !allowed()) {
        return false;
    }
    const int64_t serial = engine::int_field(*row, "serial");
    if (!site) {
        site = choose_site(serial);
    }
    // With no acceptable site the phase and serial stay unchanged and the next attempt waits
    // RETRY_DELAY. By then the player may have moved, which shifts all the candidates.
    if (!site) {
        (*row)["next_at"] = now() + RETRY_DELAY;
        return false;
    }
    // The id carries the raised serial, so each event gets new enemy and chest ids until the cap:
    // the first one in era 1 is "v102_event_1_1".
    const int64_t next = std::min(serial + 1, MAX_SERIAL);
    *row = Variant{{"serial", next},
                   {"next_at", engine::float_field(*row, "next_at")},
                   {"phase", kind == "supply" ? "reward" : "available"},
                   {"kind", kind == "supply" ? "supply" : "breach"},
                   {"site", engine::from_vec3(*site)},
                   {"id", "v102_event_" + std::to_string(era) + "_" + std::to_string(next)},
                   {"wave", 0},
                   {"enemies", Variant::array()},
                   {"expires", now() + BREACH_WAIT}};
    // Must follow the new record, since the marker, its title and a supply drop's chest are all
    // built from it.
    restore();
    game->say(title() + FOLLOW, ANNOUNCE_COLOR);
    game->sound("RiftCross", -22.0);
    committed();
    return true;
}

// Also ends an event halfway: its living enemies are freed without entering the dead list. The
// serial stays in the record, so the next event continues the alternation.
void QNV102Events::finish() {
    Variant* row = stored();
    if (row == nullptr) {
        return;
    }
    remove_marker();
    forget_enemies(true);
    row = stored();
    (*row)["phase"] = "waiting";
    (*row)["next_at"] = now() + NEXT_DELAY;
    committed();
}

std::optional<glm::vec3> QNV102Events::choose_site(int64_t serial) {
    const QNPlayer* p = w != nullptr ? w->player.get() : nullptr;
    if (p == nullptr) {
        return std::nullopt;
    }
    for (glm::vec3 c : candidates(era, serial, p->global_position())) {
        // The height is set before the check because accepts casts its ray relative to this point.
        c.y = static_cast<float>(surface(*w, c.x, c.z)) + SITE_LIFT;
        if (accepts(c)) {
            return c;
        }
    }
    return std::nullopt;
}

// Uses the world without a null test, so callers must have one, as choose_site ensures. The
// distance to homes ignores height.
bool QNV102Events::accepts(const glm::vec3& p) const {
    for (const NodeEntry& home : w->home_points) {
        const engine::Node3D* node = home.node.get();
        if (node != nullptr &&
            std::hypot(node->global_position().x - p.x, node->global_position().z - p.z) < HOME_CLEARANCE) {
            return false;
        }
    }
    if (const auto* population = dynamic_cast<const QNPopulation*>(w->population.get());
        population != nullptr && !population->open_position(p)) {
        return false;
    }
    engine::SceneTree* tree = w->get_tree();
    if (tree == nullptr) {
        return false;
    }
    // The ray runs from 4 above the point to 1 below it. With ground at 10 the point lies at 10.15
    // and a hit on the ground is 0.15 off, within SITE_FIT; a hit on a roof at 12 is 1.85 off and
    // rejects the site.
    const engine::RayHit hit = tree->service<engine::PhysicsSpace>().intersect_ray(
        p + glm::vec3(0.0f, SITE_RAY_UP, 0.0f), p - glm::vec3(0.0f, SITE_RAY_DOWN, 0.0f), WORLD_LAYER);
    return hit.hit && std::abs(hit.position.y - p.y) <= SITE_FIT;
}

// Shared by a new event and one loaded from the save. An available breach needs only its marker,
// since its first wave comes when the player approaches.
void QNV102Events::restore() {
    place_marker();
    const std::string phase = engine::text_field(record(), "phase");
    if (phase == "wave" || phase == "elite") {
        spawn_wave();
    } else if (phase == "reward") {
        place_reward();
    }
}

void QNV102Events::place_marker() {
    // Removing the old marker first keeps a repeated restore from leaving two in the zone.
    remove_marker();
    if (w == nullptr || w->zone == nullptr) {
        return;
    }
    const bool breach = engine::text_field(record(), "kind") != "supply";
    const engine::Color color = engine::Color::hex(breach ? BREACH_COLOR : SUPPLY_COLOR);
    auto* node = w->zone->add_new<engine::Node3D>("V102EventMarker");
    // Needs a site in the record; both start_event and clean write one before a marker is placed.
    node->set_position(*point());
    QNVisual::mesh(node, "torus", {0.0f, 1.65f, 0.0f}, {3.2f, 0.12f, 3.2f}, color, 1.4f, 0.8f);
    QNVisual::mesh(node, "cylinder", {0.0f, 5.0f, 0.0f}, {0.16f, 10.0f, 0.16f}, color, 1.8f, 0.45f);
    QNVisual::label(node, title(), {0.0f, 3.8f, 0.0f}, color);
    marker = node;
}

void QNV102Events::remove_marker() {
    if (engine::Node3D* node = marker.get()) {
        node->queue_free();
    }
    marker.reset();
}

// Ids are built from event, wave and index, as in "v102_event_1_1_2_0", so running this again
// after loading names the same enemies. Those already in the dead list are not spawned a second
// time.
void QNV102Events::spawn_wave() {
    Variant* row = stored();
    Game* game = game_of(w);
    if (row == nullptr || game == nullptr) {
        return;
    }
    const bool elite = engine::text_field(*row, "phase") == "elite";
    const int64_t wave = elite ? ELITE_WAVE : engine::int_field(*row, "wave");
    const int64_t count = wave_size(wave);
    const std::string event = engine::text_field(*row, "id");
    const glm::vec3 site = engine::to_vec3((*row)["site"]);
    const auto* population = dynamic_cast<const QNPopulation*>(w->population.get());
    Variant ids = Variant::array();
    for (int64_t i = 0; i < count; ++i) {
        const std::string id = event + "_" + std::to_string(wave) + "_" + std::to_string(i);
        // Dead enemies are listed too, so the record always holds the full wave; living_enemies
        // sorts them out by the dead list.
        ids.push_back(id);
        if (records::holds(engine::field(game->state, "dead"), id)) {
            continue;
        }
        // Spreads the wave evenly round the site: two enemies start at angles 0 and pi.
        const double base = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(count);
        glm::vec3 at = site;
        // Each probe turns 0.7 radians further while the radius cycles through 4, 6 and 8. If none
        // of them is open, the enemy appears at the site itself.
        for (int p = 0; p < SPAWN_PROBES; ++p) {
            const double angle = base + 0.7 * p;
            const double radius = 4.0 + 2.0 * (p % 3);
            const glm::vec3 probe(site.x + static_cast<float>(std::cos(angle) * radius), site.y,
                                  site.z + static_cast<float>(std::sin(angle) * radius));
            if (population == nullptr || population->open_position(probe)) {
                at = probe;
                break;
            }
        }
        // The chosen spot can be higher or lower than the site, so its ground height is looked up
        // anew.
        at.y = static_cast<float>(surface(*w, at.x, at.z)) + ENEMY_LIFT;
        if (auto* enemy = dynamic_cast<QNCreature*>(w->spawn_creature(enemy_kind(era, wave), id, at, -1, true))) {
            enemy->aggro = true;
            enemy->set_meta("v102_event", true);
        }
    }
    (*stored())["enemies"] = ids;
}

// Counts listed ids missing from the dead list, not bodies in the world, so an enemy that has
// merely left the scene still holds up the wave.
int64_t QNV102Events::living_enemies() const {
    const Game* game = game_of(w);
    int64_t left = 0;
    for (const Variant& id : engine::field(record(), "enemies")) {
        left += game != nullptr && !records::holds(engine::field(game->state, "dead"), engine::to_text(id)) ? 1 : 0;
    }
    return left;
}

// Clears the registry entries of the listed ids in both modes. With free_living, creatures still
// carrying one of those ids are removed from the world as well.
void QNV102Events::forget_enemies(bool free_living) {
    const Variant ids = engine::field(record(), "enemies");
    for (const Variant& value : ids) {
        const std::string id = engine::to_text(value);
        w->spawn_registry.erase(id);
        if (!free_living) {
            continue;
        }
        for (const auto& ref : w->enemies) {
            auto* creature = dynamic_cast<QNCreature*>(ref.get());
            if (creature != nullptr && creature->id == id && !creature->is_queued_for_deletion()) {
                creature->queue_free();
            }
        }
    }
}

void QNV102Events::place_reward() {
    const Variant& row = record();
    // The serial was already raised when the event started: a supply drop begun at serial 1 is
    // stored as 2 and gives Epic, while one a caller starts at serial 0 is stored as 1 and gives
    // Rare.
    const bool epic = engine::text_field(row, "kind") == "breach" || engine::int_field(row, "serial") % 2 == 0;
    QNV102Loot::chest(*w, engine::text_field(row, "id") + "_reward", *point(), epic ? "Epic" : "Rare", REWARD_NAME);
}

void QNV102Events::committed() {
    if (Game* game = game_of(w)) {
        game->save_game(false);
        game->changed.emit();
    }
}
