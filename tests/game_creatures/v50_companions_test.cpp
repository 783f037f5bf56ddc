// The companion keepers: each era's keeper with its entry and the two striped previews, the dog's relics of the
// last era, and the keeper's menu adopting, summoning, recolouring and refusing.
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include "engine/scene3d/mesh_instance_3d.h"
#include "engine/ui/box_container.h"
#include "engine/ui/button.h"
#include "game/core/records.h"
#include "game/creatures/companion.h"
#include "game/creatures/v50_companions.h"
#include "game/geometry/visual.h"
#include "game/items/v151_progress.h"
#include "game/player/player.h"
#include "game/ui/ui.h"
#include "game/world/world.h"
#include "tests/support/game_tree.h"

using engine::Variant;

namespace {

// Fixture that puts an idle world, a UI and a progress node into the game tree before each test.
// The tests call build to lay keepers and relics into the world, or menu to open the choices. They
// then read the result back from the zone's children, world->interactables, game->state and the
// collected notices.
class KeeperTest : public testing_env::GameTreeTest {
protected:
    QNWorld* world = nullptr;
    QNUI* ui = nullptr;
    QNV151Progress* progress = nullptr;
    std::vector<std::string> notices;

    void SetUp() override {
        // A failed ASSERT inside the base SetUp only leaves that function; the macro stops this
        // one too, so the lines below do not run on a half-made tree.
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        game->started = true;
        world = testing_env::add_idle_world(tree);
        ui = tree.root()->add_new<QNUI>();
        // Without physics the player stays exactly where a test puts it.
        world->player->set_physics_process(false);
        world->player->set_global_position({-31.0f, 0.0f, 30.0f});
        // Only the notice's text is kept, in order of arrival; the second argument is dropped.
        game->notice.connect([this](const std::string& text, const std::string&) { notices.push_back(text); });
        progress = world->zone->add_new<QNV151Progress>();
        // The zone's child and world->v151 are the same node, so what the world does with the
        // progress shows through the fixture's pointer.
        world->v151.reset(progress);
    }

    // Null both when the zone has no child of that name and when the child is not a Node3D.
    engine::Node3D* named(const std::string& name) {
        return dynamic_cast<engine::Node3D*>(world->zone->find_child(name, false));
    }
    // Whether a model wears the two stripe colours, lower first.
    static bool striped(const engine::Node* root, const std::vector<std::string>& colours) {
        // A null root gives false, so a pet that was never made fails the expectation instead of
        // crashing the test. A list that does not hold exactly two colours gives false as well.
        if (root == nullptr || colours.size() != 2) {
            return false;
        }
        for (size_t i = 0; i < 2; ++i) {
            const auto* stripe = dynamic_cast<const engine::MeshInstance3D*>(
                root->find_child("V50CompanionStripe_" + std::to_string(i), true));
            // A missing stripe and an override material of another type both end as a null look,
            // which counts as not striped. The colour itself is compared exactly, without a
            // tolerance.
            const auto* look = stripe != nullptr
                                   ? dynamic_cast<const engine::StandardMaterial*>(stripe->material_override.get())
                                   : nullptr;
            if (look == nullptr || look->albedo_color != engine::Color::hex(colours[i])) {
                return false;
            }
        }
        return true;
    }
    // Depth first: each child is tested before its own children, and its whole subtree before the
    // next sibling. The first button with exactly this text wins, and the starting node itself is
    // not tested.
    static engine::Button* find_button(const engine::Node& node, const std::string& text) {
        for (const auto& child : node.get_children()) {
            if (auto* b = dynamic_cast<engine::Button*>(child.get()); b != nullptr && b->get_text() == text) {
                return b;
            }
            if (engine::Button* deeper = find_button(*child, text)) {
                return deeper;
            }
        }
        return nullptr;
    }
    // Searches the body as it is at the time of the call, so ask again after each menu call rather
    // than keep a pointer from an earlier one. Null when there is no body or no such button.
    engine::Button* button(const std::string& text) {
        return ui->body.get() != nullptr ? find_button(*ui->body.get(), text) : nullptr;
    }
    // Puts one each of the kind's relics 0, 1 and 2 in the pack, the full set an adoption asks
    // for.
    void relics_in_pack(const std::string& kind) {
        for (int j = 0; j < 3; ++j) {
            game->add_item(QNV151Progress::relic(kind, j), 1);
        }
    }
};

// Every era: the keeper of the era's pet at (-31, 36) with its entry, and the pet twice, striped each way.
TEST_F(KeeperTest, EachEraShowsItsKeeperAndTwoStripedPreviews) {
    // Indexed by era; the dog serves both era 4 and era 5.
    const std::vector<std::string> pets = {"raptor", "dragon", "robot", "tiger", "dog", "dog"};
    for (int era = 0; era < 6; ++era) {
        SCOPED_TRACE(era);
        for (const char* old : {"V50CompanionKeeper", "V50CompanionPreview_0", "V50CompanionPreview_1"}) {
            if (engine::Node3D* node = named(old)) {
                // queue_free leaves the node in the tree for now, so it is renamed first.
                // Otherwise named() could return the previous era's keeper or preview after the
                // next build.
                node->name = "Old";
                node->queue_free();
            }
        }
        world->interactables.clear();
        game->state["era"] = era;
        QNV50Companions::build(*world, era);
        engine::Node3D* keeper = named("V50CompanionKeeper");
        ASSERT_NE(keeper, nullptr);
        EXPECT_EQ(engine::to_text(keeper->get_meta("v50_pet")), pets[static_cast<size_t>(era)]);
        EXPECT_NEAR(keeper->global_position().x, -31.0f, 1e-3f);
        EXPECT_NEAR(keeper->global_position().z, 36.0f, 1e-3f);
        const NodeEntry* entry = nullptr;
        for (const NodeEntry& e : world->interactables) {
            // Matches by node identity, not by text or type. The pointer leads into
            // world->interactables, so it holds only while that list is left unchanged.
            entry = e.node.get() == keeper ? &e : entry;
        }
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(engine::text_field(entry->data, "type"), "v50_companion_keeper");
        EXPECT_EQ(engine::text_field(entry->data, "text"), "COMPANIONS • RECRUIT / SUMMON");
        EXPECT_EQ(engine::text_field(entry->data, "kind"), pets[static_cast<size_t>(era)]);
        // The outer index is the variant, the inner one the stripe, lower first: variant 0 is cyan
        // under blue, variant 1 amber under violet.
        const std::vector<std::vector<std::string>> colours = {{"64eaff", "6385ff"}, {"ffbd6b", "db77ff"}};
        for (int variant = 0; variant < 2; ++variant) {
            engine::Node3D* preview = named("V50CompanionPreview_" + std::to_string(variant));
            ASSERT_NE(preview, nullptr) << variant;
            EXPECT_EQ(engine::to_int(preview->get_meta("v50_variant")), variant);
            EXPECT_TRUE(striped(preview, colours[static_cast<size_t>(variant)]));
            const glm::vec3 off = preview->global_position() - keeper->global_position();
            // With the keeper at (-31, 36), variant 0 stands at (-34, 38) and variant 1 at (-28,
            // 38).
            EXPECT_NEAR(off.x, variant == 0 ? -3.0f : 3.0f, 1e-3f);
            EXPECT_NEAR(off.z, 2.0f, 1e-3f);
        }
    }
}

// Only the last era lays the dog's three relics, each once.
TEST_F(KeeperTest, TheLastEraLaysTheDogsThreeRelics) {
    // The relic caches among the world's entries, in the order laid.
    const auto relics = [this] {
        std::vector<std::string> ids;
        for (const NodeEntry& e : world->interactables) {
            if (engine::text_field(e.data, "type") == "v151_collectible") {
                ids.push_back(engine::text_field(e.data, "id"));
            }
        }
        return ids;
    };
    // Era 4 also has the dog but must lay nothing. It goes first, so the pickups looked up by name
    // below can only come from the build for era 5.
    for (const int era : {4, 5}) {
        world->interactables.clear();
        QNV50Companions::build(*world, era);
        const std::vector<std::string> expected =
            era == 5 ? std::vector<std::string>{"secret_dog_0", "secret_dog_1", "secret_dog_2"}
                     : std::vector<std::string>{};
        EXPECT_EQ(relics(), expected) << era;
    }
    engine::Node3D* first = named("V151Pickup_secret_dog_0");
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->global_position().x, -41.0f, 1e-3f);
    EXPECT_NEAR(first->global_position().z, 52.0f, 1e-3f);
    engine::Node3D* last = named("V151Pickup_secret_dog_2");
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->global_position().x, -7.0f, 1e-3f);
    EXPECT_NEAR(last->global_position().z, 78.0f, 1e-3f);

    // A relic picked up is in the backpack, and the next load of the era lays it no more.
    world->player->set_global_position(first->global_position());
    EXPECT_TRUE(progress->collect("secret_dog_0"));
    EXPECT_EQ(records::held(game->state, "secret_dog_0"), 1);
    // The removal may be immediate or deferred, so a node that is still found passes if it is
    // queued for deletion.
    EXPECT_TRUE(named("V151Pickup_secret_dog_0") == nullptr ||
                named("V151Pickup_secret_dog_0")->is_queued_for_deletion());
    // Emptied so that the list holds only what the second load lays.
    world->interactables.clear();
    QNV50Companions::build(*world, 5);
    EXPECT_EQ(relics(), (std::vector<std::string>{"secret_dog_1", "secret_dog_2"}));
}

// The menu's two choices adopt or summon in their stripes; an unowned pet outside its era, or without its relics,
// is refused and the menu stays open; the owned pet takes the other stripes at once.
TEST_F(KeeperTest, TheKeepersChoicesAdoptSummonRecolourAndRefuse) {
    // One press of a choice and what it must leave behind. The relics and owned fields set up the
    // state; adopted means that a pet stands in the world afterwards, which also covers an owned
    // one that is merely summoned.
    struct Case {
        const char* name;
        int era;
        bool relics;
        bool owned;
        const char* choice;
        std::string notice;
        bool adopted;
        std::vector<std::string> colours;
    };
    // Each refusal lacks one thing: the first has the relics but the wrong era, the second the
    // right era but no relics. The last case has neither, and passes because the dog is already
    // owned.
    const std::vector<Case> cases = {
        {"outside its era", 0, true, false, "CYAN / BLUE", QNV151Progress::ERA_TEXT, false, {}},
        {"without relics", 5, false, false, "CYAN / BLUE", QNV151Progress::RELICS_TEXT, false, {}},
        {"adopted in era 5", 5, true, false, "CYAN / BLUE", "", true, {"64eaff", "6385ff"}},
        {"adopted in its own era", 4, true, false, "AMBER / VIOLET", "", true, {"ffbd6b", "db77ff"}},
        {"owned, summoned anywhere", 1, false, true, "AMBER / VIOLET", "", true, {"ffbd6b", "db77ff"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->state["era"] = c.era;
        game->state["inventory"] = Variant::object();
        // The state is rebuilt for each case. If the dog adopted in the third case stayed in the
        // list, the fourth would test a summon instead of an adoption.
        game->state["companions"] = c.owned ? Variant::array({"dog"}) : Variant::array();
        game->state["companion"] = "";
        game->state["flags"] = Variant::object();
        // Drops the previous case's pet, so one found after the press was made by this case.
        world->companion.reset();
        if (c.relics) {
            relics_in_pack("dog");
        }
        notices.clear();
        QNV50Companions::menu(*ui, "dog");
        ASSERT_EQ(ui->current_menu, "v50_companions");
        engine::Button* choice = button(c.choice);
        ASSERT_NE(choice, nullptr);
        choice->press();
        // An empty string stands for no notice at all, so the successful cases also check that
        // nothing was said.
        EXPECT_EQ(notices.empty() ? "" : notices.back(), c.notice);
        EXPECT_EQ(ui->current_menu, c.adopted ? "" : "v50_companions") << "a refusal keeps the menu open";
        auto* pet = dynamic_cast<QNCompanion*>(world->companion.get());
        EXPECT_EQ(pet != nullptr, c.adopted);
        // An owned dog must still be in the list after its summoning, and a refused one must not
        // have got in.
        EXPECT_EQ(records::holds(engine::field(game->state, "companions"), "dog"), c.adopted || c.owned);
        if (pet != nullptr) {
            EXPECT_EQ(pet->kind, "dog");
            EXPECT_TRUE(striped(pet, c.colours));
        } else {
            // The flags were emptied above, so the key can be present only if the refused press
            // wrote it.
            EXPECT_FALSE(engine::has_field(engine::field(game->state, "flags"), QNV50Companions::VARIANT_FLAG))
                << "a refusal leaves the stripes as they were";
        }
        // A refusal leaves its menu open; closing it lets the next case start without one.
        ui->clear_modal();
    }
    // The owned pet, summoned cyan, then amber: the new stripes show at once.
    QNV50Companions::menu(*ui, "dog");
    // The last case left an owned dog in amber, so this press is already a change of stripes on a
    // pet that is out.
    button("CYAN / BLUE")->press();
    EXPECT_TRUE(striped(world->companion.get(), {"64eaff", "6385ff"}));
    // A successful choice closes the menu, so it has to be opened again before the second press.
    QNV50Companions::menu(*ui, "dog");
    button("AMBER / VIOLET")->press();
    EXPECT_TRUE(striped(world->companion.get(), {"ffbd6b", "db77ff"}));
    // The flag holds the variant's number, and 1 is the amber and violet pair.
    EXPECT_EQ(engine::int_field(engine::field(game->state, "flags"), QNV50Companions::VARIANT_FLAG), 1);
}

// The list button hands over to the companions screen; online the choices change nothing.
TEST_F(KeeperTest, TheListOpensTheCompanionsScreenAndOnlineNothingIsAdopted) {
    QNV50Companions::menu(*ui, "raptor");
    button("ALL COMPANIONS / RELIC LOCATIONS")->press();
    EXPECT_EQ(ui->current_menu, "v16_profile");
    EXPECT_EQ(engine::to_text(ui->modal->get_meta("v16_tab")), "companions");

    // The raptor is owned, so neither era nor relics could refuse the summon; being online is the
    // only thing left that stops it.
    game->state["companions"] = Variant::array({"raptor"});
    ASSERT_NO_FATAL_FAILURE(go_online());
    QNV50Companions::menu(*ui, "raptor");
    button("CYAN / BLUE")->press();
    EXPECT_EQ(world->companion.get(), nullptr);
    EXPECT_EQ(ui->current_menu, "v50_companions");
}

} // namespace
