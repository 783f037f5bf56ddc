// QNAdventure — stages, role characters, checkpoints, shelters and fast travel of the era's adventure.
#include "game/quests/adventure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

#include "engine/core/scene_tree.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/geometry/visual.h"
#include "game/player/player.h"
#include "game/quests/map_fog.h"
#include "game/scenery/detail.h"
#include "game/ui/ui.h"
#include "game/world/furnishing.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

using Goal = QNAdventure::Goal;
using Stage = QNAdventure::Stage;

// Indexed by era, then by stage number minus one, so the row order is the order of play. The ids
// are more than labels: they become keys of objective_nodes, the tail of the "quest_" interaction
// ids and part of the fight flags kept in the game state, so renaming one detaches progress
// already recorded under it.
constexpr std::array<std::array<Stage, QNAdventure::STAGES>, QNAdventure::ADVENTURE_ERAS> STAGE_ROWS{{
    {{{"spring", "Izvorul ascuns", {-122.0f, 0.0f, 26.0f}, "Culege esența de lângă cascadă.", Goal::Reach},
      {"rescue",
       "Cercetașul dispărut",
       {-146.0f, 0.0f, 56.0f},
       "Învinge cei doi paznici și eliberează cercetașul.",
       Goal::Fight},
      {"nest", "Cuibul de chihlimbar", {-122.0f, 0.0f, 92.0f}, "Apără cuibul și recuperează oul.", Goal::Fight}}},
    {{{"bridge", "Drumul cetății", {-151.0f, 0.0f, -35.0f}, "Repară drumul: 20 lemn și 10 piatră.", Goal::Pay},
      {"key", "Cheia comandantului", {-147.0f, 0.0f, 78.0f}, "Învinge gardienii și găsește cheia.", Goal::Fight},
      {"codex",
       "Codexul din turn",
       {-132.0f, 10.65f, 114.0f},
       "Urcă la al treilea nivel al cetății și recuperează codexul.",
       Goal::Reach,
       true}}},
    {{{"relay_a", "Rețeaua Aurora I", {-151.0f, 0.0f, -48.0f}, "Activează primul releu și apără-l.", Goal::Fight},
      {"relay_b",
       "Rețeaua Aurora II",
       {-148.0f, 0.0f, 45.0f},
       "Activează al doilea releu în ordinea corectă.",
       Goal::Fight},
      {"command",
       "Comandantul din buncăr",
       {127.0f, 0.0f, 142.0f},
       "Învinge comandantul și repornește baza.",
       Goal::Fight}}},
}};
// Creature kind of the two-fighter stages, indexed by era; the single-fighter stages get theirs in
// kind_of.
constexpr std::array<const char*, QNAdventure::ADVENTURE_ERAS> PAIR_KINDS{"wolf", "guardian", "soldier"};

struct Role {
    const char* role;
    const char* title;
};
// Ground positions of the homes; y is replaced by the terrain height. The index also picks the
// entry of ROLES and goes into the home's registered id, so reordering the points changes which
// home an id stands for.
constexpr std::array<glm::vec3, 4> OUTPOSTS{
    {{-132.0f, 0.0f, -112.0f}, {127.0f, 0.0f, -123.0f}, {-130.0f, 0.0f, 118.0f}, {127.0f, 0.0f, 128.0f}}};
// Paired by index with OUTPOSTS, so both arrays need the same length.
constexpr std::array<Role, 4> ROLES{{{"healer", "IRIS • Vindecătoare"},
                                     {"merchant", "TOMA • Negustor"},
                                     {"builder", "LEON • Constructor"},
                                     {"scholar", "ADA • Cercetătoare"}}};
constexpr std::array<const char*, QNAdventure::ADVENTURE_ERAS> HOME_LABELS{"REFUGIUL COASTEI", "CETATEA CULORILOR",
                                                                           "BAZA AURORA"};
constexpr const char* SCOUT_TITLE = "Cercetașul coastei";
constexpr const char* QUEST_PREFIX = "quest_";
constexpr const char* ROLE_PREFIX = "role_";
constexpr const char* HEALED = "Iris: Ești vindecat. Odihnește-te înainte să pleci.";
constexpr const char* SCOUT_LINE =
    "Coasta închide lumea spre sud. Podurile traversează râul din est. Lyra te așteaptă în refugiul din nord-vest "
    "(-132, -101). Descoperă adăposturile pentru deplasare rapidă din HARTĂ.";
constexpr const char* TALK_FIRST = "Vorbește mai întâi cu Lyra, în nord-vest (-132, -101).";
constexpr const char* ALL_DONE = "Ai încheiat misiunea acestei epoci.";
constexpr const char* CURRENT = "Obiectivul curent: ";
constexpr const char* COME_CLOSER = "Apropie-te de obiectiv, la nivelul său.";
constexpr const char* BRIDGE_COST = "Ai nevoie de 20 lemn și 10 piatră.";
constexpr const char* FIGHT_STARTED = "Învinge adversarii și revino la obiectiv.";
constexpr const char* FIGHT_ON = "Mai sunt adversari de învins.";
// The point and the 150 coins named here are literals in complete(); change both together.
constexpr const char* DONE_TEXT =
    "MISIUNE ÎNCHEIATĂ! +1 aptitudine, +150 monede. Următoarea epocă păstrează urmele aventurii.";
constexpr const char* STAGE_DONE = "Obiectiv îndeplinit! ";
constexpr const char* DESC_START = "Lyra te așteaptă în nord-vest (-132, -101). O aventură în trei etape deblochează "
                                   "recompense și un punct de aptitudine.";
constexpr const char* DESC_DONE = "Misiunea epocii este încheiată. Recompensele și rezultatul sunt salvate.";
constexpr const char* FOUND_SHELTER = "Adăpost descoperit: deplasare rapidă disponibilă în HARTĂ.";
constexpr const char* TRAVEL_ONLINE =
    "În online, explorează împreună pe jos. Călătoria rapidă este disponibilă în aventura solo.";
constexpr const char* TRAVEL_FIGHT = "Îndepărtează-te de luptă înainte de călătorie.";
constexpr const char* ARRIVED = "Ai ajuns la adăpost.";
constexpr const char* GUIDE_DIALOGUE = "Lyra • Misiunea epocii";
constexpr const char* SCOUT_DIALOGUE = "Cercetaș";
// Starts the key of a fight's flag. The flags share the "adventure" record with the stage counters
// but cannot clash with them: "chain_1" is a counter, "chain_fight_1_key" a flag.
constexpr const char* FIGHT_INFIX = "chain_fight_";

// The price is also written out in BRIDGE_COST and in the text of the "bridge" stage, which do not
// follow these constants.
constexpr int64_t BRIDGE_WOOD = 20;
constexpr int64_t BRIDGE_STONE = 10;
constexpr float GROUND_LIFT = 0.10f;
constexpr double TICK = 1.0;

std::string chain_key(int era) {
    return "chain_" + std::to_string(era);
}
std::string era_key(int era) {
    return std::to_string(era);
}
// rfind with start position 0 can match only at the beginning, so the rest of the text is not
// searched.
bool starts_with(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}
bool shelters_hold(const Variant& state, const std::string& uid) {
    return records::holds(engine::field(state, "shelters"), uid);
}

// The stage object's look: a golden egg, a glowing cone, or a terminal (era 2) or workbench.
void marker(engine::Node3D* node, const Stage& stage, int era) {
    // Copied into a string so that the comparisons below test the characters and not the pointers.
    // The id is tested before the era, so "key" of era 1 gets the cone while "bridge" of the same
    // era falls through to the workbench.
    const std::string id = stage.id;
    if (id == "nest") {
        QNVisual::ball(node, {0.0f, 0.6f, 0.0f}, {0.9f, 1.1f, 0.9f}, engine::Color::hex("f2c14e"), 0.4f);
    } else if (id == "spring" || id == "codex" || id == "key") {
        QNVisual::mesh(node, "cone", {0.0f, 0.6f, 0.0f}, {0.7f, 1.2f, 0.7f}, engine::Color::hex("8ff3ff"), 0.9f);
    } else if (era == 2) {
        QNVisual::box(node, {0.0f, 0.7f, 0.0f}, {0.8f, 1.4f, 0.5f}, engine::Color::hex("3b4f66"), 0.2f);
    } else {
        QNVisual::box(node, {0.0f, 0.45f, 0.0f}, {1.6f, 0.9f, 0.8f}, engine::Color::hex("7a5535"));
    }
}

} // namespace

// An era out of range is clamped to the nearest row, so 5 yields the rows of era 2. Callers that
// must tell such eras apart check the era themselves.
const std::array<Stage, QNAdventure::STAGES>& QNAdventure::stages(int era) {
    return STAGE_ROWS[static_cast<size_t>(std::clamp(era, 0, ADVENTURE_ERAS - 1))];
}

// Decides both the number of fighters, through fighters_of, and their kind, through kind_of. It
// goes by stage id, so a new one-boss stage has to be added here.
bool QNAdventure::single(const Stage& stage) {
    return std::string(stage.id) == "nest" || std::string(stage.id) == "command";
}

// Of the single-fighter stages, "nest" belongs to era 0 and gives "trex", "command" to era 2 and
// gives "elite". Other stages take the pair kind of the era.
std::string QNAdventure::kind_of(const Stage& stage) const {
    if (single(stage)) {
        return era == 0 ? "trex" : "elite";
    }
    return PAIR_KINDS[static_cast<size_t>(std::clamp(era, 0, ADVENTURE_ERAS - 1))];
}

// Era 1 and stage "key" give "chain_fight_1_key". That string is the started flag in the adventure
// record and, with "_0" or "_1" appended, the id of each fighter.
std::string QNAdventure::fight_id(int era, const Stage& stage) {
    return FIGHT_INFIX + std::to_string(era) + "_" + stage.id;
}

// Keeps a plain pointer to the world without owning it, so the world must outlive this node's use
// of it. Processing is switched on here because _process drives the shelter discovery.
void QNAdventure::attach(QNWorld& world, int loaded_era) {
    world_ = &world;
    era = loaded_era;
    set_process(true);
}

Variant& QNAdventure::record(Game& game) const {
    return records::object_at(game.state, "adventure");
}

// Reads the counter under "chain_<era>" and holds it within 0 to 4, where 1 to 3 number the
// current stage. Without a game, or in an era that has no adventure, it reports 0.
int64_t QNAdventure::quest_stage() const {
    const Game* game = game_context::game_of(*this);
    if (game == nullptr || era < 0 || era >= ADVENTURE_ERAS) {
        return 0;
    }
    return engine::clamped_int(engine::field(engine::field(game->state, "adventure"), chain_key(era)), 0, DONE, 0);
}

// Changes the state in memory only; callers save afterwards. Completing stage 3 stores 4, which is
// DONE.
void QNAdventure::set_stage(Game& game, int64_t stage) const {
    record(game)[chain_key(era)] = std::clamp<int64_t>(stage, 0, DONE);
}

std::string QNAdventure::quest_description() const {
    const int64_t stage = quest_stage();
    if (stage == 0) {
        return DESC_START;
    }
    if (stage > STAGES) {
        return DESC_DONE;
    }
    // Stages count from 1 and rows from 0. The two returns above leave only 1 to 3 here, so the
    // index stays within the row.
    const Stage& row = stages(era)[static_cast<size_t>(stage - 1)];
    char text[512];
    // The size argument keeps the text within the buffer, cutting off what does not fit.
    // Coordinates lose their fraction: stage 1 of era 0 ends in "Loc: (-122, 26).".
    std::snprintf(text, sizeof text, "Etapa %d / 3 • %s\n%s\nLoc: (%d, %d).", static_cast<int>(stage), row.title,
                  row.text, static_cast<int>(row.position.x), static_cast<int>(row.position.z));
    return text;
}

std::string QNAdventure::stage_text() const {
    const int64_t stage = quest_stage();
    return stage >= 1 && stage <= STAGES ? stages(era)[static_cast<size_t>(stage - 1)].text : FIND_GUIDE;
}

// Replaces y by the terrain height at x and z, so the y passed in does not matter. The world's
// tree is preferred to this node's own; with neither, the point comes back unchanged.
glm::vec3 QNAdventure::grounded(const glm::vec3& p) const {
    engine::SceneTree* tree = world_ != nullptr ? world_->get_tree() : get_tree();
    if (tree == nullptr) {
        return p;
    }
    return {p.x, static_cast<float>(QNTerrain::surface_height(tree->service<QNTerrainState>(), p.x, p.z)), p.z};
}

// The placed node wins, so distance checks and the waypoint follow the object where it really
// stands. Without one, the row decides: an elevated stage keeps its own y, such as 10.65 for
// "codex", while the others are set on the terrain and raised by GROUND_LIFT.
glm::vec3 QNAdventure::object_position(const Stage& stage) const {
    if (auto it = objective_nodes.find(stage.id); it != objective_nodes.end() && it->second != nullptr) {
        return it->second->global_position();
    }
    return stage.elevated ? stage.position : grounded(stage.position) + glm::vec3(0.0f, GROUND_LIFT, 0.0f);
}

// At stage 0 this is the spot where setup places the guide; once the adventure is done there is no
// target, and the result is empty.
std::optional<glm::vec3> QNAdventure::objective() const {
    const int64_t stage = quest_stage();
    if (stage == 0) {
        return grounded(QNWorld::ADVENTURE_START);
    }
    if (stage > STAGES) {
        return std::nullopt;
    }
    return object_position(stages(era)[static_cast<size_t>(stage - 1)]);
}

// Each era has one checkpoint, and a new one replaces it. Nothing is saved here; the callers in
// this class call save_game afterwards.
void QNAdventure::checkpoint(const glm::vec3& p) {
    Game* game = game_context::game_of(*this);
    if (game == nullptr) {
        return;
    }
    // The stored height is at least 0.2 above the terrain: with ground at 2.0, a y of 1.5 becomes
    // 2.2, while a y of 10 up in a tower is kept.
    const float floor = grounded(p).y + CHECKPOINT_LIFT;
    records::object_at(game->state, "checkpoints")[era_key(era)] =
        Variant::array({static_cast<double>(p.x), static_cast<double>(std::max(p.y, floor)), static_cast<double>(p.z)});
}

// Receives the ids that role_npc and setup write into the interactables. Connected games and eras
// without an adventure are turned away before anything changes.
void QNAdventure::interact(const std::string& id) {
    Game* game = game_context::game_of(*this);
    if (game == nullptr || game_context::connected(*game) || era < 0 || era >= ADVENTURE_ERAS) {
        return;
    }
    // May be null. The role branches that open a window then fail their test, and as their ids do
    // not start with "quest_" the call ends without effect.
    QNUI* ui = dynamic_cast<QNUI*>(game->ui.get());
    if (id == "role_quest") {
        talk_to_guide(*game);
    } else if (id == "role_healer") {
        game->state["hp"] = game->max_hp();
        if (world_ != nullptr && world_->player != nullptr) {
            world_->player->poison_timer = 0.0f;
        }
        game->changed.emit();
        game->say(HEALED);
    } else if (id == "role_merchant" && ui != nullptr) {
        ui->show_shop();
    } else if (id == "role_builder" && ui != nullptr) {
        ui->show_crafting();
    } else if (id == "role_scholar" && ui != nullptr) {
        ui->show_skills();
    } else if (id == "role_scout" && ui != nullptr) {
        ui->dialogue(SCOUT_DIALOGUE, SCOUT_LINE);
    } else if (starts_with(id, QUEST_PREFIX)) {
        // Strips the prefix, so "quest_spring" arrives as "spring" and can be compared with
        // Stage::id.
        stage_object(*game, id.substr(std::string(QUEST_PREFIX).size()));
    }
}

// Only the first talk starts the adventure, sets a checkpoint at the player and saves. Later talks
// refresh the tracking and show the description again.
void QNAdventure::talk_to_guide(Game& game) {
    if (quest_stage() == 0) {
        set_stage(game, 1);
        if (world_ != nullptr && world_->player != nullptr) {
            checkpoint(world_->player->global_position());
        }
        game.save_game(false);
    }
    // The stage is read again because it may just have gone from 0 to 1. Tracking is on for stages
    // 1 to 3 and off at 4.
    record(game)["tracked"] = quest_stage() <= STAGES;
    game.changed.emit();
    if (auto* ui = dynamic_cast<QNUI*>(game.ui.get())) {
        ui->dialogue(GUIDE_DIALOGUE, quest_description());
    }
}

// Runs the checks in order: adventure started, not finished, the right object, the player close
// enough, then the stage's own goal. Each failure tells the player why and returns before
// complete(), so stages cannot be skipped or taken out of order.
void QNAdventure::stage_object(Game& game, const std::string& id) {
    const int64_t stage = quest_stage();
    if (stage == 0) {
        game.say(TALK_FIRST);
        return;
    }
    if (stage > STAGES) {
        game.say(ALL_DONE);
        return;
    }
    const Stage& current = stages(era)[static_cast<size_t>(stage - 1)];
    if (id != current.id) {
        game.say(std::string(CURRENT) + current.title);
        return;
    }
    const QNPlayer* player = world_ != nullptr ? world_->player.get() : nullptr;
    // The distance includes height. For "codex" at y 10.65, a player standing right below it at y
    // 1 is 9.65 away, beyond the reach of 4.7, and has to climb.
    if (player == nullptr || glm::distance(player->global_position(), object_position(current)) > OBJECT_REACH) {
        game.say(COME_CLOSER);
        return;
    }
    if (current.goal == Goal::Pay) {
        if (!game.pay(Variant{{"wood", BRIDGE_WOOD}, {"stone", BRIDGE_STONE}})) {
            game.say(BRIDGE_COST);
            return;
        }
        records::object_at(game.state, "temporal")["bridge"] = true;
    } else if (current.goal == Goal::Fight && !fight(game, current)) {
        return;
    }
    complete(game, stage);
}

// True once the stage's fighters are all defeated; the first call starts the fight.
bool QNAdventure::fight(Game& game, const Stage& stage) {
    const std::string flag = fight_id(era, stage);
    Variant& adventure = record(game);
    // The flag lives in the game state, so a second use of the object checks the fighters instead
    // of spawning them again, and setup can tell after a load that the fight had begun.
    if (!engine::bool_field(adventure, flag)) {
        adventure[flag] = true;
        if (world_ != nullptr && world_->player != nullptr) {
            // The checkpoint lies 6 units from the player toward +z, whereas the fighters appear 6
            // units from the stage toward -z.
            checkpoint(world_->player->global_position() + FIGHT_CHECKPOINT);
        }
        spawn_fighters(stage, flag);
        game.save_game(false);
        game.say(FIGHT_STARTED);
        return false;
    }
    // The fight is won when each fighter id is in "dead". For "key" in era 1 these are
    // "chain_fight_1_key_0" and "chain_fight_1_key_1"; they must be built exactly as in
    // spawn_fighters.
    const Variant& dead = engine::field(game.state, "dead");
    for (int j = 0; j < fighters_of(stage); ++j) {
        if (!records::holds(dead, flag + "_" + std::to_string(j))) {
            game.say(FIGHT_ON);
            return false;
        }
    }
    return true;
}

// Serves both the start of a fight and its restoration in setup. Ids already in "dead" are
// skipped, so a half-won fight comes back with only the remaining fighter.
void QNAdventure::spawn_fighters(const Stage& stage, const std::string& fight) {
    const Game* game = game_context::game_of(*this);
    if (world_ == nullptr || game == nullptr) {
        return;
    }
    const glm::vec3 at = grounded(stage.position);
    const Variant& dead = engine::field(game->state, "dead");
    for (int j = 0; j < fighters_of(stage); ++j) {
        const std::string id = fight + "_" + std::to_string(j);
        if (records::holds(dead, id)) {
            continue;
        }
        // The pair stands at x offsets -3 and +3, and a lone fighter at -3. The height is that of
        // the terrain at the stage, not at the fighter's own spot.
        engine::Node3D* body = world_->spawn_creature(
            kind_of(stage), id, at + glm::vec3(-3.0f + 6.0f * static_cast<float>(j), 0.0f, -6.0f));
        if (auto* creature = dynamic_cast<QNCreature*>(body)) {
            // Fighters are hostile from the start, which also makes them count in danger_near and
            // so block fast travel close by.
            creature->aggro = true;
        }
    }
}

// Takes the number of the stage just finished. Each stage of era 1 gives 150 experience, 65 coins
// and 4 crystals; the last stage of an era adds one point and 150 coins on top. Coins and points
// are added with an upper limit.
void QNAdventure::complete(Game& game, int64_t stage) {
    set_stage(game, stage + 1);
    game.award_xp(100.0 + 50.0 * era);
    engine::add_clamped(game.state, "coins", 45 + 20 * era, 0, records::MAX_COINS);
    game.add_item("crystal", 3 + era);
    if (stage >= STAGES) {
        record(game)["tracked"] = false;
        engine::add_clamped(game.state, "points", 1, 0, records::MAX_COUNTER);
        engine::add_clamped(game.state, "coins", 150, 0, records::MAX_COINS);
        game.say(DONE_TEXT);
    } else {
        // Used as an index from 0, the finished stage number already points at the next row: after
        // stage 1, index 1 is the second stage. The branch excludes stage 3, which would run past
        // the end.
        game.say(STAGE_DONE + std::string(stages(era)[static_cast<size_t>(stage)].text));
    }
    // Saved last, so that the new stage and its rewards are stored together.
    game.save_game(false);
    game.changed.emit();
}

void QNAdventure::discover() {
    Game* game = game_context::game_of(*this);
    const QNPlayer* player = world_ != nullptr ? world_->player.get() : nullptr;
    if (game == nullptr || player == nullptr || game_context::connected(*game)) {
        return;
    }
    for (const NodeEntry& home : world_->home_points) {
        const std::string uid = engine::text_field(home.data, "uid");
        // A home already listed is skipped, which keeps the list free of duplicates and the
        // message from repeating every second while the player stays near.
        if (home.node == nullptr || uid.empty() || shelters_hold(game->state, uid) ||
            glm::distance(home.node->global_position(), player->global_position()) > SHELTER_REACH) {
            continue;
        }
        records::list_at(game->state, "shelters").push_back(uid);
        // Finding a shelter also moves the checkpoint to it, 9 units toward +z from the home's
        // origin. If several are found in one pass, the last one's checkpoint remains.
        checkpoint(home.node->global_position() + SHELTER_OFFSET);
        game->save_game(false);
        game->say(FOUND_SHELTER);
    }
}

// Needs world_ to be set; fast_travel makes sure of that by requiring a player first. Living
// creatures count only while hostile, and an empty reference fails the cast and is passed over.
bool QNAdventure::danger_near(const glm::vec3& at) const {
    for (const engine::NodeRef<engine::Node>& ref : world_->enemies) {
        const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
        if (creature != nullptr && creature->alive() && creature->aggro &&
            glm::distance(creature->global_position(), at) <= TRAVEL_DANGER) {
            return true;
        }
    }
    return false;
}

// Every refusal comes before the first change, so a false result leaves the player and the state
// as they were. Only some refusals tell the player why: an undiscovered shelter returns silently.
bool QNAdventure::fast_travel(const std::string& uid) {
    Game* game = game_context::game_of(*this);
    QNPlayer* player = world_ != nullptr ? world_->player.get() : nullptr;
    if (game == nullptr || player == nullptr) {
        return false;
    }
    if (game_context::connected(*game)) {
        game->say(TRAVEL_ONLINE);
        return false;
    }
    if (!shelters_hold(game->state, uid)) {
        return false;
    }
    if (danger_near(player->global_position())) {
        game->say(TRAVEL_FIGHT);
        return false;
    }
    // A shelter in the saved list need not have a home point in the loaded world, so the live node
    // is looked up and a miss is refused.
    const auto home = std::find_if(world_->home_points.begin(), world_->home_points.end(), [&uid](const NodeEntry& e) {
        return e.node != nullptr && engine::text_field(e.data, "uid") == uid;
    });
    if (home == world_->home_points.end()) {
        return false;
    }
    const glm::vec3 arrival = home->node->global_position() + ARRIVAL_OFFSET;
    player->set_global_position(arrival);
    // Clears the motion from before the jump, so that a run or fall does not carry on at the
    // shelter.
    player->velocity = glm::vec3(0.0f);
    // The larger value is kept, so a protection of 5 still running is not cut to 3, while 0 is
    // raised to 3.
    player->invulnerable = std::max(player->invulnerable, TRAVEL_IMMUNITY);
    checkpoint(arrival);
    QNMapFog::reveal(game->state, arrival);
    if (auto* ui = dynamic_cast<QNUI*>(game->ui.get())) {
        ui->clear_modal();
    }
    game->save_game(false);
    game->say(ARRIVED);
    return true;
}

void QNAdventure::_process(double delta) {
    const Game* game = game_context::game_of(*this);
    if (game == nullptr || !game->started || game->paused) {
        return;
    }
    clock_ += delta;
    if (clock_ >= TICK) {
        // Reset to zero instead of reduced by TICK, so time beyond the second is dropped: with
        // steps of 0.4 the third brings 1.2, runs discover once and starts again from 0. Time
        // spent paused is not counted.
        clock_ = 0.0;
        discover();
    }
}

// The id written here is what interact receives: role "healer" gives "role_healer", and "quest"
// gives "role_quest", which leads to talk_to_guide. If no talk entry is returned, the character
// stands there without this interaction.
void QNAdventure::role_npc(QNWorld& w, const std::string& role, const std::string& title, const glm::vec3& pos,
                           bool female) {
    LocalNpcRecord& row = QNDetail::local_npc(w, title, pos, "", female);
    QNDetail::npc_outfit(row, role == "scout" ? "leather" : "explorer", role == "scout");
    if (NodeEntry* entry = QNDetail::talk_entry(w, row)) {
        entry->data["type"] = "adventure";
        entry->data["id"] = ROLE_PREFIX + role;
        entry->data["text"] = "Vorbește: " + title;
    }
}

// The four outlying homes, each with its label, its role character and its scout.
void QNAdventure::landmarks(QNWorld& world) {
    for (size_t i = 0; i < OUTPOSTS.size(); ++i) {
        // Era 0 has caves and era 2 bunkers throughout; era 1 alternates, with castles at 0 and 2
        // and villas at 1 and 3.
        const std::string kind = era == 0 ? "cavehome" : era == 2 ? "bunkerhome" : i % 2 == 0 ? "castle" : "villa";
        const glm::vec3 at = grounded(OUTPOSTS[i]) + glm::vec3(0.0f, GROUND_LIFT, 0.0f);
        auto* home = world.zone->add_new<engine::Node3D>("Outpost_" + std::to_string(i));
        // Turns a world position into one relative to the zone by subtraction alone, which holds
        // only while the zone is neither rotated nor scaled.
        home->set_position(at - world.zone->global_position());
        QNFurnishing::make(home, kind);
        QNFurnishing::register_item(world, home, kind, "site4_" + std::to_string(era) + "_" + std::to_string(i));
        // The era is used as an index without a check; setup returns before this for any era
        // outside 0 to 2.
        QNVisual::label(home, HOME_LABELS[static_cast<size_t>(era)], {0.0f, 5.1f, 7.0f}, engine::Color::hex("f7d995"),
                        24);
        const Role& role = ROLES[i];
        // Grounded again at its own offset, since the terrain there may differ in height from that
        // under the home. The scout below is placed the same way.
        const glm::vec3 character = grounded(at + glm::vec3(-7.0f, 0.0f, 9.0f)) + glm::vec3(0.0f, GROUND_LIFT, 0.0f);
        role_npc(world, role.role, role.title, character, i % 2 == 0);
        const glm::vec3 scout = grounded(at + glm::vec3(6.0f, 0.0f, 9.0f)) + glm::vec3(0.0f, GROUND_LIFT, 0.0f);
        role_npc(world, "scout", SCOUT_TITLE, scout, i % 2 == 1);
    }
}

// attach comes first because era, grounded and the fighters depend on what it stores. Eras without
// an adventure, or a world without a zone, stop right after it.
void QNAdventure::setup(QNWorld& world, int loaded_era) {
    attach(world, loaded_era);
    if (era < 0 || era >= ADVENTURE_ERAS || world.zone == nullptr) {
        return;
    }
    landmarks(world);
    role_npc(world, "quest", GUIDE_TITLE, grounded(QNWorld::ADVENTURE_START) + glm::vec3(0.0f, GROUND_LIFT, 0.0f),
             true);
    const Game* game = game_context::game_of(*this);
    for (const Stage& stage : stages(era)) {
        auto* node = world.zone->add_new<engine::Node3D>(std::string("AdventureStage_") + stage.id);
        // Called before this stage's node is registered below, so on a first setup the position
        // comes from the table row and the terrain.
        node->set_position(object_position(stage) - world.zone->global_position());
        marker(node, stage, era);
        QNVisual::label(node, stage.title, {0.0f, 2.2f, 0.0f}, engine::Color::hex("ffdf9a"), 22);
        objective_nodes[stage.id] = engine::NodeRef<engine::Node3D>(node);
        world.interactables.push_back(
            {engine::NodeRef<engine::Node3D>(node), Variant{{"type", "adventure"},
                                                            {"id", std::string(QUEST_PREFIX) + stage.id},
                                                            {"text", std::string(stage.title) + " • ACȚIUNE"}}});
        // Brings back a fight that was started before the load. For one already won,
        // spawn_fighters finds each id in "dead" and adds nothing.
        const std::string flag = fight_id(era, stage);
        if (game != nullptr && stage.goal == Goal::Fight &&
            engine::bool_field(engine::field(game->state, "adventure"), flag)) {
            spawn_fighters(stage, flag);
        }
    }
}
