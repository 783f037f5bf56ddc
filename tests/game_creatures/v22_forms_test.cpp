// The animal forms: the models of the bear and the chrono fox, a form shown in place of the human figure and taken
// off again, the bite's clock and phase, and the solo bite's reach, front and line of sight.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/v22_forms.h"
#include "game/creatures/v22_progress.h"
#include "game/creatures/v64_premium.h"
#include "game/creatures/v65_visuals.h"
#include "game/creatures/v82_bear.h"
#include "tests/game_creatures/supreme_site.h"

namespace {

using engine::Variant;
using testing_env::SupremeSite;

// Looks at direct children only. Nodes already queued for deletion are left out because they stay
// in the tree until the queue is flushed, and would make a replaced node count twice.
int named(const engine::Node& node, const std::string& name) {
    int n = 0;
    for (const auto& child : node.get_children()) {
        n += child->name == name && !child->is_queued_for_deletion() ? 1 : 0;
    }
    return n;
}

// The materials of every mesh under node.
void materials(const engine::Node& node, std::vector<std::shared_ptr<engine::Material>>& out) {
    for (const auto& child : node.get_children()) {
        if (const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(child.get())) {
            // Repeats are kept, so counting a material in the list gives the number of meshes
            // drawn with it.
            out.push_back(mesh->material_override);
        }
        materials(*child, out);
    }
}

// A reference whose node is gone counts as not visible, so the checks need no null test of their
// own.
bool visible(const engine::NodeRef<engine::Node3D>& node) {
    return node.get() != nullptr && node->is_visible();
}

class FormsTest : public SupremeSite {
protected:
    // Only writes the game state: the id goes into the list of forms and is made the current one.
    // The model appears when step next runs the form update.
    void wear(const std::string& id) {
        game->state["v22_forms"] = Variant::array({id});
        game->state["v22_form"] = id;
    }
    // The fallback of -99 lies outside the values the tests expect, so a missing mark cannot be
    // taken for -1, no bite running, or 0, no cooldown left.
    double mark(const char* name) const { return engine::to_float(player->get_meta(name), -99.0); }
    // One physics step of the player's form update.
    void step(double dt = FRAME) {
        frame(dt);
        QNV22Forms::local(*player, dt);
    }
};

TEST_F(FormsTest, TheBearWearsOneSaddleAndRunsLeftFrontToRightHind) {
    auto* holder = zone->add_new<engine::Node3D>("Holder");
    AnimalModel bear = QNV82Bear::create(holder);
    ASSERT_NE(bear.rig.get(), nullptr);
    QNV64Premium::bear_detail(bear);
    // The second call is deliberate: dressing the same bear again must not add another saddle.
    QNV64Premium::bear_detail(bear);
    EXPECT_EQ(named(*bear.rig.get(), QNV64Premium::BEAR_DETAIL), 1);
    EXPECT_TRUE(bear.v16);
    EXPECT_EQ(bear.kind, "bear");
    EXPECT_NE(bear.jaw.get(), nullptr);
    ASSERT_EQ(bear.legs.size(), 4u);
    ASSERT_EQ(bear.knees.size(), 4u);
    struct Leg {
        float side; // -1 left
        bool front; // faces -z
    };
    // The same order as for the other four-legged models, which the shared gait relies on when it
    // pairs legs 0 and 3 against 1 and 2.
    const Leg order[] = {{-1.0f, true}, {-1.0f, false}, {1.0f, true}, {1.0f, false}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const glm::vec3 at = bear.legs[i]->position();
        EXPECT_EQ(at.x < 0.0f, order[i].side < 0.0f);
        EXPECT_EQ(at.z < 0.0f, order[i].front);
    }
}

TEST_F(FormsTest, TheChronoFoxTurnsOnlyItsFoxCoatViolet) {
    auto* holder = zone->add_new<engine::Node3D>("Holder");
    AnimalModel plain = QNV16Wildlife::create(holder, "fox");
    std::vector<std::shared_ptr<engine::Material>> before;
    materials(*plain.rig.get(), before);
    AnimalModel fox = QNV65Visuals::fox(holder);
    std::vector<std::shared_ptr<engine::Material>> after;
    materials(*fox.rig.get(), after);
    const auto count = [](const std::vector<std::shared_ptr<engine::Material>>& list,
                          const std::shared_ptr<engine::Material>& m) {
        return std::count(list.begin(), list.end(), m);
    };
    const auto fur = QNV16Wildlife::coat("fox");
    // Without a fox-coated mesh in the plain model, the comparisons below would hold trivially as
    // 0 against 0.
    ASSERT_GT(count(before, fur), 0);
    EXPECT_EQ(count(after, fur), 0) << "no mesh keeps the plain fox coat";
    // Coats are cached and shared by all the models of a kind, so the violet fox needs a material
    // of its own; recolouring the shared one would tint ordinary foxes too. Equal counts show that
    // each fur mesh was switched over, while the ivory and black ones were left alone.
    EXPECT_EQ(count(after, QNV65Visuals::violet_coat()), count(before, fur));
    for (const char* accent : {"ivory", "black"}) {
        EXPECT_EQ(count(after, QNV16Wildlife::coat(accent)), count(before, QNV16Wildlife::coat(accent))) << accent;
    }
    auto* violet = dynamic_cast<engine::ShaderMaterial*>(QNV65Visuals::violet_coat().get());
    ASSERT_NE(violet, nullptr);
    EXPECT_EQ(std::get<engine::Color>(violet->get_shader_parameter("colour")), engine::Color::hex("664381"));
    EXPECT_EQ(named(*fox.rig.get(), QNV65Visuals::FOX_ARMOR), 1);
    EXPECT_FLOAT_EQ(fox.rig->scale().x, QNV65Visuals::FOX_SCALE);
}

TEST_F(FormsTest, AFormHidesTheHumanAndTakingItOffBringsBackWeaponAndShield) {
    struct Case {
        const char* name;
        bool shield;
        bool swimming;
        bool shield_after;
        bool weapon_after;
    };
    // The last case takes the form off in the water. There the weapon and shield stay hidden even
    // though the shield is switched on, while the human figure itself returns.
    for (const Case& c : std::vector<Case>{{"shield_on", true, false, true, true},
                                           {"shield_off", false, false, false, true},
                                           {"swimming", true, true, false, false}}) {
        SCOPED_TRACE(c.name);
        game->state["shield"] = c.shield;
        player->swimming = false;
        wear("bear");
        step();
        const AnimalModel* m = QNV22Forms::worn_model(*player);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->form_id, "bear");
        EXPECT_EQ(m->rig->name, QNV22Forms::RIG);
        EXPECT_FALSE(visible(player->model.rig));
        EXPECT_FALSE(visible(player->model.socket));
        EXPECT_FALSE(visible(player->model.shield));
        // Held as a node reference because the model is gone once the form is taken off. The
        // reference reads as null after the rig is freed, which is what the check below relies on.
        engine::NodeRef<engine::Node3D> animal = m->rig;

        player->swimming = c.swimming;
        game->state["v22_form"] = "";
        step();
        // The extra frame gives the queued deletion time to take effect before the rig is looked
        // for.
        frame();
        EXPECT_EQ(animal.get(), nullptr) << "the animal rig is freed";
        EXPECT_EQ(QNV22Forms::worn_model(*player), nullptr);
        EXPECT_TRUE(visible(player->model.rig));
        EXPECT_EQ(visible(player->model.socket), c.weapon_after);
        EXPECT_EQ(visible(player->model.shield), c.shield_after);
        // Both marks must return to their idle values, or a bite begun as an animal would carry
        // over to the human figure.
        EXPECT_EQ(mark("v22_bite_phase"), -1.0);
        EXPECT_EQ(mark("v22_bite_cd"), 0.0);
    }
}

TEST_F(FormsTest, ARefusedBiteCostsNothingAndThePhaseRunsOverTheCooldown) {
    wear("tiger");
    step();
    struct Case {
        const char* name;
        double stamina;
        double cooldown_left;
        bool paused;
        bool bites;
    };
    // Each refused row breaks a single condition and must leave stamina and cooldown as they were.
    // The ready row has exactly the 8 stamina a bite costs, so the limit is inclusive. It has to
    // come last, since the phases below are read from the bite it starts.
    for (const Case& c : std::vector<Case>{{"cooling", 100.0, 0.3, false, false},
                                           {"tired", 7.9, 0.0, false, false},
                                           {"paused", 100.0, 0.0, true, false},
                                           {"ready", 8.0, 0.0, false, true}}) {
        SCOPED_TRACE(c.name);
        player->stamina = c.stamina;
        player->set_meta("v22_bite_cd", c.cooldown_left);
        game->paused = c.paused;
        EXPECT_EQ(QNV22Forms::attack(*player), c.bites);
        EXPECT_DOUBLE_EQ(player->stamina, c.bites ? c.stamina - 8.0 : c.stamina);
        EXPECT_DOUBLE_EQ(mark("v22_bite_cd"), c.bites ? 0.6 : c.cooldown_left);
        game->paused = false;
    }
    EXPECT_FLOAT_EQ(player->attack_duration, 0.6f);
    std::vector<double> phases;
    // After step i the bite has run for (i + 1) * 0.02 seconds, and the phase is that time over
    // 0.6. Index 14 is 0.3 seconds in, giving 0.5. Index 29 falls right on the end, where rounding
    // decides the outcome, so the checks stop at 28 and resume at 30.
    for (int i = 0; i < 40; ++i) {
        step(0.02);
        phases.push_back(mark("v22_bite_phase"));
    }
    EXPECT_NEAR(phases[0], 0.02 / 0.6, 1e-6);
    EXPECT_NEAR(phases[14], 0.3 / 0.6, 1e-6);
    EXPECT_NEAR(phases[28], 0.58 / 0.6, 1e-6);
    EXPECT_EQ(phases[30], -1.0) << "between bites";
    for (size_t i = 1; i < 29; ++i) {
        EXPECT_GT(phases[i], phases[i - 1]);
    }
}

TEST_F(FormsTest, ASoloBiteStrikesOnlyWhatIsInReachInFrontAndInSight) {
    wear("bear");
    step();
    // The player's figure faces -z.
    struct Case {
        const char* name;
        glm::vec3 at;
        bool wall;
        bool bitten;
    };
    // The two side rows bracket the edge of the bite's front. Both targets are about 2 units away
    // with z slightly negative, but the forward share of the direction is 0.24 for the first and
    // 0.17 for the second, and only the first is bitten.
    const std::vector<Case> cases{
        {"in_front", {0.0f, 0.05f, -2.0f}, false, true},      {"to_the_side", {2.0f, 0.05f, -0.5f}, false, true},
        {"just_behind", {2.0f, 0.05f, -0.35f}, false, false}, {"behind", {0.0f, 0.05f, 2.0f}, false, false},
        {"out_of_reach", {0.0f, 0.05f, -3.3f}, false, false}, {"behind_a_wall", {0.0f, 0.05f, -2.5f}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNCreature* target = creature("raptor", c.at);
        // The wall stands at z -1.2, between the player and the target at -2.5, and is wide and
        // tall enough to cut the line between them.
        engine::StaticBody3D* wall = c.wall ? add_box({4.0f, 3.0f, 0.2f}, {0.0f, 1.5f, -1.2f}) : nullptr;
        frame();
        // The previous case's bite left a cooldown and used stamina, so both are reset; otherwise
        // the next attack would be refused.
        player->set_meta("v22_bite_cd", 0.0);
        player->stamina = 100.0;
        // The attack counts as made even when nothing is struck. A miss shows only in the damage
        // taken.
        ASSERT_TRUE(QNV22Forms::attack(*player));
        EXPECT_NEAR(taken(*target), c.bitten ? QNV22Progress::damage("bear") : 0.0, 1e-9);
        target->queue_free();
        if (wall != nullptr) {
            wall->queue_free();
        }
        // Lets the queued target and wall disappear, so that they cannot be hit or block the view
        // in the next case.
        frame();
    }
}

TEST_F(FormsTest, AFigureWithAnUnknownFormStaysHuman) {
    for (const std::string form : {"ghost", ""}) {
        SCOPED_TRACE(form);
        QNV22Forms::sync(*player, player->model, form, FRAME, 0.5, 0.0);
        EXPECT_EQ(QNV22Forms::worn_model(*player), nullptr);
        EXPECT_TRUE(visible(player->model.rig));
    }
    // A known id after the unknown ones shows that sync does work on this figure. Its last
    // argument becomes the yaw of the animal's rig: 1.0 goes in and 1.0 is read back.
    QNV22Forms::sync(*player, player->model, "trex", FRAME, 0.5, 1.0);
    const AnimalModel* m = QNV22Forms::worn_model(*player);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->rig->scale().x, 0.86f);
    EXPECT_NEAR(m->rig->rotation().y, 1.0f, 1e-5f);
    EXPECT_FALSE(visible(player->model.rig));
}

} // namespace
