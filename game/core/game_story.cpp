// Game — the first chapter's story stages: gathering and building, the tutorial dinosaur, the breach in the
// village, Mara's reward and the terminal. Stages only ever move forward, one given stage to the next.
#include <algorithm>
#include <cmath>

#include "game/core/defeat_count.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/items/progression.h"
#include "game/ui/ui.h"
#include "game/world/world.h"

using engine::Variant;
using game_context::connected;
using records::holds;
using records::holds_number;
using records::list_at;

namespace {

// Counts different event ids, since defeated() files each id once. The loader applies the same
// threshold of 2 when it moves a stage 5 save to 6, so the two must change together.
constexpr int EVENT_KILLS_TO_CLOSE_BREACH = 2;
constexpr int COINS_PER_KILL = 12;
constexpr int COINS_PER_EVENT_KILL = 18;
constexpr int QUEST_COINS = 120;

// Null when the game has no UI or one of another type, so callers test the result.
QNUI* ui_of(const Game& game) {
    return dynamic_cast<QNUI*>(game.ui.get());
}

int64_t stage(const Game& game) {
    return engine::int_field(game.state, "stage");
}

bool flag(const Game& game, const char* name) {
    return engine::bool_field(engine::field(game.state, "flags"), name);
}

// Adds one to a counter inside a stats record of the state; a tampered counter is read within its bounds.
void count_up(Variant& state, const char* stats, const char* counter) {
    engine::add_clamped(records::object_at(state, stats), counter, 1, 0, records::MAX_COUNTER);
}

// The balance stops at MAX_COINS: with 10 coins of room left, a payment of 12 adds only 10.
void earn_coins(Variant& state, int64_t coins) {
    engine::add_clamped(state, "coins", coins, 0, records::MAX_COINS);
}

} // namespace

void Game::advance() {
    if (connected(*this)) {
        return;
    }
    if (stage(*this) == 0 && flag(*this, "wood") && flag(*this, "stone")) {
        state["stage"] = 1;
        award_xp(25);
        say("Deschide CONSTRUIRE. Ai nevoie de 14 lemn și 2 piatră.");
    }
    // The stage is read again here, so a player who already has all four flags at stage 0 passes
    // through 1 to 2 in a single call and collects 25 + 40 XP.
    if (stage(*this) == 1 && flag(*this, "foundation") && flag(*this, "wall")) {
        state["stage"] = 2;
        award_xp(40);
        sound("Dinosaur", -8.0);
        say("Un dinozaur se apropie! Luptă sau fugi spre peșteră.", "ffd785");
        if (QNWorld* world = QNWorld::of(*this)) {
            world->spawn_tutorial();
        }
    }
}

void Game::begin_breach() {
    if (stage(*this) != 4) {
        return;
    }
    // Moving the stage first makes a repeated call return at the check above, so the breach spawns
    // once.
    state["stage"] = 5;
    say("EROARE TEMPORALĂ • JURASSIC → DRAGON AGE • NIVEL 2", "ffb070");
    sound("Alert");
    if (QNWorld* world = QNWorld::of(*this)) {
        world->spawn_breach();
    }
    changed.emit();
    save_game(false);
}

bool Game::boss_kind(const std::string& kind) {
    return kind == "trex" || kind == "dragon" || kind == "spider_boss";
}

// Pays for each creature id once: the id enters the dead list before any reward, and a repeat
// returns early. A negative event_id marks a creature outside the breach event.
void Game::defeated(const std::string& id, const std::string& kind, int event_id) {
    if (connected(*this) || holds(engine::field(state, "dead"), id)) {
        return;
    }
    list_at(state, "dead").push_back(id);
    defeat_count::add_one(state);
    if (id == "v16_spider_queen") {
        count_up(state, "v16_stats", "bosses");
    }
    const Variant& creature = engine::field(engine::field(data, "creatures"), kind);
    if (engine::float_field(creature, "damage") > 0.0) {
        count_up(state, "v15_stats", "kills");
    }
    const int tier = QNProgression::tier(eras::current(state));
    const double factor = QNProgression::XP[static_cast<size_t>(tier)];
    // The scaled XP loses its fraction: 15 XP at a factor of 1.5 would pay 22.
    award_xp(std::trunc(engine::float_field(creature, "xp") * factor), boss_kind(kind) ? "boss" : "mob");
    if (boss_kind(kind)) {
        count_up(state, "v47_stats", "bosses");
    }
    // The event rate replaces the normal one, so an event creature pays 18 coins, not 30.
    earn_coins(state, event_id >= 0 ? COINS_PER_EVENT_KILL : COINS_PER_KILL);
    Variant& event_kills = list_at(state, "event_kills");
    if (event_id >= 0 && !holds_number(event_kills, event_id)) {
        event_kills.push_back(event_id);
    }
    // A further event kill finds stage 6 and cannot pay the closing reward again.
    if (std::ssize(event_kills) >= EVENT_KILLS_TO_CLOSE_BREACH && stage(*this) == 5) {
        state["stage"] = 6;
        award_xp(100);
        say("BREȘĂ STABILIZATĂ • Întoarce-te la Mara!", "ffd785");
        sound("Reward");
        if (QNWorld* world = QNWorld::of(*this)) {
            world->close_breach();
        }
    }
    changed.emit();
    // Inside a scene tree this only marks a save as wanted, so a run of kills does not write the
    // file each time; the story steps that call save_game write at once.
    request_save();
}

void Game::reward_quest() {
    if (stage(*this) != 6) {
        return;
    }
    state["stage"] = 7;
    earn_coins(state, QUEST_COINS);
    if (Variant& owned = list_at(state, "owned"); !holds(owned, "backpack")) {
        owned.push_back("backpack");
    }
    // Set even when the backpack was already owned, so the reward is shown either way.
    records::object_at(state, "cosmetics")["backpack"] = true;
    award_xp(200);
    sound("Reward");
    say("MISIUNE ÎNCHEIATĂ • +200 XP • +120 monede • Rucsac", "ffd785");
    save_game(false);
    changed.emit();
}

void Game::terminal() {
    QNUI* panel = ui_of(*this);
    // Only stage 8 leads to the ending; before it, and again once the stage is 9, the terminal
    // opens the skills panel.
    if (stage(*this) != 8) {
        if (panel != nullptr) {
            panel->show_skills();
        }
        return;
    }
    state["stage"] = 9;
    award_xp(100);
    sound("Alert");
    if (QNWorld* world = QNWorld::of(*this)) {
        world->alert_robots();
    }
    save_game(false);
    if (panel != nullptr) {
        panel->show_ending();
    }
}
