// The temple spells on a small site (a floor, the player holding the staff facing -z, creatures held still): the
// refusals that spend nothing, each spell's price and effect, the aegis ending before its cooldown, the guardians
// replaced and never more than two, the seal at the altar of Isis, and the respawn's clear.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/scene3d/mesh_instance_3d.h"
#include "game/arena/v10_arena_standin.h"
#include "game/creatures/bronze_guardian.h"
#include "game/creatures/creature.h"
#include "game/creatures/magic.h"
#include "game/creatures/temple_magic.h"
#include "game/districts/temples_standin.h"
#include "tests/game_player/player_fixture.h"

namespace {

using engine::Variant;

class TempleMagicTest : public testing_env::PlayerTest {
protected:
    int creatures = 0;

    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayerTest::SetUp());
        ready();
    }

    void TearDown() override {
        QNTemples::calls.clear();
        QNTemples::reveal_result = true;
    }

    // Every temple spell learned, full mana, the staff held, facing -z.
    void ready(glm::vec3 at = {0.0f, 0.0f, 0.0f}) {
        game->state["temple_spells"] = Variant::array({"aegis", "bronze", "ra"});
        game->state["mana"] = 100.0;
        game->state["hp"] = 100.0;
        game->state["weapon"] = "staff";
        stand(at);
        player->yaw = 0.0f;
        player->pitch = 0.0f;
        steps(2);
    }

    QNMagic& magic() const { return *player->magic.get(); }
    double mana() const { return engine::float_field(game->state, "mana"); }
    // Ready for the next cast at once.
    void rested() {
        magic().cooldowns.clear();
        player->attack_timer = 0.0f;
    }

    // A creature of the key at the point, held still so that only the spells change it.
    QNCreature* creature(const std::string& key, glm::vec3 at) {
        auto* c = dynamic_cast<QNCreature*>(
            world->spawn_creature(key, "temple_" + key + "_" + std::to_string(creatures++), at, -1, true));
        EXPECT_NE(c, nullptr) << key;
        if (c != nullptr) {
            c->set_physics_process(false);
        }
        steps(1);
        return c;
    }

    std::vector<QNBronzeGuardian*> guardians() const {
        std::vector<QNBronzeGuardian*> out;
        for (const auto& child : zone->get_children()) {
            if (auto* g = dynamic_cast<QNBronzeGuardian*>(child.get()); g != nullptr && !g->is_queued_for_deletion()) {
                out.push_back(g);
            }
        }
        return out;
    }
};

// What refuses a cast before any cost, and which of the refusals say why.
TEST_F(TempleMagicTest, RefusalsSpendNothingAndOnlySomeSayWhy) {
    struct Case {
        const char* name;
        std::string id;
        std::function<void()> arrange;
        std::string notice;
    };
    const std::vector<Case> cases = {
        {"online", "aegis", [this] { go_online(); }, QNTempleMagic::SOLO_TEXT},
        {"arena match", "bronze", [this] { tree.find<V10Arena>()->local_active = true; }, QNTempleMagic::SOLO_TEXT},
        {"unlearned", "aegis", [this] { game->state["temple_spells"] = Variant::array({"ra"}); },
         QNTempleMagic::LEARN_TEXT},
        {"cooling", "aegis", [this] { magic().cooldowns["aegis"] = 0.5; }, ""},
        {"running cast", "bronze", [this] { player->attack_timer = 0.3f; }, ""},
        {"too little mana", "bronze", [this] { game->state["mana"] = 26.0; }, ""},
        {"no target", "ra", [] {}, QNTempleMagic::AIM_TEXT},
        {"behind beyond 3.3 m", "ra",
         [this] {
             creature("raptor", {0.0f, 0.0f, 6.0f});
         },
         QNTempleMagic::AIM_TEXT},
        {"beyond 20 m", "ra",
         [this] {
             creature("raptor", {0.0f, 0.0f, -24.0f});
         },
         QNTempleMagic::AIM_TEXT},
    };
    for (const Case& c : cases) {
        ready();
        rested();
        c.arrange();
        notices.clear();
        const double before = mana();
        EXPECT_FALSE(magic().cast(c.id)) << c.name;
        EXPECT_EQ(mana(), before) << c.name;
        EXPECT_EQ(magic().aegis_time, 0.0) << c.name;
        EXPECT_TRUE(guardians().empty()) << c.name;
        EXPECT_EQ(notices.empty() ? "" : notices.back(), c.notice) << c.name;
        tree.find<V10Arena>()->local_active = false;
        tree.find<V7Network>()->close();
    }
}

// Each spell pays its cost, starts its cooldown and the cast animation, and takes its effect.
TEST_F(TempleMagicTest, EachSpellPaysStartsItsCooldownAndTakesEffect) {
    QNCreature* ahead = creature("raptor", {0.0f, 0.0f, -8.0f});
    struct Case {
        std::string id;
        double cost, cooldown;
        std::function<bool()> took;
    };
    const std::vector<Case> cases = {
        {"aegis", 20.0, 12.0, [this] { return magic().aegis_time == 4.0 && magic().shield_mesh.get()->is_visible(); }},
        {"bronze", 27.0, 20.0, [this] { return guardians().size() == 2; }},
        {"ra", 21.0, 9.0,
         [ahead] {
             return ahead->has_meta("ra_time") && engine::to_float(ahead->get_meta("ra_time")) == 6.0 &&
                    engine::to_float(ahead->get_meta("ra_power")) == 45.0;
         }},
    };
    for (const Case& c : cases) {
        game->state["mana"] = 100.0;
        rested();
        ASSERT_TRUE(magic().cast(c.id)) << c.id;
        EXPECT_DOUBLE_EQ(mana(), 100.0 - c.cost) << c.id;
        EXPECT_EQ(magic().cooldowns[c.id], c.cooldown) << c.id;
        EXPECT_EQ(player->attack_timer, QNMagic::CAST_SECONDS) << c.id;
        EXPECT_TRUE(c.took()) << c.id;
    }
}

// The aegis ends after 4 s although its cooldown runs 12 s; the respawn's clear ends it and the guardians at once.
TEST_F(TempleMagicTest, TheAegisEndsBeforeItsCooldownAndTheRespawnClearsEverything) {
    ASSERT_TRUE(magic().cast("aegis"));
    steps(static_cast<int>(4.1 / STEP));
    EXPECT_EQ(magic().aegis_time, 0.0);
    EXPECT_GT(magic().cooldowns["aegis"], 7.0);
    EXPECT_FALSE(magic().cast("aegis")) << "still cooling";

    rested();
    game->state["mana"] = 100.0;
    ASSERT_TRUE(magic().cast("aegis"));
    rested();
    ASSERT_TRUE(magic().cast("bronze"));
    ASSERT_EQ(guardians().size(), 2u);
    magic().clear_effects();
    EXPECT_EQ(magic().aegis_time, 0.0);
    EXPECT_TRUE(magic().guardians.empty());
    EXPECT_TRUE(guardians().empty()) << "freed, not only forgotten";
}

// A second cast frees the first pair: never more than two, one on each side of the caster.
TEST_F(TempleMagicTest, CastingTheGuardiansAgainReplacesThePair) {
    ASSERT_TRUE(magic().cast("bronze"));
    steps(10);
    rested();
    ASSERT_TRUE(magic().cast("bronze"));
    const std::vector<QNBronzeGuardian*> pair = guardians();
    ASSERT_EQ(pair.size(), 2u);
    EXPECT_EQ(magic().guardians.size(), 2u);
    for (const QNBronzeGuardian* g : pair) {
        EXPECT_EQ(g->life, QNBronzeGuardian::LIFE) << "a new pair";
        EXPECT_NEAR(g->global_position().x, 1.6f * static_cast<float>(g->side), 1e-4f);
        EXPECT_NEAR(g->global_position().z, player->global_position().z + 0.8f, 1e-4f);
    }
    EXPECT_NE(pair[0]->side, pair[1]->side);
}

// At the altar of Isis in the Ancient era the seal needs no target and asks the temples for the relic; a repeat
// still costs mana and starts the cooldown.
TEST_F(TempleMagicTest, AtTheAltarOfIsisTheSealRevealsTheRelicWithoutATarget) {
    const glm::vec3 temple = QNTemples::SITES.back();
    const glm::vec3 altar(temple.x, 0.0f, temple.z - QNTempleMagic::ALTAR_NORTH);
    add_box({20.0f, 1.0f, 20.0f}, altar + glm::vec3(0.0f, -0.5f, 0.0f));
    const struct {
        int era;
        glm::vec3 offset;
        bool reveals;
    } cases[] = {{3, {0.0f, 0.0f, 0.0f}, true},
                 {3, {4.5f, 0.0f, 0.0f}, true},
                 {3, {0.0f, 0.0f, 5.5f}, false},
                 {2, {0.0f, 0.0f, 0.0f}, false}};
    for (const auto& c : cases) {
        game->state["era"] = c.era;
        ready(altar + c.offset);
        QNTemples::calls.clear();
        rested();
        EXPECT_EQ(magic().cast("ra"), c.reveals) << c.era << " " << c.offset.x << " " << c.offset.z;
        EXPECT_EQ(QNTemples::calls, c.reveals ? std::vector<std::string>{"reveal_ra"} : std::vector<std::string>{});
    }
    game->state["era"] = 3;
    ready(altar);
    QNTemples::reveal_result = false;
    ASSERT_TRUE(magic().cast("ra"));
    rested();
    ASSERT_TRUE(magic().cast("ra")) << "the temples answer a repeat themselves";
    EXPECT_DOUBLE_EQ(mana(), 100.0 - 2 * 21.0);
    EXPECT_EQ(magic().cooldowns["ra"], 9.0);
}

// The guardians strike the creature nearest the caster unless it keeps to itself, and stagger it.
TEST_F(TempleMagicTest, GuardiansStrikeOnlyTheCreaturesThatFight) {
    const struct {
        const char* key;
        bool provoked;
        bool struck;
    } cases[] = {{"cat", false, false}, {"deer", false, false},  {"bison", false, false},
                 {"bison", true, true}, {"raptor", false, true}, {"deer", true, true}};
    float x = 0.0f;
    for (const auto& c : cases) {
        x += 40.0f;
        add_box({30.0f, 1.0f, 30.0f}, {x, -0.5f, 0.0f});
        ready({x, 0.0f, 0.0f});
        rested();
        QNCreature* target = creature(c.key, {x + 3.0f, 0.0f, -3.0f});
        target->aggro = c.provoked;
        target->hp = 1000.0;
        const double hp = target->hp;
        ASSERT_TRUE(magic().cast("bronze")) << c.key;
        steps(static_cast<int>(2.5 / STEP));
        EXPECT_EQ(target->hp < hp, c.struck) << c.key << (c.provoked ? " provoked" : "");
        if (c.struck) {
            EXPECT_NEAR(std::fmod(hp - target->hp, QNBronzeGuardian::BLOW), 0.0, 1e-9) << c.key;
            EXPECT_EQ(target->stagger, QNBronzeGuardian::STAGGER) << c.key;
        }
    }
}

// Without a target each guardian walks to its own side of the caster and strikes nothing.
TEST_F(TempleMagicTest, AGuardianWithoutATargetKeepsToItsSideOfTheCaster) {
    QNCreature* calm = creature("cat", {0.0f, 0.0f, 6.0f});
    const double hp = calm->hp;
    ASSERT_TRUE(magic().cast("bronze"));
    ready({8.0f, 0.0f, -8.0f});
    steps(static_cast<int>(4.0 / STEP));
    for (const QNBronzeGuardian* g : guardians()) {
        const glm::vec3 post = player->global_position() + glm::vec3(1.5f * static_cast<float>(g->side), 0.0f, 1.5f);
        const glm::vec3 off = g->global_position() - post;
        EXPECT_LE(glm::length(glm::vec2(off.x, off.z)), QNBronzeGuardian::REACH + 0.1f) << g->side;
        EXPECT_EQ((g->global_position().x - player->global_position().x) > 0.0f, g->side > 0);
        EXPECT_EQ(g->target.get(), nullptr);
    }
    EXPECT_EQ(calm->hp, hp);
}

// A guardian lives 12 s, and ends early when its caster dies.
TEST_F(TempleMagicTest, GuardiansVanishAfterTheirLifeOrWithTheirCaster) {
    ASSERT_TRUE(magic().cast("bronze"));
    steps(static_cast<int>(11.8 / STEP));
    EXPECT_EQ(guardians().size(), 2u);
    steps(static_cast<int>(0.4 / STEP));
    EXPECT_TRUE(guardians().empty());

    rested();
    game->state["mana"] = 100.0;
    ASSERT_TRUE(magic().cast("bronze"));
    steps(5);
    player->dead = true;
    steps(2);
    EXPECT_TRUE(guardians().empty());
}

} // namespace
