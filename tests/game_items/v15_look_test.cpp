// Gear on figures: the holders and the legacy outfit with gear mode off, in partial mode and online; what each
// kind of worn piece draws (cloth details, tier pieces, studs by level, insets, plates); the colours, families
// and shared materials of rows; the inset material; the bevelled plate; and the leather split by bone weights.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/scene3d/mesh.h"
#include "game/geometry/v14_materials.h"
#include "game/items/v15_equipment.h"
#include "game/items/v15_equipment_look.h"
#include "game/items/v17_gear.h"
#include "game/items/v19_materials.h"
#include "game/items/v22_gear.h"
#include "game/items/v24_wardrobe.h"
#include "game/items/v25_weapons.h"
#include "game/player/avatar.h"
#include "game/player/player.h"
#include "game/raids/v52_items_standin.h"
#include "game/world/world.h"
#include "game/world/zone_builders.h"
#include "tests/support/game_tree.h"

namespace {

namespace E = QNV15Equipment;
using engine::Color;
using engine::Material;
using engine::Mesh;
using engine::MeshArrays;
using engine::MeshInstance3D;
using engine::Node;
using engine::Node3D;
using engine::Variant;

// A worn map of every slot in one tier and rarity, and their levels.
Variant full_set(int tier, const char* rarity) {
    // Holds the worn map alone; levels are passed to look separately, and an empty level map draws
    // the pieces as level 0.
    Variant worn = Variant::object();
    for (const std::string_view slot : E::SLOTS) {
        worn[std::string(slot)] = E::item_id(tier, slot, rarity);
    }
    return worn;
}

class GearLook : public testing_env::GameTreeTest {
protected:
    AvatarModel m;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        // The figure is built after the base set-up because it needs the tree's root for its
        // parent node.
        m = figure();
    }

    // The knight outfit supplies the legacy helmet, plates and shield that gear must hide or leave
    // alone. Each call adds a new parent under the root, so a test can compare several figures in
    // one tree.
    AvatarModel figure() {
        AvatarModel made = QNAvatar::create(tree.root()->add_new<Node3D>("parent"));
        QNHumanoid::outfit(made, "knight", true, 0);
        return made;
    }

    // Every bone that may carry gear, by slot.
    static std::vector<Node3D*> bones(const AvatarModel& a, std::string_view slot) {
        // Limbs are stored as lists with one entry per side, so a slot on limbs yields more than
        // one bone and the first of them stands for one side.
        const auto pair = [](const std::vector<engine::NodeRef<Node3D>>& refs) {
            std::vector<Node3D*> out;
            for (const auto& r : refs) {
                out.push_back(r.get());
            }
            return out;
        };
        if (slot == "helmet") {
            return {a.head.get()};
        }
        if (slot == "torso") {
            return {a.torso.get()};
        }
        if (slot == "shield") {
            return {a.shield.get()};
        }
        if (slot == "pants") {
            return pair(a.legs);
        }
        // Boots hang on the knee bones and pants on the leg bones, so the two slots never share a
        // holder.
        if (slot == "boots") {
            return pair(a.knees);
        }
        // Whatever is not named above ends at the hands. That is right for gloves, but a misspelt
        // slot would be looked up there too.
        return pair(slot == "elbows" ? a.elbows : a.hands);
    }

    // Children of the slot's first holder named so (0 without a holder).
    static int count(const AvatarModel& a, std::string_view slot, std::string_view name) {
        // The search does not descend, so it finds a holder placed directly on this bone and not
        // one on a bone further down. Only the first bone is inspected, so counts for paired slots
        // are per side.
        const Node* holder = bones(a, slot).front()->find_child(E::HOLDER, false);
        int n = 0;
        for (size_t i = 0; holder != nullptr && i < holder->get_child_count(); ++i) {
            n += holder->get_child(i)->name == name ? 1 : 0;
        }
        return n;
    }

    static bool has_holder(const AvatarModel& a, std::string_view slot) {
        return bones(a, slot).front()->find_child(E::HOLDER, false) != nullptr;
    }

    // The material the body draws the surface of that own name with; null when no surface has the name.
    static std::shared_ptr<Material> surface(const AvatarModel& a, const std::string& name) {
        // A surface is recognised by the name of its own material, but the material returned is
        // the active one. That is how an override set by gear becomes visible while the surface
        // can still be found under its old name.
        for (const auto& ref : a.body_meshes) {
            const MeshInstance3D* body = ref.get();
            for (size_t s = 0; body != nullptr && body->mesh && s < body->mesh->surface_count(); ++s) {
                if (body->surface_material(s) && body->surface_material(s)->resource_name == name) {
                    return body->active_material(s);
                }
            }
        }
        return nullptr;
    }

    static bool shield_meshes_shown(const AvatarModel& a) {
        // Looks at direct children of the shield bone, so meshes inside the gear holder do not
        // count as the legacy shield. One hidden mesh is enough to give false.
        bool shown = true;
        for (const auto& child : a.shield->get_children()) {
            if (const auto* mesh = dynamic_cast<const MeshInstance3D*>(child.get())) {
                shown = shown && mesh->is_visible();
            }
        }
        return shown;
    }

    static bool plates_shown(const AvatarModel& a) {
        bool shown = true;
        for (const auto& plate : a.plates) {
            shown = shown && plate->is_visible();
        }
        return shown;
    }

    // Writes the worn map and the mode but no levels; a test that needs levels sets "v15_gear"
    // itself.
    void wear_solo(const Variant& worn) {
        game->state["v15_equipped"] = worn;
        game->state["v15_gear_mode"] = true;
    }
};

TEST_F(GearLook, GearModeOffTakesEveryHolderAwayAndShowsTheLegacyShield) {
    // Gear is drawn first, so the second call has holders to remove and a hidden shield to bring
    // back.
    E::look(m, full_set(2, "Epic"), Variant::object(), true);
    for (const std::string_view slot : E::SLOTS) {
        EXPECT_TRUE(has_holder(m, slot)) << slot;
    }
    EXPECT_FALSE(shield_meshes_shown(m));
    EXPECT_FALSE(m.helmet->is_visible());
    // What the outfit shows stays as it is.
    m.helmet->set_visible(true);
    // The two parts get opposite values, helmet shown and one plate hidden. Switching gear off
    // must leave both, so neither showing everything nor hiding everything would pass.
    m.plates[0]->set_visible(false);
    E::look(m, full_set(2, "Epic"), Variant::object(), false);
    for (const std::string_view slot : E::SLOTS) {
        // Walks every bone of the slot, unlike has_holder, because a holder left on the second arm
        // or leg would otherwise go unnoticed.
        for (Node3D* bone : bones(m, slot)) {
            EXPECT_EQ(bone->find_child(E::HOLDER, false), nullptr) << slot;
        }
    }
    EXPECT_TRUE(shield_meshes_shown(m));
    EXPECT_TRUE(m.helmet->is_visible());
    EXPECT_FALSE(m.plates[0]->is_visible());
    EXPECT_TRUE(m.pack->is_visible());
}

TEST_F(GearLook, SoloCustomSlotsDrawOnlyTheListedGearAndOnlineEverySlot) {
    wear_solo(full_set(1, "Common"));
    // Every slot has a worn piece, but only the helmet is listed. The list decides which slots are
    // drawn as gear; the rest keep the legacy outfit.
    game->state["v24_custom_slots"] = Variant::array({"helmet"});
    E::look(m, *game);
    EXPECT_TRUE(has_holder(m, "helmet"));
    EXPECT_FALSE(m.helmet->is_visible());
    for (const char* slot : {"torso", "pants", "boots", "gloves", "elbows", "shield"}) {
        EXPECT_FALSE(has_holder(m, slot)) << slot;
    }
    EXPECT_TRUE(plates_shown(m)) << "the legacy plates";
    EXPECT_TRUE(shield_meshes_shown(m)) << "the legacy shield";

    ASSERT_NO_FATAL_FAILURE(go_online());
    // A new figure is used so that the helmet holder from the solo look cannot count. The test
    // leaves the custom slot list in place, and online all seven slots are expected all the same.
    AvatarModel online = figure();
    E::look(online, *game);
    for (const std::string_view slot : E::SLOTS) {
        EXPECT_TRUE(has_holder(online, slot)) << slot;
    }
    EXPECT_FALSE(plates_shown(online));
    EXPECT_FALSE(shield_meshes_shown(online));
}

TEST_F(GearLook, TheSoloStateGivesLevelsAndMode) {
    const std::string shield = E::item_id(2, "shield");
    wear_solo(Variant{{"shield", shield}});
    // The piece is at level 2 and a shield shows one stud more than its level, so three studs
    // prove that the level was read from the state.
    game->state["v15_gear"] = Variant{{shield, 2}};
    E::look(m, *game);
    EXPECT_EQ(count(m, "shield", E::STUD), 3);
    game->state["v15_gear_mode"] = false;
    E::look(m, *game);
    EXPECT_FALSE(has_holder(m, "shield"));
}

// What one worn piece draws on its slot's first bone.
struct Drawn {
    const char* what;
    std::string slot;
    std::string id;
    int64_t level;
    int pieces; // "V15Piece"
    int trims;  // "V15Trim"
    int studs;  // "V15Stud"
    int stitches;
    int insets;
    bool plates;
};

TEST_F(GearLook, EachPieceDrawsItsTierPiecesOrItsClothDetails) {
    // Studs follow the level, with one extra on a shield: boots at level 2 have two, a shield at
    // level 3 has four, and a shield at level 9 also has four because the level is limited to 3.
    // Insets appear for Epic, Legendary and Mythic and not for Common or Rare. The tier-0 torso
    // and pants are drawn as cloth, so even the Legendary torso has stitches and no insets.
    const std::vector<Drawn> cases = {
        {"tier-0 Legendary torso: stitches and collar only", "torso", E::item_id(0, "torso", "Legendary"), 0, 0, 0, 0,
         8, 0, false},
        {"tier-0 Legendary helmet: cap, crest, insets, plates", "helmet", E::item_id(0, "helmet", "Legendary"), 0, 1, 1,
         0, 0, 3, true},
        {"tier-0 neon torso stays cloth", "torso", "gear_v22_torso_legendary", 0, 0, 0, 0, 8, 0, false},
        {"tier-0 pants: six stitches down each leg", "pants", E::item_id(0, "pants"), 0, 0, 0, 0, 6, 0, false},
        {"level-3 shield: four studs", "shield", E::item_id(1, "shield"), 3, 1, 1, 4, 0, 0, true},
        {"level-0 shield: one stud", "shield", E::item_id(1, "shield"), 0, 1, 1, 1, 0, 0, true},
        {"Epic shield: four insets", "shield", E::item_id(1, "shield", "Epic"), 0, 1, 1, 1, 0, 4, true},
        {"tier-1 helmet: cap and cheek guards", "helmet", E::item_id(1, "helmet"), 0, 3, 0, 0, 0, 0, true},
        {"tier-3 helmet: the cap alone", "helmet", E::item_id(3, "helmet"), 2, 1, 0, 2, 0, 0, true},
        {"tier-3 torso: plate, two pads, collar trim", "torso", E::item_id(3, "torso", "Mythic"), 1, 3, 1, 1, 0, 3,
         true},
        {"tier-2 torso: one chest plate", "torso", E::item_id(2, "torso", "Rare"), 0, 1, 1, 0, 0, 0, true},
        {"Legendary pants: a band above the knee", "pants", E::item_id(2, "pants", "Legendary"), 0, 1, 1, 0, 0, 2,
         true},
        {"boots at level 2: two bands", "boots", E::item_id(4, "boots"), 2, 2, 1, 2, 0, 0, true},
        {"Legendary elbows: cup and trim plate", "elbows", E::item_id(1, "elbows", "Legendary"), 0, 1, 1, 0, 0, 1,
         true},
        {"gloves: shell and cuff", "gloves", E::item_id(3, "gloves"), 0, 1, 1, 0, 0, 0, true},
        {"a level beyond the upgrades counts as the last", "shield", E::item_id(1, "shield"), 9, 1, 1, 4, 0, 0, true},
        {"an unknown id draws nothing", "torso", "gear_9_torso_common", 0, 0, 0, 0, 0, 0, false},
    };
    for (const Drawn& c : cases) {
        SCOPED_TRACE(c.what);
        // The same figure is dressed again for every case, and several cases use the same slot.
        // Each call must therefore replace what the previous one drew; leftovers would add to the
        // counts. The worn map names a single slot, so no other piece takes part.
        E::look(m, Variant{{c.slot, c.id}}, Variant{{c.id, c.level}}, true);
        EXPECT_EQ(count(m, c.slot, E::PIECE), c.pieces);
        EXPECT_EQ(count(m, c.slot, E::TRIM), c.trims);
        EXPECT_EQ(count(m, c.slot, E::STUD), c.studs);
        EXPECT_EQ(count(m, c.slot, E::STITCH), c.stitches);
        EXPECT_EQ(count(m, c.slot, QNV17Gear::INSET), c.insets);
        // Compared as present or absent, matching the boolean in the table.
        EXPECT_EQ(count(m, c.slot, QNV22Gear::PLATE) > 0, c.plates);
    }
}

TEST_F(GearLook, PiecesTakeTheRowsColourAndTheTrimItsRarity) {
    const std::string torso = E::item_id(0, "torso", "Legendary");
    E::look(m, Variant{{"torso", torso}}, Variant::object(), true);
    const Variant& row = E::row(torso);
    // Materials are compared by pointer. This works because QNV19Materials returns the same object
    // for the same key, so asking for the expected row and colour yields the very material the
    // body should be using.
    EXPECT_EQ(surface(m, "Tunic"), QNV19Materials::material(row, Color::hex("70404a"))) << "the recoloured tunic";
    EXPECT_EQ(count(m, "torso", "V24Collar"), 1);

    const std::string gloves = E::item_id(0, "gloves", "Legendary");
    const std::string helmet = E::item_id(2, "helmet", "Legendary");
    // This call leaves the torso out, so the figure now wears gloves and helmet alone.
    E::look(m, Variant{{"gloves", gloves}, {"helmet", helmet}}, Variant::object(), true);
    EXPECT_EQ(surface(m, "LeatherGloves"), QNV19Materials::material(E::row(gloves), Color::hex("252b30")));
    // Gloves, boots and the remaining leather are separate surfaces of the body. Colouring the
    // gloves must not reach the general leather surface.
    EXPECT_NE(surface(m, "Leather"), surface(m, "LeatherGloves")) << "the rest of the leather keeps its own";
    const auto* crest = dynamic_cast<MeshInstance3D*>(m.head->find_child(E::HOLDER, false)->find_child(E::TRIM));
    ASSERT_NE(crest, nullptr);
    EXPECT_EQ(crest->material_override, QNV14Materials::get_mat("paint", Color::hex(E::GOLD_TRIM)));

    // A Rare helmet is given level 1 because at level 0 it would have no stud to inspect. Its stud
    // is grey, while the Legendary crest above is gold.
    const std::string rare = E::item_id(2, "helmet", "Rare");
    E::look(m, Variant{{"helmet", rare}}, Variant{{rare, 1}}, true);
    const auto* stud = dynamic_cast<MeshInstance3D*>(m.head->find_child(E::HOLDER, false)->find_child(E::STUD));
    ASSERT_NE(stud, nullptr);
    EXPECT_EQ(stud->material_override, QNV14Materials::get_mat("paint", Color::hex(E::GREY_TRIM)));
}

TEST_F(GearLook, TwoPlayersInTheSameEpicTorsoShareOneMaterial) {
    const std::string torso = E::item_id(3, "torso", "Epic");
    AvatarModel other = figure();
    // Cleared after both figures exist, so the size measured next comes from the gear and not from
    // building the bodies.
    QNV19Materials::clear_cache();
    E::look(m, Variant{{"torso", torso}}, Variant::object(), true);
    const size_t after_one = QNV19Materials::cache_size();
    E::look(other, Variant{{"torso", torso}}, Variant::object(), true);
    // The second figure adds no entry, so every material it needed was already in the cache.
    EXPECT_EQ(QNV19Materials::cache_size(), after_one);
    // Without this check two absent surfaces would compare equal as null pointers.
    ASSERT_NE(surface(m, "Tunic"), nullptr);
    EXPECT_EQ(surface(m, "Tunic"), surface(other, "Tunic"));
    const auto* chest = dynamic_cast<MeshInstance3D*>(m.torso->find_child(E::HOLDER, false)->find_child(E::PIECE));
    const auto* theirs = dynamic_cast<MeshInstance3D*>(other.torso->find_child(E::HOLDER, false)->find_child(E::PIECE));
    EXPECT_EQ(chest->material_override, theirs->material_override);
}

TEST_F(GearLook, PlatesAndInsetsCastNoShadowAndPlatesHideFarAway) {
    E::look(m, full_set(4, "Legendary"), Variant::object(), true);
    // Level 0 and no level map, so studs play no part; the two counters prove that the checks
    // inside the loops really ran for both kinds of child.
    int plates = 0;
    int insets = 0;
    for (const std::string_view slot : E::SLOTS) {
        for (Node3D* bone : bones(m, slot)) {
            for (const auto& child : bone->find_child(E::HOLDER, false)->get_children()) {
                const auto* mesh = dynamic_cast<const MeshInstance3D*>(child.get());
                // Every direct child of a holder in this set is expected to be a mesh, so the
                // checks below can read it without a further test.
                ASSERT_NE(mesh, nullptr);
                if (mesh->name == QNV22Gear::PLATE) {
                    ++plates;
                    EXPECT_EQ(mesh->cast_shadow, engine::ShadowCasting::Off);
                    EXPECT_FLOAT_EQ(mesh->visibility_range_end, 56.0f);
                    EXPECT_TRUE(mesh->has_meta("equipment_component"));
                } else if (mesh->name == QNV17Gear::INSET) {
                    ++insets;
                    EXPECT_EQ(mesh->cast_shadow, engine::ShadowCasting::Off);
                    EXPECT_TRUE(mesh->has_meta("v17_neon"));
                    // All insets of one rarity and tier use a single shared material, so this too
                    // is a pointer comparison.
                    EXPECT_EQ(mesh->material_override, QNV17Gear::material("Legendary", 4));
                }
            }
        }
    }
    EXPECT_GT(plates, 20);
    // Remembered after the first figure. The second wears the same set, so each plate size it
    // needs is already known and the number may not grow.
    const size_t meshes = QNV22Gear::plate_mesh_count();
    AvatarModel other = figure();
    E::look(other, full_set(4, "Legendary"), Variant::object(), true);
    EXPECT_EQ(QNV22Gear::plate_mesh_count(), meshes) << "one plate mesh per size";
    // Helmet 3, torso 3, shield 4, and per side pants 2, boots 2, elbows 1, gloves 1.
    EXPECT_EQ(insets, 3 + 3 + 4 + 2 * (2 + 2 + 1 + 1));
}

TEST_F(GearLook, AstralRowsGoToTheirOwnVisualsAndTheOthersToTheFloodedCityAccents) {
    // The counter is static and keeps its value from test to test, so only the difference caused
    // by this look is meaningful.
    const int before = QNV52Items::gear_visuals;
    E::look(m,
            Variant{{"torso", "gear_v61_70_torso"},
                    {"helmet", E::item_id(2, "helmet")},
                    {"pants", E::item_id(0, "pants", "Legendary")}},
            Variant::object(), true);
    // Three pieces are worn and one visit is counted. The astral torso takes its own path and the
    // tier-0 pants are drawn as cloth, which leaves the helmet.
    EXPECT_EQ(QNV52Items::gear_visuals - before, 1) << "only the helmet reaches the accents";
    EXPECT_EQ(count(m, "torso", E::PIECE), 0) << "the astral torso draws no tier pieces";
    // The holder still exists and has exactly one child, which is the astral visual; plates, studs
    // or insets of the ordinary path would raise the number.
    EXPECT_EQ(m.torso->find_child(E::HOLDER, false)->get_child_count(), 1u);
}

struct Shade {
    const char* what;
    Variant row;
    std::string colour;
    std::string family;
    std::string label;
};

TEST(GearRows, ColourFamilyAndLabelOfEachKindOfRow) {
    // The rows are built by hand and need not be in the catalogue. This allows a slot such as
    // "cape", and it shows that colour and family are worked out from the row's fields and its id.
    const auto row = [](const char* id, const char* slot, int tier, const char* rarity) {
        return Variant{{"id", id}, {"slot", slot}, {"tier", tier}, {"rarity", rarity}};
    };
    // Rare lightens the tier's colour by 0.07. The expected text is produced with the same
    // conversion as the result, so both are rounded alike.
    const std::string rare_steel = QNV19Materials::hex(Color::hex("a3adb4").lightened(0.07f));
    // Tier and slot decide first: tier 1 is cloth for pants but metal for a helmet, and tier 2 is
    // chain for torso and elbows but metal for boots. Mythic turns a tier-1 torso into arcane.
    // Named sets come before these rules: neon rows are tech or metal although their tier is 0,
    // the lava helmet stays leather although it is Mythic, and the rift armour is arcane although
    // it is Legendary. A tier-0 row with an unlisted slot takes the colour of pants.
    const std::vector<Shade> cases = {
        {"tier-0 helmet", row("gear_0_helmet_common", "helmet", 0, "Common"), "554135", "leather", "Piele cusută"},
        {"tier-0 torso", row("gear_0_torso_common", "torso", 0, "Common"), "70404a", "leather", "Piele cusută"},
        {"tier-0 pants", row("gear_0_pants_common", "pants", 0, "Common"), "796044", "leather", "Piele cusută"},
        {"tier-0 boots", row("gear_0_boots_common", "boots", 0, "Common"), "392e29", "leather", "Piele cusută"},
        {"tier-0 gloves", row("gear_0_gloves_common", "gloves", 0, "Common"), "252b30", "leather", "Piele cusută"},
        {"tier-0 elbows", row("gear_0_elbows_common", "elbows", 0, "Common"), "465448", "leather", "Piele cusută"},
        {"tier-0 shield", row("gear_0_shield_common", "shield", 0, "Common"), "685544", "leather", "Piele cusută"},
        {"tier-0 other slot", row("gear_0_cape_common", "cape", 0, "Common"), "796044", "leather", "Piele cusută"},
        {"tier-1 pants", row("gear_1_pants_common", "pants", 1, "Common"), "be9758", "cloth", "Țesătură"},
        {"tier-1 helmet", row("gear_1_helmet_common", "helmet", 1, "Common"), "be9758", "metal", "Metal periat"},
        {"Rare tier-2 torso", row("gear_2_torso_rare", "torso", 2, "Rare"), rare_steel, "chain", "Zale medievale"},
        {"tier-2 elbows", row("gear_2_elbows_common", "elbows", 2, "Common"), "a3adb4", "chain", "Zale medievale"},
        {"tier-2 boots", row("gear_2_boots_common", "boots", 2, "Common"), "a3adb4", "metal", "Metal periat"},
        {"tier-3 boots", row("gear_3_boots_epic", "boots", 3, "Epic"), "485b5d", "leather", "Piele cusută"},
        {"tier-3 gloves", row("gear_3_gloves_common", "gloves", 3, "Common"), "485b5d", "tech", "Fibră tehnologică"},
        {"tier-4 torso", row("gear_4_torso_common", "torso", 4, "Common"), "6f9eb4", "tech", "Fibră tehnologică"},
        {"Mythic tier-1", row("gear_1_torso_mythic", "torso", 1, "Mythic"), "be9758", "arcane", "Țesătură runică"},
        {"neon Epic", row("gear_v22_torso_epic", "torso", 0, "Epic"), "334b6a", "tech", "Fibră tehnologică"},
        {"neon Legendary", row("gear_v22_boots_legendary", "boots", 0, "Legendary"), "b69b59", "metal", "Metal periat"},
        {"lava set", row("gear_v23_helmet", "helmet", 3, "Mythic"), "562526", "leather", "Piele cusută"},
        {"rift armour", row("gear_v38_temporal_torso", "torso", 4, "Legendary"), "6f9eb4", "arcane", "Țesătură runică"},
    };
    for (const Shade& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QNV19Materials::hex(QNV24Wardrobe::color(c.row)), c.colour);
        EXPECT_EQ(QNV19Materials::family(c.row), c.family);
        EXPECT_EQ(QNV19Materials::family_label(c.row), c.label);
    }
}

TEST(GearRows, TheMaterialCarriesItsFamilysFinishAndIsKeptPerKey) {
    struct Finish {
        Variant row;
        int family;
        float metal;
        float rough;
    };
    // The family numbers follow the order leather, cloth, metal, chain, tech, arcane. Metal and
    // chain share the metal value 0.72 and differ in roughness, 0.36 against 0.57.
    const std::vector<Finish> cases = {
        {Variant{{"id", "a"}, {"slot", "torso"}, {"tier", 0}, {"rarity", "Common"}}, 0, 0.0f, 0.88f},
        {Variant{{"id", "b"}, {"slot", "pants"}, {"tier", 1}, {"rarity", "Common"}}, 1, 0.0f, 0.88f},
        {Variant{{"id", "c"}, {"slot", "helmet"}, {"tier", 1}, {"rarity", "Common"}}, 2, 0.72f, 0.36f},
        {Variant{{"id", "d"}, {"slot", "torso"}, {"tier", 2}, {"rarity", "Common"}}, 3, 0.72f, 0.57f},
        {Variant{{"id", "e"}, {"slot", "torso"}, {"tier", 4}, {"rarity", "Common"}}, 4, 0.2f, 0.57f},
        {Variant{{"id", "f"}, {"slot", "torso"}, {"tier", 4}, {"rarity", "Mythic"}}, 5, 0.0f, 0.88f},
    };
    for (const Finish& c : cases) {
        SCOPED_TRACE(c.family);
        const auto made = QNV19Materials::material(c.row, Color::hex("336699"));
        EXPECT_EQ(made->shader, QNV19Materials::shader());
        // The getter must name the exact type held. The family is stored as an integer and the
        // finish values as floats, so changing the type of a parameter makes this check fail even
        // if the number is the same.
        EXPECT_EQ(std::get<int>(made->get_shader_parameter("family")), c.family);
        EXPECT_FLOAT_EQ(std::get<float>(made->get_shader_parameter("metal")), c.metal);
        EXPECT_FLOAT_EQ(std::get<float>(made->get_shader_parameter("rough")), c.rough);
        EXPECT_EQ(std::get<Color>(made->get_shader_parameter("tint")), Color::hex("336699"));
        EXPECT_EQ(QNV19Materials::material(c.row, Color::hex("336699")), made);
        // The two colours differ by a single step of blue and still get separate materials, so the
        // key does not merge similar shades.
        EXPECT_NE(QNV19Materials::material(c.row, Color::hex("336698")), made) << "another colour";
    }
    const Variant epic{{"id", "x"}, {"slot", "torso"}, {"tier", 3}, {"rarity", "Epic"}};
    const Variant legendary{{"id", "y"}, {"slot", "torso"}, {"tier", 3}, {"rarity", "Legendary"}};
    const Variant helmet{{"id", "z"}, {"slot", "helmet"}, {"tier", 3}, {"rarity", "Epic"}};
    const Color c = Color::hex("485b5d");
    // All three rows have the same tier and colour, so each comparison varies a single part of the
    // key: first the rarity, then the slot.
    EXPECT_NE(QNV19Materials::material(epic, c), QNV19Materials::material(legendary, c)) << "rarity";
    EXPECT_NE(QNV19Materials::material(epic, c), QNV19Materials::material(helmet, c)) << "slot";
    EXPECT_EQ(QNV19Materials::material(epic, c),
              QNV19Materials::material(Variant{{"id", "other"}, {"slot", "torso"}, {"tier", 3}, {"rarity", "Epic"}}, c))
        << "the id is no part of the key";
}

TEST(GearRows, AnEraLoadEmptiesTheMaterialCache) {
    QNV19Materials::material(Variant{{"slot", "torso"}, {"tier", 1}}, Color::hex("112233"));
    // An entry is put in first and confirmed, otherwise the check for an empty cache could pass
    // without anything having been cleared.
    ASSERT_GT(QNV19Materials::cache_size(), 0u);
    // The call goes through the zone builders, the route taken when an era loads, and not directly
    // to the cache's own function.
    zone_builders::v19_materials_clear_cache();
    EXPECT_EQ(QNV19Materials::cache_size(), 0u);
}

TEST(GearRows, TheInsetMaterialOfEachRarity) {
    struct Neon {
        const char* rarity;
        const char* colour;
        float energy;
    };
    // Legendary glows more strongly than the other two, 2.0 against 1.45.
    for (const Neon& c :
         {Neon{"Legendary", "ffe329", 2.0f}, Neon{"Epic", "a85dff", 1.45f}, Neon{"Mythic", "ee78ff", 1.45f}}) {
        SCOPED_TRACE(c.rarity);
        const auto made = QNV17Gear::material(c.rarity, 2);
        // The name joins rarity and tier, for example "V17Neon_Epic2", the same two values that
        // select the cached material.
        EXPECT_EQ(made->resource_name, std::string("V17Neon_") + c.rarity + "2");
        // The base colour is darkened by 0.55 while the emission keeps the full colour, so the
        // brightness of an inset comes mainly from its glow.
        EXPECT_EQ(made->albedo_color, Color::hex(c.colour).darkened(0.55f));
        EXPECT_TRUE(made->emission_enabled);
        EXPECT_EQ(made->emission, Color::hex(c.colour));
        EXPECT_FLOAT_EQ(made->emission_energy_multiplier, c.energy);
        EXPECT_FLOAT_EQ(made->roughness, 0.32f);
        EXPECT_FLOAT_EQ(made->metallic, 0.18f);
        EXPECT_EQ(QNV17Gear::material(c.rarity, 2), made);
        EXPECT_NE(QNV17Gear::material(c.rarity, 3), made);
    }
    // The two lower rarities do not glow, which matches the zero inset counts for Common and Rare
    // pieces.
    EXPECT_FALSE(QNV17Gear::glows("Rare"));
    EXPECT_FALSE(QNV17Gear::glows("Common"));
}

TEST(GearRows, TheBevelledPlateIsAnOctagonalSlabKeptPerSize) {
    const glm::vec3 size{0.4f, 0.2f, 0.05f};
    const auto slab = QNV22Gear::beveled(size);
    ASSERT_NE(slab, nullptr);
    // The same size returns the same mesh, while a change of 0.01 in depth alone gives another, so
    // all three dimensions belong to the key.
    EXPECT_EQ(QNV22Gear::beveled(size), slab);
    EXPECT_NE(QNV22Gear::beveled({0.4f, 0.2f, 0.06f}), slab);
    // Each octagon face is a fan of eight triangles and each of the eight sides is two, so the
    // slab has 16 + 16 = 32.
    EXPECT_EQ(slab->triangle_count(), 8u * 2u + 8u * 2u) << "two fans and eight side quads";
    const MeshArrays& a = slab->surface(0).arrays;
    // The cut is 0.28 of half the shorter side: 0.28 * 0.1 = 0.028. On the edge y = 0.1 the
    // outline therefore ends at x = 0.2 - 0.028 = 0.172 and not at 0.2.
    const float cut = 0.28f * 0.1f;
    bool corner = false;
    bool cut_corner = false;
    for (const glm::vec3& p : a.positions) {
        // Absolute values fold the four corners into one, so a single uncut corner anywhere is
        // enough to set the flag.
        corner = corner || (std::abs(std::abs(p.x) - 0.2f) < 1e-4f && std::abs(std::abs(p.y) - 0.1f) < 1e-4f);
        cut_corner =
            cut_corner || (std::abs(std::abs(p.x) - (0.2f - cut)) < 1e-4f && std::abs(std::abs(p.y) - 0.1f) < 1e-4f);
        EXPECT_LE(std::abs(p.z), 0.025f + 1e-5f);
    }
    EXPECT_FALSE(corner) << "the corners are cut";
    EXPECT_TRUE(cut_corner);
    EXPECT_EQ(a.uvs.size(), a.positions.size());
    // Every face looks outward: its normal points away from the centre.
    const std::vector<glm::vec3> corners = a.corners();
    for (size_t t = 0; t + 2 < corners.size(); t += 3) {
        // The cross product takes its direction from the winding of the triangle, so this tests
        // the order of the corners and not the stored normals. Comparing it with the triangle's
        // middle works because the slab is convex and centred on the origin.
        const glm::vec3 n = glm::cross(corners[t + 1] - corners[t], corners[t + 2] - corners[t]);
        const glm::vec3 middle = (corners[t] + corners[t + 1] + corners[t + 2]) / 3.0f;
        EXPECT_GT(glm::dot(n, middle), 0.0f) << t / 3;
    }
}

// A skinned leather surface of one triangle per case, all corners weighted alike.
struct Weighted {
    const char* what;
    glm::uvec4 joints;
    glm::vec4 weights;
    std::string label;
};

// Each case gets three vertices of its own, so no vertex is shared between triangles with
// different weights. The vertex count also serves as the x offset: triangles start at 0, 3, 6 and
// so on and do not overlap.
std::shared_ptr<Mesh> skinned(const std::vector<Weighted>& triangles, const char* material = "Leather") {
    MeshArrays a;
    for (const Weighted& t : triangles) {
        const auto base = static_cast<float>(a.positions.size());
        for (const glm::vec3& p : {glm::vec3(base, 0, 0), glm::vec3(base, 1, 0), glm::vec3(base + 1, 0, 0)}) {
            a.indices.push_back(static_cast<uint32_t>(a.positions.size()));
            a.positions.push_back(p);
            a.joints.push_back(t.joints);
            a.weights.push_back(t.weights);
        }
    }
    auto own = std::make_shared<engine::StandardMaterial>();
    own->resource_name = material;
    return Mesh::from_arrays(std::move(a), own);
}

TEST(LeatherSplit, EachTriangleGoesToTheLabelItsWeightsFavour) {
    // Weights are summed for boots, gloves and everything else, and the largest sum wins. A tie
    // goes to the rest first: hand 0.5 against another bone 0.5 stays leather, as does a third
    // each. Between hand and shin alone, the boots win. The foot bones count for boots, while
    // thigh and forearm belong to the rest. Unused entries name joint 0 with weight 0 and add
    // nothing.
    const std::vector<Weighted> cases = {
        {"half hand, half shin", {11, 4, 0, 0}, {0.5f, 0.5f, 0, 0}, "LeatherBoots"},
        {"hand and the rest tie", {11, 1, 0, 0}, {0.5f, 0.5f, 0, 0}, "Leather"},
        {"all right hand", {14, 0, 0, 0}, {1, 0, 0, 0}, "LeatherGloves"},
        {"mostly left hand", {11, 10, 0, 0}, {0.7f, 0.3f, 0, 0}, "LeatherGloves"},
        {"right foot", {8, 7, 0, 0}, {0.6f, 0.4f, 0, 0}, "LeatherBoots"},
        {"left foot over the thigh", {5, 3, 0, 0}, {0.6f, 0.4f, 0, 0}, "LeatherBoots"},
        {"thigh", {3, 6, 0, 0}, {0.5f, 0.5f, 0, 0}, "Leather"},
        {"a third each", {11, 4, 2, 0}, {1.0f / 3, 1.0f / 3, 1.0f / 3, 0}, "Leather"},
        {"forearm beats the hand", {10, 11, 0, 0}, {0.6f, 0.4f, 0, 0}, "Leather"},
    };
    for (const Weighted& c : cases) {
        SCOPED_TRACE(c.what);
        const auto source = skinned({c});
        const auto split = QNV24Wardrobe::split(source);
        ASSERT_EQ(split->surface_count(), 1u);
        EXPECT_EQ(split->surface(0).material->resource_name, c.label);
        // The label is written into the material's name, so the split has to work on a copy;
        // renaming the original would also rename it for the source mesh.
        EXPECT_NE(split->surface(0).material, source->surface(0).material) << "a copy of the material";
        // Splitting divides the triangles among surfaces and leaves the vertices as they are, so
        // joints and weights still fit.
        EXPECT_EQ(split->surface(0).arrays.positions, source->surface(0).arrays.positions) << "same vertex data";
    }
    // All nine triangles together produce one surface for each of the three labels. The equal
    // triangle count shows that none is lost or put into two surfaces.
    const auto mixed = QNV24Wardrobe::split(skinned(cases));
    ASSERT_EQ(mixed->surface_count(), 3u);
    EXPECT_EQ(mixed->triangle_count(), cases.size());
}

TEST(LeatherSplit, ASourceIsSplitOnceAndOtherSurfacesStayAsTheyWere) {
    const auto source = skinned({{"hand", {11, 0, 0, 0}, {1, 0, 0, 0}, ""}});
    // The cache may already hold entries from other tests, so growth by one is checked and not an
    // absolute size.
    const size_t before = QNV24Wardrobe::split_cache_size();
    const auto first = QNV24Wardrobe::split(source);
    EXPECT_EQ(QNV24Wardrobe::split(source), first);
    EXPECT_EQ(QNV24Wardrobe::split_cache_size(), before + 1);

    // The weights are entirely on the hand, yet the surface stays whole. The material name
    // "Leather" is what makes a surface eligible, and other surfaces keep even their original
    // material object.
    const auto tunic = skinned({{"hand", {11, 0, 0, 0}, {1, 0, 0, 0}, ""}}, "Tunic");
    const auto kept = QNV24Wardrobe::split(tunic);
    ASSERT_EQ(kept->surface_count(), 1u);
    EXPECT_EQ(kept->surface(0).material, tunic->surface(0).material);

    // This surface has the right name but no skin data, so there is nothing to decide a label by.
    MeshArrays bare;
    bare.positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    auto own = std::make_shared<engine::StandardMaterial>();
    own->resource_name = "Leather";
    const auto unweighted = QNV24Wardrobe::split(Mesh::from_arrays(bare, own));
    ASSERT_EQ(unweighted->surface_count(), 1u);
    EXPECT_EQ(unweighted->surface(0).material, own) << "no indices or weights: copied unchanged";

    const auto box = Mesh::box();
    EXPECT_EQ(QNV24Wardrobe::split(box), box) << "a primitive is no body mesh";
    MeshInstance3D instance;
    instance.mesh = source;
    // The instance ends up with the very mesh that split returned earlier, so the helper uses the
    // same cache. A null instance is accepted and does nothing.
    QNV24Wardrobe::split_leather(&instance);
    EXPECT_EQ(instance.mesh, first);
    QNV24Wardrobe::split_leather(nullptr);
}

TEST_F(GearLook, TheBodyCarriesBootsAndGlovesSurfacesAndBodiesShareTheirSplit) {
    EXPECT_NE(surface(m, "LeatherBoots"), nullptr);
    EXPECT_NE(surface(m, "LeatherGloves"), nullptr);
    // Measured after the first figure. The second body has the same source mesh, so it must find
    // the finished split and add none.
    const size_t splits = QNV24Wardrobe::split_cache_size();
    AvatarModel other = figure();
    EXPECT_EQ(QNV24Wardrobe::split_cache_size(), splits);
    ASSERT_FALSE(other.body_meshes.empty());
    EXPECT_EQ(other.body_meshes[0]->mesh, m.body_meshes[0]->mesh);
}

// The explorer on screen: a piece equipped from the equipment screens, and a firearm crafted in the arsenal.
class ExplorerGear : public testing_env::PlayingWorldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(PlayingWorldTest::SetUp());
        // The tests reach the figure through the player, so a world without one has to stop the
        // set-up here.
        ASSERT_NE(world->player, nullptr);
        // Physics is stopped so that the player's own step does not run while the model is being
        // inspected.
        world->player->set_physics_process(false);
        game->state["level"] = 99;
    }
    // Returns a reference to the live model, so each call sees what the last change drew.
    const AvatarModel& explorer() const { return world->player->model; }
};

TEST_F(ExplorerGear, AnEquippedPieceShowsOnTheExplorerAndACraftedFirearmInTheHand) {
    const std::string helmet = E::item_id(2, "helmet", "Epic");
    E::ensure(*game);
    game->state["v15_gear"][helmet] = 1;
    // The test never calls look itself. The holder found afterwards shows that equipping leads to
    // the explorer being redrawn. Gear mode was off before, so this first piece starts the custom
    // slots with the helmet alone, and the torso gets no holder.
    ASSERT_TRUE(E::equip(*game, helmet));
    const Node* holder = explorer().head->find_child(E::HOLDER, false);
    ASSERT_NE(holder, nullptr) << "the gear helmet";
    // The helmet is Epic, so its holder must contain a glowing inset.
    EXPECT_NE(holder->find_child(QNV17Gear::INSET, false), nullptr);
    EXPECT_EQ(explorer().torso->find_child(E::HOLDER, false), nullptr) << "only the helmet is gear yet";

    game->state["visited"] = Variant::array({0, 3, 1, 5});
    // The inventory is emptied and then filled with exactly what the recipe lists, so the craft
    // has to succeed without any surplus.
    game->state["inventory"] = Variant::object();
    for (const auto& [item, count] : QNV25Weapons::recipe(game->data, "v25_revolver")["cost"].items()) {
        game->state["inventory"][item] = count;
    }
    ASSERT_TRUE(game->craft_equipment("v25_revolver"));
    // The weapon hangs in the hand socket under a holder name of its own, separate from the gear
    // holders. The mark on it names the weapon, which proves that this firearm was drawn and not
    // another.
    const Node* gun = explorer().socket->find_child(QNV25Weapons::HOLDER, false);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->get_meta(QNV25Weapons::WEAPON_MARK), "v25_revolver");
}

} // namespace
