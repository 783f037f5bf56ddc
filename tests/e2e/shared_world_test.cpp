// The real dedicated server and two headless game clients in era 0's world, on loopback: what one player builds,
// opens and takes down, both see; only the owner may take a building down, and its cost and contents come back
// within the count limit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/world/construction.h"
#include "game/world/terrain_state.h"
#include "game/world/v18_catalog.h"
#include "tests/e2e/two_players.h"

using engine::Variant;
using testing_env::OnlineDevice;

namespace {

constexpr int64_t ERA = 0;
// A new account's wood.
constexpr int64_t WOOD = 80;
const std::string CHEST_UID = "v18_standing_chest";

// Both players' accounts wait in era 0's world beside a chest of the first player that holds wood and herbs.
class SharedWorld : public testing_env::TwoPlayerServerTest {
protected:
    glm::dvec3 door_at{0.0};
    glm::dvec3 chest_at{0.0};
    glm::dvec3 stand_at{0.0};

    Variant chest_row() const {
        return Variant{{"uid", CHEST_UID},
                       {"id", "chest"},
                       {"era", ERA},
                       {"pos", at(chest_at)},
                       {"rotation", 0},
                       {"cost", Variant{{"wood", 6}}},
                       {"owner", a->account_id()},
                       {"hp", 300.0},
                       {"max_hp", 300.0},
                       {"open", false},
                       {"storage", Variant{{"wood", 900}, {"herb", 4}}},
                       {"v29_height", true}};
    }
    // Ground near the era's arrival where a door and, a cell beside it, a chest may stand.
    bool prepare() override {
        engine::SceneTree& tree = a->tree();
        for (int i = 0; i < 400; ++i) {
            const double x = -30.0 + 3.0 * (i % 20);
            const double z = -15.0 + 3.0 * (i / 20);
            door_at = glm::dvec3(QNV18Catalog::ground(&tree, ERA, x, z));
            chest_at = glm::dvec3(QNV18Catalog::ground(&tree, ERA, x, z + 3.0));
            stand_at = glm::dvec3(QNV18Catalog::ground(&tree, ERA, x + 1.5, z + 1.5));
            const Variant door{{"id", "door"}, {"era", ERA}, {"pos", at(door_at)}, {"rotation", 0}};
            const Variant chest{{"id", "chest"}, {"era", ERA}, {"pos", at(chest_at)}, {"rotation", 0}};
            const QNTerrainState& terrain = tree.service<QNTerrainState>();
            if (QNV18Catalog::place_ok(terrain, chest, Variant::object()) &&
                QNV18Catalog::place_ok(terrain, door, Variant{{CHEST_UID, chest}})) {
                return true;
            }
        }
        ADD_FAILURE() << "no free ground in era 0";
        return false;
    }
    Variant account(OnlineDevice& device) override {
        Variant made = device.ledger().new_account();
        made["era"] = ERA;
        made["v32_map"] = "world";
        made["position"] = at(stand_at);
        made["v53_campaign_linked"] = true;
        made["inventory"]["herb"] = 1;
        return made;
    }
    Variant structures() override { return Variant{{CHEST_UID, chest_row()}}; }
    // The session starts on the Nexus of era 0; the profile naming era 0's world sends the client there, and
    // its join completes in that world.
    void enter_world(OnlineDevice& device) { enter(device, "world"); }

    int64_t held(OnlineDevice& device, const std::string& item) {
        return engine::int_field(engine::field(device.ledger().profile, "inventory"), item);
    }
    static bool holds(OnlineDevice& device, const std::string& uid) {
        return engine::has_field(device.ledger().structures, uid);
    }
    // The structure entry the client's world root shows for the uid, or null.
    static const StructureEntry* shown(OnlineDevice& device, const std::string& uid) {
        const QNWorld* world = device.world();
        if (world == nullptr) {
            return nullptr;
        }
        for (const StructureEntry& entry : world->structures) {
            if (engine::text_field(entry.data, "uid") == uid) {
                return &entry;
            }
        }
        return nullptr;
    }
    // Whether the shown building's door leaf stands turned a quarter and the building is marked open.
    static bool shown_open(OnlineDevice& device, const std::string& uid) {
        const StructureEntry* entry = shown(device, uid);
        engine::Node3D* node = entry != nullptr ? entry->node.get() : nullptr;
        if (node == nullptr) {
            return false;
        }
        auto* leaf = dynamic_cast<engine::Node3D*>(node->find_child("DoorLeaf", true));
        return leaf != nullptr && std::abs(std::abs(leaf->rotation().y) - construction::QUARTER) < 1e-3 &&
               engine::to_bool(node->get_meta("door_open"));
    }
};

TEST_F(SharedWorld, WhatOnePlayerBuildsOpensAndTakesDownBothSee) {
    a->play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter_world(*a));
    b->play_online(address());
    ASSERT_NO_FATAL_FAILURE(enter_world(*b));

    // The chest standing before either signed in came with each login.
    for (OnlineDevice* device : {a.get(), b.get()}) {
        EXPECT_EQ(device->ledger().seed, SEED);
        EXPECT_TRUE(holds(*device, CHEST_UID));
    }

    const std::string door = "v18_" + a->account_id().substr(0, 16) + "_" +
                             std::to_string(engine::int_field(a->ledger().profile, "seq") + 1);
    const Reply built = ask(*a, "build", Variant{{"id", "door"}, {"era", ERA}, {"pos", at(door_at)}, {"rotation", 0}});
    ASSERT_TRUE(built.ok) << built.message;
    EXPECT_EQ(held(*a, "wood"), WOOD - 7);
    ASSERT_TRUE(run_until([&] { return holds(*a, door) && holds(*b, door); })) << "both receive the snapshot";
    EXPECT_TRUE(run_until([&] { return shown(*a, door) != nullptr && shown(*b, door) != nullptr; }))
        << "both show the building";

    const Reply stranger = ask(*b, "remove", Variant{{"uid", door}});
    EXPECT_FALSE(stranger.ok);
    EXPECT_EQ(stranger.message, "Doar proprietarul poate demonta.");
    EXPECT_TRUE(holds(*a, door));

    const Reply opened = ask(*a, "door", Variant{{"uid", door + "_door"}, {"open", true}});
    ASSERT_TRUE(opened.ok) << opened.message;
    EXPECT_TRUE(run_until([&] {
        return engine::bool_field(engine::field(b->ledger().structures, door), "open") && shown_open(*a, door) &&
               shown_open(*b, door);
    })) << "the leaf turns on both clients";

    // The door's whole cost comes back, and the chest's cost and contents.
    const Reply door_down = ask(*a, "remove", Variant{{"uid", door}});
    ASSERT_TRUE(door_down.ok) << door_down.message;
    EXPECT_EQ(held(*a, "wood"), WOOD);
    const Reply chest_down = ask(*a, "remove", Variant{{"uid", CHEST_UID}});
    ASSERT_TRUE(chest_down.ok) << chest_down.message;
    EXPECT_EQ(held(*a, "wood"), WOOD + 6 + 900);
    EXPECT_EQ(held(*a, "herb"), 1 + 4);
    for (const auto& [item, count] : engine::field(a->ledger().profile, "inventory").items()) {
        EXPECT_LE(engine::to_int(count, 0), 9999) << item;
    }
    EXPECT_TRUE(run_until([&] {
        return !holds(*a, door) && !holds(*b, door) && !holds(*a, CHEST_UID) && !holds(*b, CHEST_UID) &&
               shown(*a, door) == nullptr && shown(*b, door) == nullptr;
    })) << "both clients let the buildings go";
    EXPECT_TRUE(server->running()) << server->err();
}

} // namespace
