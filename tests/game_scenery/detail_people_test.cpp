// The local NPC: grounded on free ground, its figure left to the ambient population on the world map and built
// with an empty hand elsewhere, its row's phase from its place in the list, its talk entry the last
// interactable and the one the interact action reads, and the outfit kept for a figure built later.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/scene3d/label_3d.h"
#include "game/player/player.h"
#include "game/scenery/detail.h"
#include "game/world/terrain.h"
#include "game/world/terrain_state.h"
#include "tests/support/game_tree.h"

namespace {

class LocalNpc : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        // A fatal failure in the base set-up only returns from that function. This macro stops
        // here too, before the world is dereferenced.
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        world->player->set_physics_process(false);
        // An empty zone and empty lists let the tests count from zero: the first row placed is the
        // first in the list, and its talk entry the first interactable.
        world->zone.reset(world->add_new<engine::Node3D>("Zone"));
        world->locals.clear();
        world->interactables.clear();
        world->reset_nav(true);
    }

    // The reference is to the row inside world->locals, not to a copy. The tests finish with one
    // row before placing the next, so they do not depend on it outliving the list's growth.
    LocalNpcRecord& place(const std::string& title = "ELENA • Botanistă", glm::vec3 at = {-28.0f, 0.0f, 11.0f},
                          bool female = true) {
        return QNDetail::local_npc(*world, title, at, "Bună.", female);
    }
    // The expected height comes from the same terrain state the game uses, plus the lift that
    // keeps things just above the surface.
    float ground(float x, float z) {
        return static_cast<float>(QNTerrain::surface_height(tree.service<QNTerrainState>(), x, z) +
                                  QNTerrain::GROUND_LIFT);
    }
};

TEST_F(LocalNpc, OnTheWorldMapTheFigureWaitsForThePopulationElsewhereItIsBuiltWithAnEmptyHand) {
    struct Case {
        const char* map;
        bool lazy;
    };
    for (const Case c : {Case{"world", true}, Case{"nexus", false}, Case{"arena", false}}) {
        SCOPED_TRACE(c.map);
        // The map has to be set before the row is placed, since that is when it is decided whether
        // a figure is built.
        world->map_key = c.map;
        const LocalNpcRecord& row = place();
        EXPECT_EQ(row.v56_lazy, c.lazy);
        EXPECT_EQ(row.model.rig == nullptr, c.lazy);
        // The row keeps this even without a figure, so it is still known when one is built later.
        EXPECT_TRUE(row.female);
        if (!c.lazy) {
            ASSERT_NE(row.model.socket, nullptr);
            EXPECT_TRUE(row.model.socket->get_children().empty()) << "nothing in the hand";
            EXPECT_TRUE(row.model.female);
        }
    }
}

TEST_F(LocalNpc, StandsOnTheGroundWithItsTitleOverItsHead) {
    // The height of 5 is asked for on purpose: a maker that kept it would fail the ground check.
    const LocalNpcRecord& row = place("RADU • Negustor", {8.0f, 5.0f, 4.0f}, false);
    engine::Node3D* node = row.node.get();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->get_parent(), world->zone.get());
    const glm::vec3 at = node->global_position();
    // The ground is read where the node ended up, not at the x and z asked for, since finding free
    // ground may have moved it.
    EXPECT_NEAR(at.y, ground(at.x, at.z), 1e-3f) << "on the surface, not at the height asked for";
    // Home is the final standing place, compared exactly, and not the requested position.
    EXPECT_EQ(row.home, at);
    const auto* label = node->find_child_of_type<engine::Label3D>(false);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "RADU • Negustor");
    EXPECT_EQ(label->font_size, 20);
    EXPECT_NEAR(label->position().y, 2.45f, 1e-5f);
}

TEST_F(LocalNpc, TheKthRowsPhaseIsTwiceTheRowsBeforeIt) {
    for (int k = 1; k <= 4; ++k) {
        const LocalNpcRecord& row = place("NPC " + std::to_string(k), {static_cast<float>(3 * k), 0.0f, 10.0f});
        // The phase follows from the list's length before the row is added: the first row gets 0,
        // the second 2, the fourth 6.
        EXPECT_DOUBLE_EQ(row.phase, 2.0 * (k - 1)) << k;
        EXPECT_EQ(&row, &world->locals.back());
    }
}

TEST_F(LocalNpc, TheTalkEntryIsTheLastInteractableAndChangingItChangesTheAction) {
    // With an entry already in the list, being last differs from being the only one, and replacing
    // the list would show in the size.
    world->interactables.push_back({engine::NodeRef<engine::Node3D>(world->zone.get()),
                                    engine::Variant{{"type", "station"}, {"title", "before"}}});
    const LocalNpcRecord& row = place("DARIUS • Cercetaș", {-28.0f, 0.0f, 25.0f}, false);
    ASSERT_EQ(world->interactables.size(), 2u);
    const NodeEntry& last = world->interactables.back();
    EXPECT_EQ(last.node.get(), row.node.get());
    EXPECT_EQ(engine::text_field(last.data, "type"), "local");
    EXPECT_EQ(engine::text_field(last.data, "title"), "DARIUS • Cercetaș");
    EXPECT_EQ(engine::text_field(last.data, "dialogue"), "Bună.");
    EXPECT_EQ(engine::text_field(last.data, "text"), "Vorbește: DARIUS • Cercetaș");

    NodeEntry* entry = QNDetail::talk_entry(*world, row);
    ASSERT_EQ(entry, &world->interactables.back());
    // The pointer leads into the world's own list, so this write changes what the interact action
    // will read.
    entry->data["type"] = "adventure";
    // The list moves on (an entry before it goes), and the row still finds its own entry.
    world->interactables.erase(world->interactables.begin());
    // The entry is looked up again because erasing an earlier one can move it, and the old pointer
    // must not be used after that.
    entry = QNDetail::talk_entry(*world, row);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry, &world->interactables.front());
    EXPECT_EQ(engine::text_field(entry->data, "type"), "adventure");
}

TEST_F(LocalNpc, AnOutfitIsKeptForLaterAndWornByABuiltFigure) {
    world->map_key = "world";
    LocalNpcRecord& lazy = place();
    // With no figure to dress, the call only records the outfit and the armed flag on the row. It
    // must not build the model early.
    QNDetail::npc_outfit(lazy, "knight", true);
    EXPECT_EQ(lazy.outfit, "knight");
    EXPECT_TRUE(lazy.armed);
    EXPECT_EQ(lazy.model.rig, nullptr) << "still left to the population";

    world->map_key = "nexus";
    LocalNpcRecord& built = place();
    ASSERT_NE(built.model.shield, nullptr);
    // The shield is part of the figure from the start, merely hidden, and arming switches its
    // visibility.
    EXPECT_FALSE(built.model.shield->is_visible()) << "no shield before";
    QNDetail::npc_outfit(built, "knight", true);
    EXPECT_TRUE(built.model.shield->is_visible()) << "armed: the shield shows";
    // Leaving out the last argument means unarmed, so a change of outfit also hides a shield shown
    // before.
    QNDetail::npc_outfit(built, "explorer");
    EXPECT_FALSE(built.armed);
    EXPECT_FALSE(built.model.shield->is_visible());
}

} // namespace
