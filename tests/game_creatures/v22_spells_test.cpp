// The supreme spell table and its effects: the menu order, the borrowed behaviours and their target limits, the
// cap of eight live effects, how long each effect lives, the tornado's lighter build and the weak deferred free.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene3d/mesh_instance_3d.h"
#include "game/creatures/v22_spell_job.h"
#include "game/creatures/v22_spells.h"
#include "game/geometry/visual.h"
#include "tests/game_creatures/supreme_site.h"

namespace {

using testing_env::SupremeSite;

// The tests share one pattern: show casts a spell from the origin at a point ten metres along −z
// unless a test gives another, run lets time pass, and live counts the nodes of a name still
// standing. The effects are told apart by the shared node name alone, so a test that needs the
// piece it has just cast asks last_effect for it.
class SpellEffectsTest : public SupremeSite {
protected:
    void show(const std::string& id, glm::vec3 at = {0.0f, 0.0f, -10.0f}) {
        QNV22Spells::visual(tree, id, {0.0f, 0.0f, 0.0f}, at);
    }
    // Every match overwrites the one before, so the child added last wins. A node queued for
    // deletion is still a child until the tree flushes, hence the second condition. Null when no
    // effect is live.
    engine::Node* last_effect() const {
        engine::Node* found = nullptr;
        for (const auto& child : zone->get_children()) {
            if (child->name == QNV22Spells::EFFECT_NAME && !child->is_queued_for_deletion()) {
                found = child.get();
            }
        }
        return found;
    }
};

TEST(SpellTable, ListsTheEightSpellsInMenuOrder) {
    std::vector<std::string> ids;
    for (const auto& [id, row] : QNV22Spells::SPELLS.items()) {
        ids.push_back(id);
    }
    // Comparing whole vectors fixes the order as well as the set: a new, lost or moved row fails
    // here.
    EXPECT_EQ(ids, (std::vector<std::string>{"v22_tornado", "v22_wave", "v22_meteor", "v22_lightning", "v22_frost",
                                             "v62_sunfire", "v62_void", "v62_tempest"}));
}

TEST(SpellTable, LateSpellsBorrowABehaviourAndOnlyTheChainIsLimited) {
    struct Case {
        std::string id;
        std::string behavior;
        int limit;
    };
    for (const Case& c : std::vector<Case>{
             {"v62_sunfire", "v22_meteor", 1000},
             {"v62_void", "v22_tornado", 1000},
             {"v62_tempest", "v22_lightning", 3},
             {"v22_lightning", "v22_lightning", 3},
             {"v22_frost", "v22_frost", 1000},
             {"fire", "fire", 1000},
             {"red_beam", "red_beam", 1000},
             {"no_such_spell", "no_such_spell", 1000},
         }) {
        // An id without a borrowed behaviour comes back unchanged, even one that is in no table,
        // and gets the limit of 1000. v62_tempest reaches its limit of 3 by way of v22_lightning.
        SCOPED_TRACE(c.id);
        EXPECT_EQ(QNV22Spells::behavior(c.id), c.behavior);
        SpellJob job;
        job.id = c.id;
        EXPECT_EQ(QNV22Spells::target_limit(job), c.limit);
    }
}

TEST_F(SpellEffectsTest, EightEffectsAtMostAndANinthCastShowsNothingUntilOneEnds) {
    // The bolt is cast among the tornadoes because it lives 0.38 s against their 4 s: after half a
    // second exactly one place is free.
    show("v22_lightning");
    for (int i = 1; i < 8; ++i) {
        show("v22_tornado");
    }
    ASSERT_EQ(live(QNV22Spells::EFFECT_NAME), 8);
    // Counted once the cap is reached, so that an unchanged number afterwards proves the refused
    // cast drew nothing at all.
    const int bursts = live("Burst");
    show("v22_meteor");
    EXPECT_EQ(live(QNV22Spells::EFFECT_NAME), 8);
    EXPECT_EQ(live("Burst"), bursts) << "not even the caster's flash";
    show("no_such_spell");
    run(0.5); // the bolt has gone
    ASSERT_EQ(live(QNV22Spells::EFFECT_NAME), 7);
    show("v22_meteor");
    EXPECT_EQ(live(QNV22Spells::EFFECT_NAME), 8);
}

TEST_F(SpellEffectsTest, EachEffectFreesItselfInItsOwnTime) {
    struct Case {
        std::string id;
        double seconds;
    };
    for (const Case& c : std::vector<Case>{
             {"v22_tornado", 4.0},
             {"v22_meteor", 1.6},
             {"v22_lightning", 0.38},
             {"v22_wave", 0.8},
             {"v22_frost", 4.0},
             {"v62_void", 4.0},
         }) {
        SCOPED_TRACE(c.id);
        show(c.id);
        ASSERT_EQ(live(QNV22Spells::EFFECT_NAME), 1);
        // Each life is bracketed by 0.1 s on both sides: the bolt must stand at 0.28 s and be gone
        // at 0.48 s.
        run(c.seconds - 0.1);
        EXPECT_EQ(live(QNV22Spells::EFFECT_NAME), 1);
        run(0.2);
        EXPECT_EQ(live(QNV22Spells::EFFECT_NAME), 0);
    }
}

TEST_F(SpellEffectsTest, TheTornadoHalvesItsSpheresAtTheLowestQuality) {
    for (const int quality : {0, 1, 2}) {
        SCOPED_TRACE(quality);
        game->settings["quality"] = quality;
        show("v22_tornado");
        int spheres = 0;
        for (const auto& piece : last_effect()->get_children()) {
            const auto* mesh = dynamic_cast<const engine::MeshInstance3D*>(piece.get());
            // Spheres are recognised by the shared mesh pointer, so this counts only while shape
            // hands out one mesh per name.
            spheres += mesh != nullptr && mesh->mesh == QNVisual::shape("sphere") ? 1 : 0;
        }
        EXPECT_EQ(spheres, quality == 0 ? 6 : 12);
        last_effect()->queue_free();
        frame();
    }
}

TEST_F(SpellEffectsTest, TheMeteorsLandAndBurstBeforeTheShowerEnds) {
    show("v22_meteor", {0.0f, 0.0f, 0.0f});
    engine::Node* shower = last_effect();
    const auto count = [shower] {
        int n = 0;
        for (const auto& child : shower->get_children()) {
            n += child->name == "Meteor" && !child->is_queued_for_deletion() ? 1 : 0;
        }
        return n;
    };
    ASSERT_EQ(count(), 4);
    const int bursts = live("Burst");
    // The shower lives 1.6 s, so its pointer stays good through both runs, which end at 0.8 s and
    // 1.4 s.
    run(0.8);
    EXPECT_EQ(count(), 4) << "the first lands after 0.85 s";
    run(0.6);
    EXPECT_EQ(count(), 0);
    EXPECT_GE(live("Burst"), bursts + 1);
}

TEST_F(SpellEffectsTest, ALaterFreeOfANodeGoneMeanwhileDoesNothing) {
    auto* early = zone->add_new<engine::Node3D>("Early");
    QNV22Spells::dispose_later(early, 0.5);
    early->queue_free();
    // This frame carries out the deletion while the timer on the node is still pending.
    frame();
    // A node made now may take the freed one's place in memory; the timer must not take it for the old one.
    auto* later = zone->add_new<engine::Node3D>("Later");
    // The counterpart: its disappearance proves that such timers do fire within 0.6 s, so the
    // survival of "Later" means something.
    auto* timed = zone->add_new<engine::Node3D>("Timed");
    QNV22Spells::dispose_later(timed, 0.5);
    run(0.6);
    EXPECT_EQ(live("Later"), 1);
    EXPECT_EQ(live("Timed"), 0);
    EXPECT_EQ(later->get_parent(), zone);
}

} // namespace
