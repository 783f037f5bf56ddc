// The era's adventure on the solo state: the guide, the stage objects and their refusals, paying, reaching and
// fighting through the three stages with their pay, a fight resumed after a reload, the checkpoint's floor,
// shelter discovery in every era and fast travel with its refusals.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/variant.h"
#include "game/core/records.h"
#include "game/creatures/creature.h"
#include "game/player/player.h"
#include "game/quests/adventure.h"
#include "game/ui/ui.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Drives the era's adventure through its public calls and checks the outcome in the shared game
// state and in the last notice shown. The fixture hangs a UI under the tree root and gives the
// state an empty adventure record, and build() then places an adventure in the zone for one era.
// From there a test typically writes a stage into the state, moves the player, calls interact()
// and reads back stage, pay, checkpoint or spawned fighters. Progress lives in game->state, so
// whatever setup() has to find there must be written before build() runs.
class AdventureTest : public testing_env::PlayingWorldTest {
protected:
    QNUI* ui = nullptr;

    void SetUp() override {
        // Stops here if the base setup failed, because the next lines already dereference the tree
        // and the game.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        ui = tree.root()->add_new<QNUI>();
        game->ui.reset(ui);
        game->state["adventure"] = Variant::object();
    }
    // The era goes into the state before the adventure is created, so state and argument agree. A
    // full build runs setup(), which the stage objects and role characters need; with full false
    // it is merely attached, which is enough for checkpoints, shelters and travel.
    QNAdventure* build(int era, bool full = true) {
        game->state["era"] = era;
        auto* adventure = world->zone->add_new<QNAdventure>();
        world->adventure.reset(adventure);
        if (full) {
            adventure->setup(*world, era);
        } else {
            adventure->attach(*world, era);
        }
        return adventure;
    }
    // Jumps straight to a stage by writing its state key, so era 1 at stage 3 becomes chain_1 = 3.
    // Stage 0 is before the guide, 1 to 3 are the objectives and 4 is a finished era.
    void at_stage(int era, int64_t stage) { game->state["adventure"]["chain_" + std::to_string(era)] = stage; }
    int64_t stage(const QNAdventure& a) const { return a.quest_stage(); }
    float ground(float x, float z) {
        return static_cast<float>(QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z));
    }
    void stand_at(const glm::vec3& p) { world->player->set_global_position(p); }
    // Puts the player one metre along x from the objective and at its height, which is within
    // reach both across and in level. The id must have a node in objective_nodes, so the adventure
    // has to be fully built first.
    void stand_by(const QNAdventure& a, const std::string& id) {
        stand_at(a.objective_nodes.at(id)->global_position() + glm::vec3(1.0f, 0.0f, 0.0f));
    }
    bool tracked() const { return engine::bool_field(engine::field(game->state, "adventure"), "tracked"); }
    int64_t coins() const { return engine::int_field(game->state, "coins"); }
    int64_t held(const std::string& item) const { return records::held(game->state, item); }
    // Marks a fighter as defeated by adding its id to the state's dead list. No creature is
    // touched, because the fight is judged from this list.
    void kill(const std::string& id) { records::list_at(game->state, "dead").push_back(id); }
    // The infinite fallback makes an era without a checkpoint fail the comparisons, where a zero
    // could pass for a real coordinate.
    glm::vec3 checkpoint(int era) const {
        return engine::to_vec3(engine::field(engine::field(game->state, "checkpoints"), std::to_string(era)),
                               glm::vec3(INFINITY));
    }
};

TEST_F(AdventureTest, AStageObjectRefusesOutOfTurnOrOutOfReachAndChangesNothing) {
    struct Case {
        const char* name;
        int64_t stage;
        const char* object;
        bool near;
        std::string said;
    };
    // The first three rows stand beside the object, so the stage alone causes the refusal. The
    // last one has the right stage and differs in distance, so reach alone causes it.
    const std::vector<Case> cases = {
        {"before the guide", 0, "spring", true, "Vorbește mai întâi cu Lyra, în nord-vest (-132, -101)."},
        {"after the era", 4, "nest", true, "Ai încheiat misiunea acestei epoci."},
        {"the second stage during the first", 1, "rescue", true, "Obiectivul curent: Izvorul ascuns"},
        {"the current stage from afar", 1, "spring", false, "Apropie-te de obiectiv, la nivelul său."},
    };
    QNAdventure* adventure = build(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        at_stage(0, c.stage);
        // Taken after at_stage(), which itself writes to the state; from here on a refused action
        // must leave every field as it was.
        const Variant before = game->state;
        if (c.near) {
            stand_by(*adventure, c.object);
        } else {
            // Six metres is out of reach, against the single metre used by stand_by().
            stand_at(adventure->objective_nodes.at(c.object)->global_position() + glm::vec3(6.0f, 0.0f, 0.0f));
        }
        adventure->interact(std::string("quest_") + c.object);
        EXPECT_EQ(last_notice(), c.said);
        EXPECT_EQ(game->state, before);
    }
}

TEST_F(AdventureTest, TheGuideStartsTheAdventureAndAfterItStopsTrackingIt) {
    QNAdventure* adventure = build(0);
    // Two metres east of the guide's spot at (-132, -101) and one metre above the terrain.
    stand_at({-130.0f, ground(-130.0f, -101.0f) + 1.0f, -101.0f});
    adventure->interact("role_quest");
    EXPECT_EQ(stage(*adventure), 1);
    EXPECT_TRUE(tracked());
    // The checkpoint takes the player's own x of -130, not the guide's -132.
    EXPECT_EQ(checkpoint(0).x, -130.0f);
    // rfind with position 0 succeeds only at the very start, so this is a prefix test, and
    // whatever the dialogue adds after the place is left free.
    EXPECT_EQ(
        ui->dialogue_text.rfind("Etapa 1 / 3 • Izvorul ascuns\nCulege esența de lângă cascadă.\nLoc: (-122, 26).", 0),
        0u)
        << ui->dialogue_text;
    EXPECT_EQ(adventure->stage_text(), "Culege esența de lângă cascadă.");
    // Skips the three stages; the tracking switched on by the first talk is still set, so the next
    // talk has something to clear.
    at_stage(0, QNAdventure::DONE);
    adventure->interact("role_quest");
    EXPECT_FALSE(tracked());
    EXPECT_EQ(stage(*adventure), QNAdventure::DONE);
    EXPECT_EQ(ui->dialogue_text.rfind("Misiunea epocii este încheiată.", 0), 0u) << ui->dialogue_text;
    // With the era finished and tracking off, the stage text falls back to the hint to find the
    // guide.
    EXPECT_EQ(adventure->stage_text(), QNAdventure::FIND_GUIDE);
}

TEST_F(AdventureTest, ReachingTheSpringPaysAndNamesTheNextStage) {
    QNAdventure* adventure = build(0);
    at_stage(0, 1);
    // Coins are set to a known sum, while crystals and experience are read first and compared as
    // differences, so the starting inventory does not matter.
    game->state["coins"] = 10;
    const int64_t crystal = held("crystal");
    // Experience and level are compared as a pair, so an award counts whichever of the two numbers
    // it shows up in.
    const Variant progress = Variant::array({game->state["xp"], game->state["level"]});
    stand_by(*adventure, "spring");
    adventure->interact("quest_spring");
    EXPECT_EQ(stage(*adventure), 2);
    EXPECT_EQ(coins(), 10 + 45);
    EXPECT_EQ(held("crystal"), crystal + 3);
    EXPECT_NE(Variant::array({game->state["xp"], game->state["level"]}), progress) << "experience was awarded";
    EXPECT_EQ(last_notice(), "Obiectiv îndeplinit! Învinge cei doi paznici și eliberează cercetașul.");
}

TEST_F(AdventureTest, TheRoadIsPaidInWoodAndStoneAndSetsTheBridgeLink) {
    QNAdventure* adventure = build(1);
    at_stage(1, 1);
    game->state["coins"] = 0;
    stand_by(*adventure, "bridge");
    game->state["inventory"]["wood"] = 20;
    // One stone short of the price of 20 wood and 10 stone. The wood alone would be enough, so
    // finding all 20 afterwards shows that both amounts are checked before either is taken.
    game->state["inventory"]["stone"] = 9;
    adventure->interact("quest_bridge");
    EXPECT_EQ(last_notice(), "Ai nevoie de 20 lemn și 10 piatră.");
    EXPECT_EQ(stage(*adventure), 1);
    EXPECT_EQ(held("wood"), 20);
    // Exactly the price, which must be accepted and leave zero of both.
    game->state["inventory"]["stone"] = 10;
    adventure->interact("quest_bridge");
    EXPECT_EQ(stage(*adventure), 2);
    EXPECT_EQ(held("wood"), 0);
    EXPECT_EQ(held("stone"), 0);
    EXPECT_TRUE(engine::bool_field(engine::field(game->state, "temporal"), "bridge"));
    // 65 coins: the 45 that the first stage pays in era 0, plus 20 more here in era 1.
    EXPECT_EQ(coins(), 45 + 20);
}

TEST_F(AdventureTest, AFightStartsOnceAndCompletesWhenItsFightersAreDown) {
    QNAdventure* adventure = build(0);
    at_stage(0, 2);
    stand_by(*adventure, "rescue");
    // Remembered before the fight starts, because the checkpoint is expected six metres further
    // along z from where the player stood.
    const glm::vec3 stood = world->player->global_position();
    adventure->interact("quest_rescue");
    EXPECT_EQ(last_notice(), "Învinge adversarii și revino la obiectiv.");
    EXPECT_TRUE(engine::bool_field(engine::field(game->state, "adventure"), "chain_fight_0_rescue"));
    EXPECT_EQ(checkpoint(0).z, stood.z + 6.0f);
    // Fighter ids are the fight's key plus an index, so chain_fight_0_rescue gives the fighters _0
    // and _1. The dead list and the spawn registry both use these ids.
    for (const char* id : {"chain_fight_0_rescue_0", "chain_fight_0_rescue_1"}) {
        EXPECT_EQ(engine::text_field(engine::field(world->spawn_registry, id), "kind"), "wolf") << id;
    }
    // With one of the two down, the object must still refuse and the stage stay at 2; the fight's
    // flag is already set, so this talk checks the fighters instead of opening the fight again.
    kill("chain_fight_0_rescue_0");
    adventure->interact("quest_rescue");
    EXPECT_EQ(last_notice(), "Mai sunt adversari de învins.");
    EXPECT_EQ(stage(*adventure), 2);
    kill("chain_fight_0_rescue_1");
    adventure->interact("quest_rescue");
    EXPECT_EQ(stage(*adventure), 3);
}

TEST_F(AdventureTest, AReloadMidFightSpawnsOnlyTheFightersNotYetDefeated) {
    // Everything up to build() plays the part of a loaded save. The stage, the started fight and
    // the defeated fighter must be in place first, because setup() is what brings the remaining
    // fighters back.
    at_stage(2, 1);
    game->state["adventure"]["chain_fight_2_relay_a"] = true;
    kill("chain_fight_2_relay_a_0");
    build(2);
    EXPECT_FALSE(world->spawn_registry.contains("chain_fight_2_relay_a_0"));
    EXPECT_EQ(engine::text_field(engine::field(world->spawn_registry, "chain_fight_2_relay_a_1"), "kind"), "soldier");
    // The second relay has no started flag, so none of its fighters may appear, even though it
    // belongs to the same era.
    EXPECT_FALSE(world->spawn_registry.contains("chain_fight_2_relay_b_0")) << "a fight not started";
}

TEST_F(AdventureTest, TheCodexIsTakenOnlyOnTheCastlesTopLevelAndEndsTheEra) {
    QNAdventure* adventure = build(1);
    at_stage(1, 3);
    // Set by hand, so that finding it false at the end proves that finishing the era cleared it.
    game->state["adventure"]["tracked"] = true;
    game->state["coins"] = 0;
    const int64_t points = engine::int_field(game->state, "points");
    // On the terrain under the codex. The later spot has the same z and is half a metre away in x,
    // so height is what separates the refusal from the success.
    stand_at({-132.0f, ground(-132.0f, 114.0f), 114.0f});
    adventure->interact("quest_codex");
    EXPECT_EQ(last_notice(), "Apropie-te de obiectiv, la nivelul său.");
    EXPECT_EQ(stage(*adventure), 3);
    stand_at({-132.5f, 10.65f, 114.0f});
    adventure->interact("quest_codex");
    EXPECT_EQ(stage(*adventure), QNAdventure::DONE);
    EXPECT_FALSE(tracked());
    EXPECT_EQ(engine::int_field(game->state, "points"), points + 1);
    // 215 coins: 45 and 20 as for the road in this era, plus 150 for completing the adventure.
    EXPECT_EQ(coins(), 45 + 20 + 150);
    EXPECT_EQ(last_notice(),
              "MISIUNE ÎNCHEIATĂ! +1 aptitudine, +150 monede. Următoarea epocă păstrează urmele aventurii.");
}

TEST_F(AdventureTest, ACheckpointIsNeverBelowTheGround) {
    QNAdventure* adventure = build(4, false);
    // The lowest height a checkpoint may have at this point: the terrain plus the fixed lift.
    const float floor = ground(10.0f, 12.0f) + QNAdventure::CHECKPOINT_LIFT;
    struct Case {
        float y;
        float expected;
    };
    // Five metres under the floor is raised to the floor, while three metres above it is kept as
    // given, so the floor is a minimum and not a snap to the ground. The x coordinate passes
    // through unchanged.
    for (const Case c : {Case{floor - 5.0f, floor}, Case{floor + 3.0f, floor + 3.0f}}) {
        adventure->checkpoint({10.0f, c.y, 12.0f});
        EXPECT_FLOAT_EQ(checkpoint(4).y, c.expected);
        EXPECT_EQ(checkpoint(4).x, 10.0f);
    }
}

// Adds one hand-placed home, h4 at (40, 40), to an adventure that is attached in era 4 without its
// full setup. Discovery and travel both find homes through world->home_points, and the uid stored
// there is the name the state keeps under shelters.
class AdventureTravelTest : public AdventureTest {
protected:
    engine::Node3D* home = nullptr;
    QNAdventure* adventure = nullptr;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(AdventureTest::SetUp());
        adventure = build(4, false);
        home = world->zone->add_new<engine::Node3D>("Home");
        home->set_global_position({40.0f, ground(40.0f, 40.0f), 40.0f});
        world->home_points.push_back({engine::NodeRef<engine::Node3D>(home), Variant{{"id", "lodge"}, {"uid", "h4"}}});
    }
};

TEST_F(AdventureTravelTest, AHomeWithinElevenMetresIsDiscoveredOnceInAnyEra) {
    struct Case {
        float distance;
        bool found;
    };
    // The rows share one state and their order matters: 11.5 m finds nothing, 10.5 m records the
    // shelter, and 2 m meets a home already recorded, so the list stays at one entry.
    for (const Case c : {Case{11.5f, false}, Case{10.5f, true}, Case{2.0f, true}}) {
        SCOPED_TRACE(c.distance);
        notices.clear();
        stand_at(home->global_position() + glm::vec3(c.distance, 0.0f, 0.0f));
        adventure->discover();
        EXPECT_EQ(engine::field(game->state, "shelters").size(), c.found ? 1u : 0u);
        // The distance condition singles out the 10.5 m row as the fresh discovery; the 2 m row is
        // found as well but must stay silent. Clearing the notices on each pass is what makes the
        // empty text meaningful.
        EXPECT_EQ(last_notice(),
                  c.found && c.distance > 3.0f ? "Adăpost descoperit: deplasare rapidă disponibilă în HARTĂ." : "");
    }
    // The player's z equals the home's in every row, so the nine metres show that the checkpoint
    // is set from the home and not from the player.
    EXPECT_FLOAT_EQ(checkpoint(4).z, home->global_position().z + 9.0f);
}

TEST_F(AdventureTravelTest, TheFrameLooksForSheltersOnceASecondOfPlay) {
    stand_at(home->global_position() + glm::vec3(3.0f, 0.0f, 0.0f));
    // 0.6 s is short of the first second; the following 0.5 s brings the total to 1.1 s and
    // triggers the search.
    tree.step(0.6);
    EXPECT_TRUE(engine::field(game->state, "shelters").empty()) << "before the first second";
    tree.step(0.5);
    EXPECT_EQ(engine::field(game->state, "shelters").size(), 1u);
}

TEST_F(AdventureTravelTest, TravelIsRefusedNearAFightAndOtherwiseArrivesAtTheShelter) {
    const glm::vec3 start{-40.0f, ground(-40.0f, -40.0f) + 1.0f, -40.0f};
    stand_at(start);
    EXPECT_FALSE(adventure->fast_travel("h4")) << "not discovered";
    EXPECT_EQ(last_notice(), "");
    // Both ids count as discovered, but only h4 has a home in this world, so the other must fail
    // at the lookup.
    game->state["shelters"] = Variant::array({"h4", "elsewhere"});
    EXPECT_FALSE(adventure->fast_travel("elsewhere")) << "no such home in this era";
    engine::Node3D* body = world->spawn_creature("wolf", "near_wolf", start + glm::vec3(13.0f, 0.0f, 0.0f));
    auto* wolf = dynamic_cast<QNCreature*>(body);
    ASSERT_NE(wolf, nullptr);
    // Set directly, so the refusal does not depend on the wolf noticing the player by itself.
    wolf->aggro = true;
    EXPECT_FALSE(adventure->fast_travel("h4"));
    EXPECT_EQ(last_notice(), "Îndepărtează-te de luptă înainte de călătorie.");
    EXPECT_EQ(world->player->global_position(), start);
    // The wolf stays aggressive and is just moved from 13 m to 15 m, so distance alone lifts the
    // refusal.
    wolf->set_global_position(start + glm::vec3(15.0f, 0.0f, 0.0f));
    EXPECT_TRUE(adventure->fast_travel("h4"));
    // Arrival is nine metres along z from the home and half a metre up, so the home at z = 40
    // gives z = 49.
    const glm::vec3 arrival = home->global_position() + glm::vec3(0.0f, 0.5f, 9.0f);
    EXPECT_EQ(world->player->global_position(), arrival);
    EXPECT_GE(world->player->invulnerable, 3.0f);
    EXPECT_EQ(checkpoint(4).z, arrival.z);
    EXPECT_EQ(last_notice(), "Ai ajuns la adăpost.");
    // Map cells are 8 m squares counted from (-340, -328), 85 to a row. Arriving at x = 40, z = 49
    // gives column floor(380 / 8) = 47 and row floor(377 / 8) = 47, so cell 47 * 85 + 47 = 4042.
    const int cell = static_cast<int>(std::floor((arrival.z + 328.0f) / 8.0f)) * 85 +
                     static_cast<int>(std::floor((arrival.x + 340.0f) / 8.0f));
    EXPECT_TRUE(records::holds_number(engine::field(engine::field(game->state, "explored"), "4"), cell));
}

TEST_F(AdventureTest, TheRoleCharactersAnswerAndTheGuideStandsInTheWorld) {
    build(0);
    // Returns a pointer into world->interactables, or null when no adventure entry has that id.
    // The pointer holds only while the list does not grow, so it is used at once.
    const auto entry = [this](const std::string& id) -> const NodeEntry* {
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == "adventure" && engine::text_field(e.data, "id") == id) {
                return &e;
            }
        }
        return nullptr;
    };
    const NodeEntry* lyra = entry("role_quest");
    ASSERT_NE(lyra, nullptr);
    EXPECT_EQ(engine::text_field(lyra->data, "text"), "Vorbește: LYRA • Ghidul epocilor");
    ASSERT_NE(entry("quest_nest"), nullptr);
    EXPECT_EQ(engine::text_field(entry("quest_nest")->data, "text"), "Cuibul de chihlimbar • ACȚIUNE");
    // Low health and a running poison timer give the healer two separate things to undo.
    game->state["hp"] = 1.0;
    world->player->poison_timer = 4.0f;
    auto* adventure = dynamic_cast<QNAdventure*>(world->adventure.get());
    adventure->interact("role_healer");
    EXPECT_DOUBLE_EQ(engine::to_float(game->state["hp"]), game->max_hp());
    EXPECT_EQ(world->player->poison_timer, 0.0f);
    for (const char* role : {"role_healer", "role_merchant", "role_builder", "role_scholar"}) {
        EXPECT_NE(entry(role), nullptr) << role;
    }
    std::vector<std::string> homes;
    for (const NodeEntry& home : world->home_points) {
        homes.push_back(engine::text_field(home.data, "uid"));
    }
    // Compares the whole list, so a missing, extra or reordered home fails. These uids are also
    // what discovered shelters are stored under, so changing them would lose track of saved ones.
    EXPECT_EQ(homes, (std::vector<std::string>{"site4_0_0", "site4_0_1", "site4_0_2", "site4_0_3"}));
    adventure->interact("role_scout");
    EXPECT_EQ(ui->dialogue_text.rfind("Coasta închide lumea spre sud.", 0), 0u) << ui->dialogue_text;
}

} // namespace
