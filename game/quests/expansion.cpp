// QNExpansion — the era arena's waves, the time links, the companion, the fog, regrowth and home raids.
#include "game/quests/expansion.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <glm/geometric.hpp>

#include "engine/core/finite.h"
#include "engine/core/scene_tree.h"
#include "engine/scene3d/label_3d.h"
#include "game/core/eras.h"
#include "game/core/game.h"
#include "game/core/game_context.h"
#include "game/core/records.h"
#include "game/creatures/companion.h"
#include "game/creatures/creature.h"
#include "game/creatures/v28_companion.h"
#include "game/geometry/visual.h"
#include "game/items/v151_progress.h"
#include "game/player/player.h"
#include "game/quests/adventure.h"
#include "game/quests/map_fog.h"
#include "game/scenery/detail.h"
#include "game/ui/ui.h"
#include "game/world/furnishing.h"
#include "game/world/interactables.h"
#include "game/world/population_save.h"
#include "game/world/terrain.h"
#include "game/world/world.h"

using engine::Variant;

namespace {

// Rows are eras, columns are waves. next_wave indexes this table without a bounds check and relies
// on start_arena having turned away an era below 0 or above eras::FUTURE.
constexpr std::array<std::array<const char*, QNExpansion::WAVES>, 3> WAVE_KINDS{{
    {"raptor", "raider", "trex"},
    {"raider", "archer", "dragon"},
    {"drone", "soldier", "robot"},
}};
// Creatures per wave, the same in each era: era 0 meets two raptors, then three raiders, then one
// trex.
constexpr std::array<int, QNExpansion::WAVES> WAVE_SIZES{2, 3, 1};

constexpr const char* ARENA_BUSY = "Provocarea este deja în desfășurare.";
constexpr const char* ARENA_DONE = "Arena este câștigată. Poți continua explorarea.";
constexpr const char* ARENA_WON = "ARENA CÂȘTIGATĂ! +150 monede și 8 cristale.";
constexpr const char* ARENA_TEXT = "Arena: începe provocarea în 3 valuri";
constexpr const char* REWARD_TAKEN = "Recompensa a fost deja recuperată.";
constexpr const char* REWARD_TEXT = "Trecutul a schimbat viitorul. Recompensă recuperată.";
constexpr const char* LINK_ELSEWHERE = "Această acțiune se face în ";
constexpr const char* LINK_COST = "Nu ai încă materialele necesare.";
constexpr const char* LINK_MADE = "Legătură temporală creată. Explorează epocile următoare.";
constexpr const char* RAID_TEXT = "Adversarii se apropie de locuința ta. Apără intrarea!";
constexpr const char* BOARD_TEXT = "Misiuni între epoci";
constexpr const char* BRIDGE_REWARD_TEXT = "Pod restaurat: activează terminalul";
constexpr const char* CACHE_REWARD_TEXT = "Descoperă capsula timpului";

// World positions, like the station, board, terminal and capsule below. The code that places nodes
// subtracts the zone's position, because the nodes become the zone's children.
constexpr std::array<glm::vec3, 4> CAMPS{
    {{-59.0f, 0.0f, -53.0f}, {57.0f, 0.0f, -53.0f}, {-60.0f, 0.0f, 52.0f}, {58.0f, 0.0f, 53.0f}}};
constexpr std::array<const char*, 3> SETTLEMENT_HOMES{"cavehome", "lodge", "techhome"};
constexpr std::array<const char*, 3> SETTLEMENT_LABELS{"REFUGIUL DE PIATRĂ", "HANUL CĂLĂTORILOR", "AVANPOST MERIDIAN"};
constexpr std::array<const char*, 3> SETTLEMENT_OUTFITS{"explorer", "leather", "tech"};
constexpr const char* CAMP_LINE = "Tabăra are un adăpost și un atelier. Poți decora interiorul, adopta un companion și "
                                  "explora arena de la răsărit. Harta descoperă împrejurimile pe măsură ce mergi.";
constexpr const char* STATION_TEXT = "Adoptă / creează un companion";
constexpr glm::vec3 COMPANION_STATION{-26.0f, 0.0f, 27.0f};
// The gate and the checkpoint are offsets from ARENA_CENTER, not world positions: the gate stands
// at (53, 0, 14) and the checkpoint at (53, 1, 16).
constexpr glm::vec3 ARENA_GATE{0.0f, 0.0f, 11.0f};
constexpr glm::vec3 ARENA_CHECKPOINT{0.0f, 1.0f, 13.0f};
constexpr glm::vec3 BOARD{-45.0f, 0.0f, 4.0f};
constexpr glm::vec3 BRIDGE_TERMINAL{-31.0f, 0.0f, -34.0f};
constexpr glm::vec3 CAPSULE{-50.0f, 0.0f, 16.0f};
constexpr int64_t ARENA_COINS = 150;
constexpr int64_t ARENA_CRYSTAL = 8;
constexpr double ARENA_XP = 200.0;
constexpr double LINK_XP = 90.0;
constexpr double REWARD_XP = 150.0;
constexpr int GARDEN_NODES = 4;
// Ids that regrow_creatures must leave defeated. Wave ids built in next_wave start with "arena",
// so changing that format without this list would let arena creatures come back outside a
// challenge.
constexpr std::array<const char*, 4> NEVER_REGROW_PREFIXES{"arena", "event", "chain_fight", "ancient_quest"};
constexpr std::array<const char*, 5> NEVER_REGROW{"j_boss", "v_dragon", "f_robot", "f_guard", "tutorial_raptor"};

bool flag_in(const Variant& state, const char* record, const std::string& key) {
    return engine::bool_field(engine::field(state, record), key);
}
// Key of the won flag in the save's "quests" record, for example "arena_1" for era 1. start_arena
// reads it and arena_won writes it, so both must build it here.
std::string arena_key(int era) {
    return "arena_" + std::to_string(era);
}
// Falls back to the era's number as text when the game data has no name list or the list is too
// short for this era.
std::string era_name(const Game& game, int era) {
    const Variant& names = engine::field(game.data, "eras");
    return names.is_array() && era >= 0 && static_cast<size_t>(era) < names.size()
               ? engine::to_text(names[static_cast<size_t>(era)])
               : std::to_string(era);
}
bool regrows(const std::string& id) {
    for (const char* prefix : NEVER_REGROW_PREFIXES) {
        if (id.starts_with(prefix)) {
            return false;
        }
    }
    return !records::listed(NEVER_REGROW, id);
}
// Drops the height, so that raid measures its reach on the ground plane and a home on a slope
// isn't pushed out of range.
glm::vec3 flat(glm::vec3 v) {
    v.y = 0.0f;
    return v;
}

} // namespace

// On its own this leaves respawns_ false: the 2 s tick still regrows resources and runs raids, but
// regrow_creatures returns at once.
void QNExpansion::attach(QNWorld& world, int loaded_era) {
    world_ = &world;
    era = loaded_era;
    set_process(true);
}

void QNExpansion::setup(QNWorld& world, int loaded_era) {
    attach(world, loaded_era);
    // One flag decides two things: whether defeated creatures return in this era, and whether the
    // gate, camps and missions are built below. It also keeps era inside the three-entry tables
    // that settlements indexes.
    respawns_ = era >= 0 && era <= eras::FUTURE;
    if (respawns_ && world.zone != nullptr) {
        auto* gate = world.zone->add_new<engine::Node3D>("ArenaGate");
        // World position turned into one local to the zone by plain subtraction, which holds as
        // long as the zone is neither rotated nor scaled. The same conversion is used for each
        // node placed in this class.
        gate->set_position(ARENA_CENTER + ARENA_GATE - world.zone->global_position());
        QNVisual::mesh(gate, "torus", {0.0f, 2.0f, 0.0f}, {3.6f, 3.6f, 0.4f}, engine::Color::hex("64d8ed"), 1.0f);
        world.interactables.push_back(
            {engine::NodeRef<engine::Node3D>(gate), Variant{{"type", "arena"}, {"text", ARENA_TEXT}}});
        settlements();
        missions();
    }
    // From here on the work applies to every era. The doors come after settlements, so that homes
    // registered there are already in place when their saved state is applied.
    spawn_companion(world);
    restore_doors();
    if (world.player != nullptr) {
        reveal_map(world.player->global_position());
    }
}

// The four camps' homes with their labels and scouts, and the companion station.
void QNExpansion::settlements() {
    const size_t index = static_cast<size_t>(era);
    for (size_t i = 0; i < CAMPS.size(); ++i) {
        auto* home = world_->zone->add_new<engine::Node3D>("Settlement_" + std::to_string(i));
        home->set_position(CAMPS[i] - world_->zone->global_position());
        QNFurnishing::make(home, SETTLEMENT_HOMES[index]);
        // The last argument joins era and camp, as in "settlement_1_0", so the four homes of one
        // era and those of different eras never share an id.
        QNFurnishing::register_item(*world_, home, SETTLEMENT_HOMES[index],
                                    "settlement_" + std::to_string(era) + "_" + std::to_string(i));
        QNVisual::label(home, SETTLEMENT_LABELS[index], {0.0f, 4.7f, 4.4f}, engine::Color::hex("ffdd98"), 24);
        // The scout's place is the camp plus a fixed offset; for the first camp that gives (-64.5,
        // 0, -46).
        LocalNpcRecord& scout = QNDetail::local_npc(*world_, "Cercetaș " + std::to_string(i + 1),
                                                    CAMPS[i] + glm::vec3(-5.5f, 0.0f, 7.0f), CAMP_LINE, false);
        QNDetail::npc_outfit(scout, SETTLEMENT_OUTFITS[index]);
    }
    auto* station = world_->zone->add_new<engine::Node3D>("CompanionStation");
    station->set_position(COMPANION_STATION - world_->zone->global_position());
    QNFurnishing::make(station, "planter");
    QNVisual::label(station, "COMPANIONI", {0.0f, 2.4f, 0.0f}, engine::Color::hex("8fefbe"), 24);
    world_->interactables.push_back(
        {engine::NodeRef<engine::Node3D>(station), Variant{{"type", "pet_station"}, {"text", STATION_TEXT}}});
}

// The board, and what the links made in earlier eras left in this one.
void QNExpansion::missions() {
    const Game* game = game_context::game_of(*this);
    if (game == nullptr) {
        return;
    }
    // Builds a box at a world position and registers it for interaction. The "id" in the entry has
    // to be one that interact understands: "board", or a name ending in "_reward".
    const auto place = [this](const std::string& name, const glm::vec3& at, const Variant& entry) {
        auto* node = world_->zone->add_new<engine::Node3D>(name);
        node->set_position(at - world_->zone->global_position());
        QNVisual::box(node, {0.0f, 0.6f, 0.0f}, {1.6f, 1.2f, 0.8f}, engine::Color::hex("6f5a3e"));
        world_->interactables.push_back({engine::NodeRef<engine::Node3D>(node), entry});
    };
    place("TimeLinkBoard", BOARD, Variant{{"type", "mission"}, {"id", "board"}, {"text", BOARD_TEXT}});
    // These flags are written by complete_link. They are read once, while the era is being set up,
    // so a link shows its effect when a later era is next built and not at the moment it is made.
    const Variant& temporal = engine::field(game->state, "temporal");
    if (era == eras::FUTURE && engine::bool_field(temporal, "bridge")) {
        place("TemporalBridgeTerminal", BRIDGE_TERMINAL,
              Variant{{"type", "mission"}, {"id", "bridge_reward"}, {"text", BRIDGE_REWARD_TEXT}});
    }
    if (era > eras::PREHISTORIC && engine::bool_field(temporal, "seed")) {
        // Four herb nodes in a row, at x -46, -44, -42 and -40. Their ids don't name the era, so
        // each later era uses the same "time_garden_0" to "time_garden_3".
        for (int k = 0; k < GARDEN_NODES; ++k) {
            world_->resource("time_garden_" + std::to_string(k), "herb",
                             {-46.0f + 2.0f * static_cast<float>(k), 0.0f, 12.0f}, 5, 6);
        }
    }
    if (era == eras::FUTURE && engine::bool_field(temporal, "cache")) {
        place("TimeCapsule", CAPSULE,
              Variant{{"type", "mission"}, {"id", "cache_reward"}, {"text", CACHE_REWARD_TEXT}});
    }
}

void QNExpansion::interact(const std::string& id) {
    Game* game = game_context::game_of(*this);
    // Nothing here runs while the game is connected, so neither the journal nor a reward is
    // reached from this method in that state.
    if (game == nullptr || game_context::connected(*game)) {
        return;
    }
    if (id == "board") {
        if (auto* ui = dynamic_cast<QNUI*>(game->ui.get())) {
            ui->show_journal();
        }
        return;
    }
    if (!id.ends_with("_reward")) {
        return;
    }
    // The claimed flag is stored under the interactable's own id, so the bridge and cache rewards
    // are each paid once and independently, though their contents are equal.
    Variant& quests = records::object_at(game->state, "quests");
    if (engine::bool_field(quests, id)) {
        game->say(REWARD_TAKEN);
        return;
    }
    // The flag is set before the goods are handed out, and the save comes last, so the saved state
    // holds the claim and the goods together.
    quests[id] = true;
    game->add_item("crystal", 6);
    game->add_item("metal", 15);
    engine::add_clamped(game->state, "coins", 60, 0, records::MAX_COINS);
    game->award_xp(REWARD_XP);
    game->say(REWARD_TEXT);
    game->save_game(false);
}

void QNExpansion::start_arena() {
    Game* game = game_context::game_of(*this);
    if (game == nullptr || era < 0 || era > eras::FUTURE) {
        return;
    }
    // The running challenge is tested before the won flag. Without this test a second start would
    // reset the wave counter and drop the references to creatures still fighting.
    if (arena_active) {
        game->say(ARENA_BUSY);
        return;
    }
    if (flag_in(game->state, "quests", arena_key(era))) {
        game->say(ARENA_DONE);
        return;
    }
    // The checkpoint is optional: with no world, or no QNAdventure in its slot, the arena still
    // starts.
    if (auto* adventure = world_ != nullptr ? dynamic_cast<QNAdventure*>(world_->adventure.get()) : nullptr) {
        adventure->checkpoint(ARENA_CENTER + ARENA_CHECKPOINT);
    }
    arena_active = true;
    // Zero and not one, because next_wave counts up before it reads the counter.
    arena_wave = 0;
    next_wave(*game);
}

// Advances the counter and then either spawns that wave or ends the challenge: values 1 to 3
// spawn, and 4 goes to arena_won. It is called by start_arena for the first wave and by _process
// once wave_alive reports that nobody is left.
void QNExpansion::next_wave(Game& game) {
    ++arena_wave;
    if (arena_wave > WAVES) {
        arena_won(game);
        return;
    }
    // The previous wave's ids and references go first, since wave_alive must judge the new wave
    // alone.
    arena_ids.clear();
    arena_bodies_.clear();
    const size_t wave = static_cast<size_t>(arena_wave - 1);
    const char* kind = WAVE_KINDS[static_cast<size_t>(era)][wave];
    for (int k = 0; k < WAVE_SIZES[wave]; ++k) {
        char id[64];
        std::snprintf(id, sizeof id, "arena_%d_%d_%d", era, arena_wave, k);
        // The ids are the same on every attempt, such as "arena_0_2_1" for era 0, wave 2, second
        // creature. A death recorded in an earlier attempt is therefore cleared before the spawn.
        population_save::revive(game.state, id);
        // Places run along x in steps of 5: 48, 53 and 58, all at z -4. A wave of one therefore
        // stands at x 48, left of the centre.
        engine::Node3D* body =
            world_ != nullptr
                ? world_->spawn_creature(kind, id,
                                         ARENA_CENTER + glm::vec3(-5.0f + 5.0f * static_cast<float>(k), 0.2f, -7.0f))
                : nullptr;
        auto* creature = dynamic_cast<QNCreature*>(body);
        // Only bodies that are really QNCreature are tracked, so ids and references stay in step
        // with each other.
        if (creature == nullptr) {
            continue;
        }
        creature->aggro = true;
        creature->home = ARENA_CENTER;
        arena_ids.emplace_back(id);
        arena_bodies_.emplace_back(creature);
    }
    char text[64];
    std::snprintf(text, sizeof text, "ARENA • VALUL %d / 3", arena_wave);
    game.say(text);
}

void QNExpansion::arena_won(Game& game) {
    // Cleared first, so the tick stops asking for further waves; the quest flag below then stops
    // start_arena from running this era's arena again.
    arena_active = false;
    records::object_at(game.state, "quests")[arena_key(era)] = true;
    engine::add_clamped(game.state, "coins", ARENA_COINS, 0, records::MAX_COINS);
    game.add_item("crystal", ARENA_CRYSTAL);
    game.award_xp(ARENA_XP);
    game.save_game(false);
    game.say(ARENA_WON);
}

// A reference that no longer yields a creature counts as fallen, just like one that isn't alive,
// so a body already removed can't hold up the next wave.
bool QNExpansion::wave_alive() const {
    for (const auto& ref : arena_bodies_) {
        const auto* creature = dynamic_cast<const QNCreature*>(ref.get());
        if (creature != nullptr && creature->alive()) {
            return true;
        }
    }
    return false;
}

bool QNExpansion::complete_link(const std::string& key) {
    Game* game = game_context::game_of(*this);
    const auto link = std::find_if(LINKS.begin(), LINKS.end(), [&key](const Link& l) { return key == l.key; });
    if (game == nullptr || link == LINKS.end()) {
        return false;
    }
    // The checks run from wrong era to already made to cost. pay comes last because it is the step
    // that takes materials: a call refused earlier spends nothing.
    if (era != link->era) {
        game->say(LINK_ELSEWHERE + era_name(*game, link->era));
        return false;
    }
    if (flag_in(game->state, "temporal", key)) {
        return false;
    }
    // For "bridge" this asks for 20 wood and 15 stone, in era 1.
    if (!game->pay(Variant{{link->wants_a, link->a}, {link->wants_b, link->b}})) {
        game->say(LINK_COST);
        return false;
    }
    records::object_at(game->state, "temporal")[key] = true;
    game->award_xp(LINK_XP);
    game->save_game(false);
    game->say(LINK_MADE);
    return true;
}

void QNExpansion::reveal_map(const glm::vec3& pos) {
    if (Game* game = game_context::game_of(*this)) {
        QNMapFog::reveal(game->state, pos);
    }
}

void QNExpansion::restore_doors() {
    const Game* game = game_context::game_of(*this);
    if (game == nullptr || world_ == nullptr) {
        return;
    }
    const Variant& flags = engine::field(game->state, "flags");
    for (const NodeEntry& home : world_->home_points) {
        auto* entrance =
            home.node != nullptr ? dynamic_cast<engine::Node3D*>(home.node->find_child("HomeDoor", false)) : nullptr;
        auto* leaf =
            entrance != nullptr ? dynamic_cast<engine::Node3D*>(entrance->find_child("DoorLeaf", false)) : nullptr;
        // A home without the HomeDoor and DoorLeaf pair has nothing to turn and is passed over.
        if (leaf == nullptr) {
            continue;
        }
        const bool open = engine::bool_field(flags, engine::text_field(home.data, "uid") + "_door", true);
        leaf->set_rotation({0.0f, open ? QNFurnishing::OPEN_TURN : 0.0f, 0.0f});
        // The meta value records the same state as the leaf's rotation; the two must be changed
        // together.
        entrance->set_meta("door_open", open);
    }
}

// Refills resource nodes that are empty, whose regrowth is due and that lie at least 18 units from
// the player. A nearer node is simply tried again on a later tick.
void QNExpansion::regrow_resources() {
    Game* game = game_context::game_of(*this);
    const QNPlayer* player = world_ != nullptr ? world_->player.get() : nullptr;
    if (game == nullptr || player == nullptr) {
        return;
    }
    for (NodeEntry& entry : world_->interactables) {
        engine::Node3D* node = entry.node.get();
        const std::string id = engine::text_field(entry.data, "id");
        if (node == nullptr || engine::text_field(entry.data, "type") != "resource" ||
            engine::int_field(entry.data, "left") > 0 || !population_save::regen_due(game->state, id) ||
            glm::distance(node->global_position(), player->global_position()) < RESOURCE_CLEARANCE) {
            continue;
        }
        const int64_t capacity =
            engine::clamped_int(engine::field(entry.data, "capacity"), 0, records::MAX_ITEM_COUNT, DEFAULT_CAPACITY);
        // The refill is written to three places that must agree: the population record, the live
        // entry's "left" and the save's "depleted" count. Missing the last would leave the save
        // with the old amount.
        population_save::grow_back(game->state, id);
        entry.data["left"] = capacity;
        records::object_at(game->state, "depleted")[id] = capacity;
        node->set_scale(glm::vec3(1.0f));
        if (auto* label = dynamic_cast<engine::Label3D*>(node->find_child(interactables::RESOURCE_LABEL, false))) {
            label->show();
        }
    }
}

void QNExpansion::regrow_creatures() {
    Game* game = game_context::game_of(*this);
    const QNPlayer* player = world_ != nullptr ? world_->player.get() : nullptr;
    if (!respawns_ || game == nullptr || player == nullptr || !world_->spawn_registry.is_object()) {
        return;
    }
    // Spawning adds to the registry: take the candidates first.
    std::vector<std::pair<std::string, Variant>> due;
    for (const auto& [id, row] : world_->spawn_registry.items()) {
        const std::string kind = engine::text_field(row, "kind");
        // A row without a usable position becomes infinite and fails the finite test below,
        // instead of being spawned at the origin.
        const glm::vec3 at = engine::to_vec3(engine::field(row, "pos"), glm::vec3(INFINITY));
        if (kind.empty() || !engine::finite(at) || !regrows(id) || !population_save::dead(game->state, id) ||
            !population_save::regen_due(game->state, id) ||
            glm::distance(at, player->global_position()) <= CREATURE_CLEARANCE) {
            continue;
        }
        due.emplace_back(id, row);
    }
    for (const auto& [id, row] : due) {
        // The death record is cleared before the spawn, as in next_wave, so the save and the world
        // agree that the creature lives.
        population_save::revive(game->state, id);
        world_->spawn_creature(engine::text_field(row, "kind"), id,
                               engine::to_vec3(engine::field(row, "pos"), glm::vec3(0.0f)));
    }
}

// Sends two attackers at one home of the player, the first listed structure that is a home within
// 25 units, then returns, so a call never raids two homes.
void QNExpansion::raid() {
    Game* game = game_context::game_of(*this);
    const QNPlayer* player = world_ != nullptr ? world_->player.get() : nullptr;
    if (game == nullptr || player == nullptr) {
        return;
    }
    for (const StructureEntry& structure : world_->structures) {
        const engine::Node3D* node = structure.node.get();
        if (node == nullptr || !records::listed(QNFurnishing::HOMES, engine::text_field(structure.data, "id")) ||
            glm::distance(flat(node->global_position()), flat(player->global_position())) > RAID_REACH) {
            continue;
        }
        const std::string uid = engine::text_field(structure.data, "uid");
        Variant& raids = records::object_at(game->state, "raids");
        // Raids are counted per home in the save, so the limit of two outlasts a reload. The clamp
        // turns a missing or odd value into a usable count.
        const int64_t count = engine::clamped_int(engine::field(raids, uid), 0, MAX_RAIDS, 0);
        if (count >= MAX_RAIDS) {
            return;
        }
        raids[uid] = count + 1;
        // ANCIENT is tested by equality before the range check, so it gets its own attacker; of
        // the rest, eras up to MEDIEVAL send raiders and later ones soldiers.
        const char* kind = era == eras::ANCIENT ? "ancient_legionary" : era <= eras::MEDIEVAL ? "raider" : "soldier";
        // The world time in whole seconds goes into the ids, so a home's second raid doesn't reuse
        // the names of its first. At second 360 they end in "_360_0" and "_360_1".
        const long seconds = std::lround(std::floor(population_save::world_time(game->state)));
        for (int k = 0; k < 2; ++k) {
            const glm::vec3 offset{k == 0 ? -8.0f : 8.0f, 0.0f, 13.0f};
            glm::vec3 at = node->global_position() + offset;
            // The height copied from the home is replaced by the terrain's at the attacker's own
            // spot, which lies 8 units to the side and 13 along z.
            at.y = static_cast<float>(
                QNTerrain::surface_height(world_->get_tree()->service<QNTerrainState>(), at.x, at.z));
            char id[160];
            std::snprintf(id, sizeof id, "raid_%s_%ld_%d", uid.c_str(), seconds, k);
            if (auto* creature = dynamic_cast<QNCreature*>(world_->spawn_creature(kind, id, at))) {
                creature->aggro = true;
                creature->raid_target = uid;
            }
        }
        game->say(RAID_TEXT);
        return;
    }
}

void QNExpansion::_process(double delta) {
    const Game* game = game_context::game_of(*this);
    if (game == nullptr || !game->started || game->paused || world_ == nullptr) {
        return;
    }
    // Both clocks advance only while the game is started and not paused. The raid clock gathers
    // time each frame but is tested on the 2 s tick, so a raid is tried at the first tick after
    // 180 s.
    raid_clock_ += delta;
    frame_clock_ += delta;
    if (frame_clock_ < FRAME_SECONDS) {
        return;
    }
    frame_clock_ = 0.0;
    // Polling here means the next wave can follow up to about 2 s after the last creature falls.
    if (arena_active && !wave_alive()) {
        next_wave(*game_context::game_of(*this));
    }
    regrow_resources();
    regrow_creatures();
    if (raid_clock_ >= RAID_SECONDS) {
        // Reset before the attempt and whatever its outcome: when no home is in reach, the next
        // try is another 180 s away.
        raid_clock_ = 0.0;
        raid();
    }
}

void QNExpansion::spawn_companion(QNWorld& world) {
    if (engine::Node3D* old = world.companion.get()) {
        old->queue_free();
    }
    // The slot is emptied before the early returns, so it never keeps pointing at a body queued
    // for removal.
    world.companion.reset();
    const Game* game = game_context::game_of(world);
    engine::Node3D* zone = world.zone.get();
    const QNPlayer* player = world.player.get();
    if (game == nullptr || zone == nullptr || player == nullptr) {
        return;
    }
    const std::string kind = engine::text_field(game->state, "companion");
    // Everything the setup reads is set before the companion enters the zone.
    std::unique_ptr<QNCompanionBody> made;
    if (kind == QNV28Companion::KIND) {
        made = std::make_unique<QNV28Companion>();
    } else if (QNV151Progress::is_pet(kind)) {
        made = std::make_unique<QNCompanion>();
    } else {
        return;
    }
    made->kind = kind;
    made->set_position(player->global_position() + COMPANION_OFFSET - zone->global_position());
    // Ownership moves to the zone, so the pointer that add_child returns is the one to keep. The
    // cast holds because the node handed over was a QNCompanionBody.
    auto* body = static_cast<QNCompanionBody*>(zone->add_child(std::move(made)));
    world.companion.reset(body);
}
