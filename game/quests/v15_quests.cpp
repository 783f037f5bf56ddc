// QNV15Quests — the mentor chains' table, the repair of their save keys and the accept and hand-in rules.
#include "game/quests/v15_quests.h"

#include <algorithm>

#include "engine/core/scene_tree.h"
#include "game/arena/v10_arena_standin.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/items/v15_equipment.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

constexpr int64_t MAX_STAT = 1'000'000;
// A chain's step is -1 before it is accepted, 0 to 2 while that mission is open and 3 once all are
// handed in.
constexpr int64_t LAST_STEP = 3;

bool solo(const Game& game) {
    const auto* arena = engine::find<V10Arena>(game);
    return !game_context::connected(game) && (arena == nullptr || !arena->local_active);
}

// The index must pass this before it reaches person, which does no bounds check.
bool valid(int64_t i) {
    return i >= 0 && i < QNV15Quests::CHAINS;
}

const QNV15Quests::Person& person(int64_t i) {
    return QNV15Quests::people()[static_cast<size_t>(i)];
}

// A reference into the save, so writes through it last. Callers go through step first, whose
// ensure has repaired the entry.
Variant& record(Game& game, int64_t i) {
    return records::object_at(game.state, "v15_quests")[std::to_string(i)];
}

void set_step(Game& game, int64_t i, int64_t step) {
    record(game, i)["step"] = step;
}

// "%d" filled in order, as the catalogue's rows keep the placeholders.
std::string fill(std::string text, std::initializer_list<std::string> values) {
    // Each value replaces the first '%' left and the character after it: "(%d, %d)" with -76 and
    // 75 becomes "(-76, 75)". The search restarts from the front each time, so a value must not
    // contain '%' itself.
    for (const std::string& value : values) {
        if (const size_t at = text.find('%'); at != std::string::npos && at + 1 < text.size()) {
            text.replace(at, 2, value);
        }
    }
    return text;
}

std::string whole(double v) {
    return std::to_string(static_cast<int64_t>(v));
}

} // namespace

const std::array<QNV15Quests::Person, QNV15Quests::CHAINS>& QNV15Quests::people() {
    // A row's position is its chain's key in the save and part of its guards' ids, so moving rows
    // would hand one mentor's progress to another. The rows come in pairs per era, and claim
    // passes i % 2 to the equipment award.
    static const std::array<Person, CHAINS> table{{
        {0, "Ayla • Șamana zorilor", {-39, 22}, {-76, 75}, "fiber", "Semințele începutului", "raider", "boots"},
        {0, "Orun • Păstrătorul stâncii", {-39, 43}, {55, -81}, "stone", "Urmele primului foc", "raider", "gloves"},
        {3,
         "Athena • Vocea înțelepciunii",
         {-88, -59},
         {-158, -29},
         "herb",
         "Cunoașterea elenă",
         "ancient_legionary",
         "helmet"},
        {3,
         "Aelius • Custodele forumului",
         {-130, 201},
         {-112, 259},
         "metal",
         "Jurământul Romei",
         "ancient_legionary",
         "torso"},
        {1, "Elowen • Magul pădurii", {-19, -10}, {-94, 90}, "herb", "Legământul codrului", "guardian", "pants"},
        {1, "Gareth • Maestrul armurier", {16, -12}, {91, -88}, "metal", "Onoarea breslei", "guardian", "elbows"},
        {4, "Mara • Coordonator medical", {9, 89}, {-114, 167}, "herb", "Apărătorul Meridianului", "thug", "torso"},
        {4, "Orvin • Inspectorul portului", {151, 247}, {102, 186}, "metal", "Drumul sigur", "mafia", "boots"},
        {2, "Lyra • Arhitectul astral", {-32, 16}, {-110, 101}, "crystal", "Memoria stelelor", "soldier", "helmet"},
        {2,
         "Chronos • Gardianul viitorului",
         {-35, -14},
         {119, -94},
         "cell",
         "Ultima continuitate",
         "soldier",
         "pants"},
    }};
    return table;
}

// Safe to repeat, and every state_of call does so, which means readers see repaired values even
// after the save was changed elsewhere.
void QNV15Quests::ensure(Game& game) {
    Variant& s = game.state;
    records::object_at(s, "v15_quests");
    Variant& stats = records::object_at(s, "v15_stats");
    for (const char* counter : {"kills", "crafted", "upgrades"}) {
        stats[counter] = engine::clamped_int(engine::field(stats, counter), 0, MAX_STAT, 0);
    }
    records::list_at(s, "v15_achievements");
    Variant& chains = s["v15_quests"];
    for (int64_t i = 0; i < CHAINS; ++i) {
        const Variant& old = engine::field(chains, std::to_string(i));
        // Each chain is rebuilt with just these two fields: a saved step of 7 becomes 3, a missing
        // one -1, and anything else stored there is dropped.
        chains[std::to_string(i)] =
            Variant{{"step", engine::clamped_int(engine::field(old, "step"), -1, LAST_STEP, -1)},
                    {"relic", engine::to_bool(engine::field(old, "relic"))}};
    }
    s["v15_tracking"] = engine::clamped_int(engine::field(s, "v15_tracking"), -1, CHAINS - 1, -1);
}

// Returns a copy, so changing the result does not change the save. An invalid index reads as a
// chain not yet accepted, which makes step give -1 and ready give false.
Variant QNV15Quests::state_of(Game& game, int64_t i) {
    ensure(game);
    return valid(i) ? record(game, i) : Variant{{"step", -1}, {"relic", false}};
}

int64_t QNV15Quests::step(Game& game, int64_t i) {
    return engine::int_field(state_of(game, i), "step", -1);
}

std::string QNV15Quests::prize(int64_t i) {
    return valid(i) ? QNV15Equipment::item_id(tier(i), person(i).slot, "Legendary") : "";
}

// Counts missions handed in, not finished chains, because a step equals the number handed in.
// Chains at 3, 1 and -1 add up to 4, the unaccepted one counting as 0.
int64_t QNV15Quests::completed(Game& game) {
    int64_t done = 0;
    for (int64_t i = 0; i < CHAINS; ++i) {
        done += std::max<int64_t>(0, step(game, i));
    }
    return done;
}

std::string QNV15Quests::guard_id(int64_t i, int j) {
    return "v15_q" + std::to_string(i) + "_guard_" + std::to_string(j);
}

// Derived from the dead list instead of a counter, so the result stays between 0 and 2 and a guard
// cannot count twice.
int64_t QNV15Quests::kills(const Game& game, int64_t i) {
    const Variant& dead = engine::field(game.state, "dead");
    return (records::holds(dead, guard_id(i, 0)) ? 1 : 0) + (records::holds(dead, guard_id(i, 1)) ? 1 : 0);
}

std::string QNV15Quests::text(Game& game, int64_t i) {
    if (!valid(i)) {
        return "";
    }
    const Person& p = person(i);
    // Reading the step also runs ensure, so the record used in the cases below is already
    // repaired.
    switch (step(game, i)) {
    case 0:
        return fill("1/3 • Provizii: adu %d %s mentorului (%d în rucsac).",
                    {std::to_string(required(i)), game.item_name(std::string(p.supply)),
                     std::to_string(records::held(game.state, p.supply))});
    case 1:
        if (engine::bool_field(record(game, i), "relic")) {
            return "2/3 • Cronica recuperată. Întoarce-te la mentor.";
        }
        return fill("2/3 • Recuperează cronica de la reper (%d, %d), apoi întoarce-te.",
                    {whole(p.chronicle.x), whole(p.chronicle.y)});
    case 2:
        return fill("3/3 • Învinge cei doi renegați de lângă reper (%d/2), apoi revino.",
                    {std::to_string(kills(game, i))});
    case 3:
        return "3/3 • Încheiat. Protecția Legendary este în colecția de haine.";
    default:
        return "Vorbește cu mentorul pentru a începe cele trei misiuni.";
    }
}

// Chains not accepted or already finished fall to the default, so claim can neither skip the
// acceptance nor pay out after the last mission.
bool QNV15Quests::ready(Game& game, int64_t i) {
    switch (step(game, i)) {
    case 0:
        return records::held(game.state, person(i).supply) >= required(i);
    case 1:
        return engine::bool_field(record(game, i), "relic");
    case 2:
        return kills(game, i) == 2;
    default:
        return false;
    }
}

// Only a chain at -1 can be accepted, so repeating this cannot reset progress. The accepted chain
// also takes over the tracking from any other.
bool QNV15Quests::accept(Game& game, int64_t i) {
    if (!valid(i) || !solo(game) || step(game, i) != -1 || eras::current(game.state) != person(i).era) {
        return false;
    }
    set_step(game, i, 0);
    game.state["v15_tracking"] = i;
    game.changed.emit();
    game.save_game(false);
    return true;
}

bool QNV15Quests::claim(Game& game, int64_t i) {
    if (!valid(i) || !solo(game) || eras::current(game.state) != person(i).era || !ready(game, i)) {
        return false;
    }
    // Kept aside because the stored step changes below, while the armour still depends on which
    // mission was handed in.
    const int64_t handed = step(game, i);
    // Only the first mission takes goods from the player. If the payment fails, the chain stays on
    // step 0 and no reward is given.
    if (handed == 0 && !game.pay(Variant{{std::string(person(i).supply), required(i)}})) {
        return false;
    }
    // The step moves on before anything is paid, so a second press finds the next mission not ready.
    set_step(game, i, handed + 1);
    engine::add_clamped(game.state, "coins", coins(i), 0, records::MAX_COINS);
    game.award_xp(static_cast<double>(xp(i)));
    // Handing in step 2 finishes the chain, so the armour comes on top of the coins and
    // experience. Tracking is cleared only when it points at this chain, leaving another followed
    // chain alone.
    if (handed == 2) {
        const std::string piece = QNV15Equipment::award(game, tier(i), static_cast<int>(i % 2));
        game.say("LEGENDARY • " + engine::text_field(QNV15Equipment::row(piece), "name", piece), "f1cc78");
        if (engine::int_field(game.state, "v15_tracking", -1) == i) {
            game.state["v15_tracking"] = -1;
        }
    }
    // Runs after the step has moved, so the mentors' node finds the chain at its new step. Without
    // a world or that node the claim still counts.
    if (QNWorld* w = QNWorld::of(game); w != nullptr) {
        if (auto* mentors = dynamic_cast<QNV15Quests*>(w->v15_quests.get())) {
            mentors->restore(i);
        }
    }
    game.changed.emit();
    game.save_game(false);
    return true;
}
