// The companions on a flat floor beside a player standing still: the pet's prey and bite by level and skill, its
// down time, leash, unsticking and loot, and the gunslinger's range bands, his online stillness, his recruitment
// and his down time. Creatures are held still so that only the companions change them.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "addons/network/v7_network.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "engine/ui/control.h"
#include "game/core/localization.h"
#include "game/core/records.h"
#include "game/creatures/companion.h"
#include "game/creatures/v28_companion.h"
#include "game/quests/expansion.h"
#include "game/ui/ui.h"
#include "tests/game_creatures/creature_fixture.h"

using creature_test::CreatureWorld;
using engine::Variant;

namespace {

class CompanionTest : public CreatureWorld {
protected:
    int spawned = 0;

    // The save's companion of that kind, spawned beside the player as an era load spawns it.
    template <typename T = QNCompanion> T* companion(const std::string& kind) {
        game->state["companion"] = kind;
        QNExpansion::spawn_companion(*world);
        auto* body = dynamic_cast<T*>(world->companion.get());
        EXPECT_NE(body, nullptr) << kind;
        return body;
    }
    QNCreature* still(const std::string& key, const glm::vec3& at) {
        QNCreature* c = spawn(key, key + "_" + std::to_string(spawned++), at);
        if (c != nullptr) {
            c->set_physics_process(false);
        }
        return c;
    }
    double flat_distance(const glm::vec3& a, const glm::vec3& b) {
        return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
    }
    // The text a label was given, before the translator renders it in the player's language.
    std::string source(const engine::Label3D* label) {
        const auto* localization = tree.find<Localization>();
        return localization != nullptr ? localization->source_text(label) : label->text;
    }
};

// The pet leaves the tame kinds alone unless they were provoked; anything else near it is bitten.
TEST_F(CompanionTest, ThePetBitesOnlyWhatIsNotTameOrWasProvoked) {
    const struct {
        const char* key;
        bool provoked;
        bool bitten;
    } cases[] = {{"deer", false, false}, {"triceratops", false, false}, {"cat", false, false},
                 {"dog", false, false},  {"bison", false, false},       {"bison", true, true},
                 {"cat", true, true},    {"raptor", false, true},       {"wolf", false, true}};
    float x = 0.0f;
    for (const auto& c : cases) {
        x += 40.0f;
        stand_at({x, 0.0f, 0.0f});
        QNCompanion* pet = companion("raptor");
        QNCreature* prey = still(c.key, {x + 1.4f, 0.0f, 0.4f});
        prey->aggro = c.provoked;
        const double hp = prey->hp;
        run(0.3);
        EXPECT_EQ(prey->hp < hp, c.bitten) << c.key << (c.provoked ? " provoked" : "");
        EXPECT_EQ(prey->pet_threat > 0.0, c.bitten) << c.key;
        EXPECT_EQ(pet->cooldown > 0.0, c.bitten) << c.key;
    }
}

// A bite deals the kind's base by level, a third more with the pet skill, once per 1.35 s.
TEST_F(CompanionTest, TheBiteGrowsWithTheLevelAndTheSkill) {
    const struct {
        const char* kind;
        int level;
        bool master;
        double bite;
    } cases[] = {{"raptor", 1, false, 14.0},        {"dragon", 1, false, 18.0},   {"tiger", 3, false, 14.0 * 1.44},
                 {"dragon", 5, false, 18.0 * 1.88}, {"dog", 1, true, 14.0 * 1.3}, {"robot", 2, true, 14.0 * 1.22 * 1.3},
                 {"raptor", 9, false, 14.0 * 1.88}, {"raptor", -3, false, 14.0}};
    float x = 0.0f;
    for (const auto& c : cases) {
        x += 40.0f;
        stand_at({x, 0.0f, 0.0f});
        game->state["v16_pet_levels"] = Variant{{c.kind, c.level}};
        game->state["skills"] = c.master ? Variant::array({"pet_master"}) : Variant::array();
        QNCompanion* pet = companion(c.kind);
        EXPECT_DOUBLE_EQ(pet->health, 80.0 + 25.0 * (std::clamp(c.level, 1, 5) - 1)) << c.kind;
        QNCreature* prey = still("bear", {x + 1.4f, 0.0f, 0.4f});
        const double hp = prey->hp;
        run(0.3);
        EXPECT_NEAR(hp - prey->hp, c.bite, 1e-9) << c.kind << " level " << c.level;
        EXPECT_NEAR(pet->cooldown, QNCompanion::BITE_COOLDOWN - 0.3, 0.05) << c.kind;
        run(1.0);
        EXPECT_NEAR(hp - prey->hp, c.bite, 1e-9) << "one bite per cooldown";
    }
}

// At 0 health the pet is down 20 s: it says so, shows the count, bites nothing and is never struck; then it comes
// back at full health beside the player.
TEST_F(CompanionTest, ADownedPetWaitsTwentySecondsAndComesBackWhole) {
    QNCompanion* pet = companion("dragon");
    QNCreature* prey = still("raptor", {1.4f, 0.0f, 0.4f});
    const double hp = prey->hp;
    pet->take_damage(pet->health + 5.0);
    EXPECT_EQ(pet->health, 0.0);
    EXPECT_EQ(pet->recovering, QNCompanionBody::DOWN_SECONDS);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back(), "Companionul se reface și revine în 20 de secunde.");
    pet->take_damage(10.0);
    EXPECT_EQ(pet->recovering, QNCompanionBody::DOWN_SECONDS) << "nothing more while down";
    run(0.5);
    EXPECT_EQ(source(pet->title.get()), "Companion: refacere 20 s");
    EXPECT_FALSE(pet->model.rig->is_visible());
    prey->pet_threat = 3.0;
    prey->resolve_attack();
    EXPECT_EQ(pet->health, 0.0) << "never struck while down";
    stand_at({5.0f, 0.0f, 5.0f});
    run(19.4);
    EXPECT_EQ(prey->hp, hp) << "never bites while down";
    EXPECT_GT(pet->recovering, 0.0);
    run(0.2);
    EXPECT_EQ(pet->recovering, 0.0);
    EXPECT_EQ(pet->health, pet->max_health());
    EXPECT_TRUE(pet->model.rig->is_visible());
    EXPECT_LT(flat_distance(pet->global_position(), {6.0f, 0.0f, 6.0f}), 1.0);
}

// Beyond 20 m it jumps back to the player; held in place for 3 s it jumps behind the player.
TEST_F(CompanionTest, ThePetJumpsBackWhenLeftBehindOrStuck) {
    QNCompanion* pet = companion("raptor");
    pet->set_global_position({30.0f, 0.2f, 0.0f});
    run(creature_test::STEP * 2);
    EXPECT_LT(flat_distance(pet->global_position(), player().global_position()), 3.0);

    // Boxed in 10 m away: its goal lies beyond the walls.
    const glm::vec3 pen{-10.0f, 0.0f, 0.0f};
    pet->set_global_position(pen + glm::vec3(0.0f, 0.1f, 0.0f));
    wall(pen + glm::vec3(0.6f, 0.0f, 0.0f), {0.2f, 2.0f, 1.4f});
    wall(pen + glm::vec3(-0.6f, 0.0f, 0.0f), {0.2f, 2.0f, 1.4f});
    wall(pen + glm::vec3(0.0f, 0.0f, 0.6f), {1.4f, 2.0f, 0.2f});
    wall(pen + glm::vec3(0.0f, 0.0f, -0.6f), {1.4f, 2.0f, 0.2f});
    run(2.8);
    EXPECT_LT(flat_distance(pet->global_position(), pen), 0.6) << "still penned";
    run(0.6);
    EXPECT_LT(flat_distance(pet->global_position(), player().global_position()), 3.0);
}

// One bag per step within reach (farther with the skill), in the tenth of every 0.8 s.
TEST_F(CompanionTest, ThePetTakesOneLootBagPerStepWithinReach) {
    const struct {
        double distance;
        bool master;
        bool taken;
    } cases[] = {{2.0, false, true}, {2.4, false, false}, {2.4, true, true}, {3.4, true, false}};
    for (const auto& c : cases) {
        game->state["skills"] = c.master ? Variant::array({"pet_master"}) : Variant::array();
        QNCompanion* pet = companion("robot");
        run(0.5);
        const glm::vec3 at = pet->global_position();
        game->state["loot"] = Variant::array({Variant{{"id", "bag"},
                                                      {"era", 0},
                                                      {"pos", Variant::array({at.x + c.distance, 0.0, at.z})},
                                                      {"items", Variant{{"wood", 2}}},
                                                      {"gear", Variant::array()}}});
        pet->clock = 0.8;
        run(creature_test::STEP);
        EXPECT_EQ(engine::field(game->state, "loot").empty(), c.taken) << c.distance << (c.master ? " master" : "");
    }
    QNCompanion* pet = companion("robot");
    run(0.5);
    const glm::vec3 at = pet->global_position();
    Variant bags = Variant::array();
    for (const char* id : {"first", "second"}) {
        bags.push_back(Variant{{"id", id},
                               {"era", 0},
                               {"pos", Variant::array({at.x + 1.0, 0.0, at.z})},
                               {"items", Variant{{"stone", 1}}},
                               {"gear", Variant::array()}});
    }
    game->state["loot"] = bags;
    pet->clock = 1.6;
    run(creature_test::STEP);
    ASSERT_EQ(engine::field(game->state, "loot").size(), 1u) << "one bag per step";
    run(creature_test::STEP);
    EXPECT_TRUE(engine::field(game->state, "loot").empty()) << "the next step in the window takes the next";
}

// Close up he punches, from 4 to 13 m he shoots, and in the gap between or farther he walks up instead.
TEST_F(CompanionTest, TheGunslingerPunchesCloseShootsFarAndClosesTheGap) {
    const struct {
        float distance;
        const char* mode;
        double damage;
    } cases[] = {{1.5f, "punch", 18.0}, {2.5f, "", 0.0},       {3.9f, "", 0.0},
                 {6.0f, "shot", 22.0},  {12.5f, "shot", 22.0}, {14.0f, "", 0.0}};
    float x = 0.0f;
    for (const auto& c : cases) {
        x += 40.0f;
        stand_at({x, 0.0f, 1.0f});
        auto* matei = companion<QNV28Companion>(QNV28Companion::KIND);
        run(creature_test::STEP);
        matei->set_global_position({x, 0.05f, 0.0f});
        QNCreature* foe = still("raptor", {x, 0.0f, -c.distance});
        const double hp = foe->hp;
        run(creature_test::STEP * 2);
        EXPECT_EQ(matei->attack_mode, c.mode) << c.distance;
        EXPECT_NEAR(hp - foe->hp, c.damage, 1e-9) << c.distance;
        EXPECT_EQ(count_named("V28Tracer"), std::string(c.mode) == "shot" ? 1 : 0) << c.distance;
        const double before = flat_distance(matei->global_position(), foe->global_position());
        run(0.3);
        const double after = flat_distance(matei->global_position(), foe->global_position());
        if (c.damage > 0.0) {
            EXPECT_NEAR(after, before, 0.05) << "stands to attack at " << c.distance;
        } else {
            EXPECT_LT(after, before - 0.3) << "walks up at " << c.distance;
        }
        run(0.2);
        EXPECT_EQ(count_named("V28Tracer"), 0) << "the tracer lasts a tenth of a second";
    }
}

// Online he stands still and strikes nothing.
TEST_F(CompanionTest, OnlineTheGunslingerStandsStill) {
    auto* matei = companion<QNV28Companion>(QNV28Companion::KIND);
    run(0.2);
    ASSERT_NO_FATAL_FAILURE(go_online());
    matei->set_global_position({0.0f, 0.05f, 12.0f});
    const glm::vec3 at = matei->global_position();
    run(1.0);
    EXPECT_LT(flat_distance(matei->global_position(), at), 1e-3);
    tree.find<V7Network>()->close();
}

// He is recruited in the Medieval era only and solo; once owned he follows into every era.
TEST_F(CompanionTest, TheGunslingerIsRecruitedInTheMedievalEraAndFollowsEverywhere) {
    const struct {
        int era;
        bool online;
        bool recruited;
    } cases[] = {{0, false, false}, {2, false, false}, {1, true, false}, {1, false, true}};
    for (const auto& c : cases) {
        game->state["era"] = c.era;
        game->state["companions"] = Variant::array();
        game->state["companion"] = "";
        if (c.online) {
            ASSERT_NO_FATAL_FAILURE(go_online());
        }
        EXPECT_EQ(QNV28Companion::recruit(*game), c.recruited) << c.era;
        EXPECT_EQ(records::holds(engine::field(game->state, "companions"), "gunslinger"), c.recruited) << c.era;
        EXPECT_EQ(dynamic_cast<QNV28Companion*>(world->companion.get()) != nullptr, c.recruited) << c.era;
        tree.find<V7Network>()->close();
    }
    for (const int era : {0, 3, 5}) {
        game->state["era"] = era;
        QNExpansion::spawn_companion(*world);
        EXPECT_NE(dynamic_cast<QNV28Companion*>(world->companion.get()), nullptr) << era;
    }
}

// His label shows his health; at 0 he is down 20 s without a notice, counting down on the label.
TEST_F(CompanionTest, TheGunslingersLabelAndDownTime) {
    auto* matei = companion<QNV28Companion>(QNV28Companion::KIND);
    run(0.1);
    EXPECT_EQ(source(matei->title.get()), "MATEI • REVOLVER / PUMNI • 125♥");
    matei->take_damage(40.5);
    run(0.1);
    EXPECT_EQ(source(matei->title.get()), "MATEI • REVOLVER / PUMNI • 84♥");
    notices.clear();
    matei->take_damage(200.0);
    EXPECT_EQ(matei->recovering, QNCompanionBody::DOWN_SECONDS);
    EXPECT_TRUE(notices.empty());
    run(0.1);
    EXPECT_EQ(source(matei->title.get()), "MATEI • refacere 20 s");
    run(20.0);
    EXPECT_EQ(matei->health, QNV28Companion::MAX_HEALTH);
    EXPECT_TRUE(matei->model.rig->is_visible());
}

// His card names him and offers to recruit him, or to call him once he is owned; only solo in the Medieval era.
TEST_F(CompanionTest, TheGunslingersCardRecruitsOrCallsHimOnlySoloInTheMedievalEra) {
    auto* ui = tree.root()->add_new<QNUI>();
    const struct {
        int era;
        bool owned;
        bool online;
        const char* caption;
        bool enabled;
    } cases[] = {{1, false, false, "RECRUTEAZĂ-L PE MATEI", true},
                 {1, true, false, "CHEAMĂ-L PE MATEI", true},
                 {3, true, false, "CHEAMĂ-L PE MATEI", false},
                 {1, false, true, "RECRUTEAZĂ-L PE MATEI", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption + std::string(c.online ? " online" : "") + " era " + std::to_string(c.era));
        game->state["era"] = c.era;
        game->state["companions"] = c.owned ? Variant::array({"gunslinger"}) : Variant::array();
        game->state["companion"] = "";
        world->companion.reset();
        if (c.online) {
            ASSERT_NO_FATAL_FAILURE(go_online());
        }
        ui->open_modal("COMPANIONI", "", "companions");
        QNV28Companion::menu(*ui);
        engine::Button* button = engine::find_button_by_text(ui->body.get(), c.caption);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->is_disabled(), !c.enabled);
        button->press();
        EXPECT_EQ(dynamic_cast<QNV28Companion*>(world->companion.get()) != nullptr, c.enabled);
        EXPECT_EQ(ui->current_menu, c.enabled ? "" : "companions");
        ui->clear_modal();
        tree.find<V7Network>()->close();
    }
}

} // namespace
