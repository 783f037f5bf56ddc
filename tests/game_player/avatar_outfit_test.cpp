// The armour looks: each alias in each look era, the red, gold and copper of the dragon armour, redressing that
// leaves nothing behind, the aliases and the look era of the running game, and the garments by surface name.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene3d/surface_builder.h"
#include "game/geometry/materials.h"
#include "game/geometry/visual.h"
#include "game/items/v19_materials.h"
#include "game/player/avatar.h"
#include "tests/support/game_tree.h"

namespace {

using engine::Color;
using engine::Material;
using engine::MeshInstance3D;

class Outfit : public testing_env::GameTreeTest {
protected:
    AvatarModel m;
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(GameTreeTest::SetUp());
        m = QNAvatar::create(tree.root()->add_new<engine::Node3D>("parent"));
        ASSERT_EQ(m.plates.size(), 5u);
        ASSERT_FALSE(m.body_meshes.empty());
    }

    // The material the body draws its surface of that own material name with, null when it has none.
    std::shared_ptr<Material> surface(const std::string& name) const {
        for (const auto& ref : m.body_meshes) {
            const MeshInstance3D* body = ref.get();
            for (size_t s = 0; body != nullptr && body->mesh && s < body->mesh->surface_count(); ++s) {
                if (body->surface_material(s) && body->surface_material(s)->resource_name == name) {
                    return body->active_material(s);
                }
            }
        }
        return nullptr;
    }
};

enum Helmet { NO_HELMET, GREY, GOLD };
enum Tunic { ERA_GARMENT, SUIT, RED };
constexpr int NO_PLATES = 0;
constexpr int COPPER = -1;

struct Look {
    const char* alias;
    int era;
    bool scarf;
    Helmet helmet;
    bool chest_light;
    int plates; // atlas tile, NO_PLATES or COPPER
    Tunic tunic;
};

// The looks table: eras 0 and 1 keep their era's garments, 2 is the suited era with its chest light and plates,
// 5 the suit alone.
const Look LOOKS[] = {
    {"explorer", 0, true, NO_HELMET, false, NO_PLATES, ERA_GARMENT},
    {"explorer", 1, true, NO_HELMET, false, NO_PLATES, ERA_GARMENT},
    {"explorer", 2, false, NO_HELMET, true, 12, SUIT},
    {"explorer", 5, false, NO_HELMET, false, NO_PLATES, SUIT},
    {"leather", 0, true, NO_HELMET, false, 5, ERA_GARMENT},
    {"leather", 2, false, NO_HELMET, true, 12, SUIT},
    {"leather", 5, false, NO_HELMET, false, 5, SUIT},
    {"knight", 1, true, GREY, false, 7, ERA_GARMENT},
    {"knight", 2, false, GREY, true, 12, SUIT},
    {"knight", 5, false, GREY, false, 7, SUIT},
    {"tech", 0, true, GREY, true, 12, ERA_GARMENT},
    {"tech", 2, false, GREY, true, 12, SUIT},
    {"tech", 5, false, GREY, true, 12, SUIT},
    {"dragon_armor", 0, true, GOLD, false, COPPER, RED},
    {"dragon_armor", 2, false, GOLD, true, COPPER, RED},
    {"dragon_armor", 5, false, GOLD, false, COPPER, RED},
    {"bronze", 1, true, NO_HELMET, false, NO_PLATES, ERA_GARMENT},
};

TEST_F(Outfit, EachArmourInEachLookEraAfterAnotherArmour) {
    for (const Look& l : LOOKS) {
        SCOPED_TRACE(testing::Message() << l.alias << " in era " << l.era);
        // Dressed first in a look that differs in every part, so nothing of it may remain.
        const std::string other = std::string(l.alias) == "dragon_armor" ? "explorer" : "dragon_armor";
        QNHumanoid::outfit(m, other, true, l.era == 2 ? 0 : 2);
        QNHumanoid::outfit(m, l.alias, false, l.era);
        EXPECT_EQ(m.scarf->is_visible(), l.scarf);
        EXPECT_FALSE(m.shield->is_visible());
        EXPECT_EQ(m.helmet->is_visible(), l.helmet != NO_HELMET);
        EXPECT_EQ(m.helmet->material_override,
                  l.helmet == GOLD ? QNVisual::mat(Color::hex("e0ac52"), 0.4f) : QNVisual::mat(Color::hex("98aab0")));
        EXPECT_EQ(m.tech->is_visible(), l.chest_light);
        for (const auto& plate : m.plates) {
            EXPECT_EQ(plate->is_visible(), l.plates != NO_PLATES);
            if (l.plates == COPPER) {
                EXPECT_EQ(plate->material_override, QNVisual::mat(Color::hex("d18e49"), 0.35f));
            } else if (l.plates != NO_PLATES) {
                EXPECT_EQ(plate->material_override, QNMaterials::get_mat(l.plates, Color::white(), 1.0f, false,
                                                                         QNMaterials::metallic_of(l.plates)));
            }
        }
        const int era = l.era;
        const auto suit_tunic = QNMaterials::get_mat(12, Color::white(), 3.0f, false, 0.5f);
        const auto suit_trousers = QNMaterials::get_mat(12, Color::hex("94a7b3"), 3.0f, false, 0.3f);
        switch (l.tunic) {
        case RED:
            EXPECT_EQ(surface("Tunic"), QNVisual::mat(Color::hex("a3472b"), 0.25f));
            break;
        case SUIT:
            EXPECT_EQ(surface("Tunic"), suit_tunic);
            break;
        case ERA_GARMENT:
            EXPECT_EQ(surface("Tunic"), QNMaterials::garment(1, era));
            break;
        }
        EXPECT_EQ(surface("Trousers"), era < 2 ? QNMaterials::garment(2, era) : suit_trousers);
        EXPECT_EQ(surface("Leather"), QNMaterials::garment(3, era));
        EXPECT_EQ(surface("Face"), QNMaterials::face(false));
        EXPECT_EQ(surface("Hair"), QNMaterials::get_mat(15, Color::hex("846551"), 3.0f));
    }
}

TEST_F(Outfit, TheArmourIdGoesThroughItsLookAliasAndTheGameEra) {
    struct Case {
        const char* id;
        int era;
        bool helmet;
        int plate_tile; // 0: hidden
        bool scarf;
    };
    const Case cases[] = {
        {"royal_armor", 0, true, 7, true},   {"arcane_armor", 0, false, 5, true}, {"exo_armor", 5, true, 12, false},
        {"knight", 3, true, 7, true},        {"explorer", 4, false, 0, true},     {"explorer", 5, false, 0, false},
        {"unknown_robe", 0, false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " in era " << c.era);
        game->state["era"] = c.era;
        QNAvatar::outfit(m, c.id, true);
        EXPECT_EQ(m.helmet->is_visible(), c.helmet);
        EXPECT_EQ(m.plates[0]->is_visible(), c.plate_tile != 0);
        if (c.plate_tile != 0) {
            EXPECT_EQ(m.plates[0]->material_override, QNMaterials::get_mat(c.plate_tile, Color::white(), 1.0f, false,
                                                                           QNMaterials::metallic_of(c.plate_tile)));
        }
        EXPECT_EQ(m.scarf->is_visible(), c.scarf);
        EXPECT_TRUE(m.shield->is_visible());
        if (QNAvatar::look_era() < 2) {
            EXPECT_EQ(surface("Trousers"), QNMaterials::garment(2, QNAvatar::look_era()));
        }
    }
    // The armour's own row names its look first.
    game->data["armors"]["bronze"]["visual_alias"] = "knight";
    game->state["era"] = 0;
    QNAvatar::outfit(m, "bronze", false);
    EXPECT_TRUE(m.helmet->is_visible());
    // The dragon armour keeps its own look although its alias is the knight's.
    QNAvatar::outfit(m, "dragon_armor", false);
    EXPECT_EQ(m.helmet->material_override, QNVisual::mat(Color::hex("e0ac52"), 0.4f));
}

TEST_F(Outfit, SurfacesAreDressedByTheirOwnMaterialsNameWhichStaysReadable) {
    // A body whose leather is split into boots and gloves, and a surface of a name without a rule.
    auto mesh = std::make_shared<engine::Mesh>();
    for (const char* name : {"LeatherBoots", "LeatherGloves", "Cape"}) {
        engine::SurfaceBuilder sb;
        sb.add_vertex({0, 0, 0});
        sb.add_vertex({1, 0, 0});
        sb.add_vertex({0, 1, 0});
        auto own = std::make_shared<engine::StandardMaterial>();
        own->resource_name = name;
        mesh->add_surface(sb.take_arrays(), own);
    }
    ASSERT_EQ(mesh->surface_count(), 3u);
    auto* body = tree.root()->add_new<MeshInstance3D>("split body");
    body->mesh = mesh;
    m.body_meshes = {body};
    QNHumanoid::outfit(m, "explorer", false, 0);
    // Bare boots and gloves are the gear's tier-0 leather.
    const auto leather = [](const char* slot, const char* colour) {
        return QNV19Materials::material(engine::Variant{{"slot", slot}, {"tier", 0}, {"rarity", "Common"}},
                                        Color::hex(colour));
    };
    EXPECT_EQ(body->active_material(0), leather("boots", "392e29"));
    EXPECT_EQ(body->active_material(1), leather("gloves", "252b30"));
    EXPECT_EQ(body->active_material(2), QNVisual::mat(Color::hex("ba876a")));
    EXPECT_EQ(body->surface_material(1)->resource_name, "LeatherGloves");
}

} // namespace
