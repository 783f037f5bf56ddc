// Another player's gear on a personal host: the appearance record's worn pieces dress the remote figure in gear
// mode, in the materials every figure shares, and a record without its mode draws no gear.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/scene_tree.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v17_gear.h"
#include "game/items/v19_materials.h"
#include "game/items/v22_gear.h"
#include "game/items/v24_wardrobe.h"
#include "game/online/online.h"
#include "tests/game_online/personal_host.h"

using engine::Variant;

namespace {

// Sends a joined peer's appearance record through the online node in three states, with the mode
// absent, true and false, and checks the figure after each. Worn gear shows up in two places: as
// named child nodes under a holder on the torso, which on_torso() counts, and as the material in
// effect on the tunic surface, which tunic() finds.
constexpr int PEER = 6;

class RemoteGearLook : public testing_env::PersonalHostTest {
protected:
    void SetUp() override {
        // Stops here if the base host did not come up, as the lines below use its network and
        // online node.
        ASSERT_NO_FATAL_FAILURE(PersonalHostTest::SetUp());
        const glm::vec3 at = base + glm::vec3(2, 0, 0);
        add_row(PEER, at, Variant{{"level", 30}});
        online->_join(PEER, at);
        ASSERT_NE(remote(PEER), nullptr);
    }
    // The holder's children of that name on the remote figure's torso.
    int on_torso(std::string_view name) {
        // Without a holder the loop is skipped and the count is 0, so a zero alone does not tell a
        // missing holder from an empty one.
        const engine::Node* holder = remote(PEER)->model.torso->find_child(QNV15Equipment::HOLDER, false);
        int n = 0;
        for (size_t i = 0; holder != nullptr && i < holder->get_child_count(); ++i) {
            n += holder->get_child(i)->name == name ? 1 : 0;
        }
        return n;
    }
    // The surface is picked by the name of its surface material, but the active material is
    // returned, which is the one gear can change. The first match wins, and null means no surface
    // has that name.
    std::shared_ptr<engine::Material> tunic() {
        for (const auto& ref : remote(PEER)->model.body_meshes) {
            for (size_t s = 0; ref && ref->mesh && s < ref->mesh->surface_count(); ++s) {
                if (ref->surface_material(s) && ref->surface_material(s)->resource_name == "Tunic") {
                    return ref->active_material(s);
                }
            }
        }
        return nullptr;
    }
};

TEST_F(RemoteGearLook, AnEpicTorsoOfTheRecordDressesTheAvatarInGearModeOnly) {
    const std::string torso = QNV15Equipment::item_id(3, "torso", "Epic");
    // The record starts without a mode key, which must count as gear mode off even though an item
    // is worn.
    Variant look{{"gender", "male"}, {"equipped", Variant{{"torso", torso}}}, {"levels", Variant{{torso, 2}}}};
    online->_appearance(PEER, look);
    EXPECT_EQ(on_torso(QNV15Equipment::PIECE), 0) << "no mode: the legacy outfit";

    look["mode"] = true;
    online->_appearance(PEER, look);
    const Variant& row = QNV15Equipment::row(torso);
    EXPECT_EQ(tunic(), QNV19Materials::material(row, QNV24Wardrobe::color(row)));
    EXPECT_EQ(on_torso(QNV15Equipment::PIECE), 3) << "the chest plate and the tier's two pads";
    EXPECT_EQ(on_torso(QNV15Equipment::STUD), 2);
    EXPECT_EQ(on_torso(QNV17Gear::INSET), 3);
    EXPECT_GT(on_torso(QNV22Gear::PLATE), 0);

    look["mode"] = false;
    online->_appearance(PEER, look);
    // Asks for the holder itself rather than a count, so an empty holder left behind would fail
    // too.
    EXPECT_EQ(remote(PEER)->model.torso->find_child(QNV15Equipment::HOLDER, false), nullptr);
}

} // namespace
